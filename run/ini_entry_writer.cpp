#include "run/ini_entry_writer.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace {

// ANSI files are edited as bytes, UTF-16LE files as 16-bit code units: the
// same rules on either kind of unit.
template <typename Unit>
using Text = std::basic_string<Unit>;
template <typename Unit>
using View = std::basic_string_view<Unit>;

template <typename Unit>
bool IsBlank(Unit c)
{
    return c == Unit(' ') || c == Unit('\t');
}

template <typename Unit>
View<Unit> Trim(View<Unit> s)
{
    while (!s.empty() && IsBlank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && IsBlank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

template <typename Unit>
Unit FoldAscii(Unit c)
{
    return (c >= Unit('A') && c <= Unit('Z')) ? Unit(c - Unit('A') + Unit('a')) : c;
}

template <typename Unit>
bool SameName(View<Unit> a, View<Unit> b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldAscii(a[i]) != FoldAscii(b[i])) {
            return false;
        }
    }
    return true;
}

struct Line {
    std::size_t begin;
    std::size_t contentEnd;  // where the line break starts
    std::size_t end;         // after the line break; == contentEnd for a last line without one
};

template <typename Unit>
std::vector<Line> SplitLines(View<Unit> text)
{
    std::vector<Line> lines;
    std::size_t begin = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == Unit('\n')) {
            lines.push_back({begin, i, i + 1});
            begin = i + 1;
        } else if (text[i] == Unit('\r')) {
            const bool crlf = i + 1 < text.size() && text[i + 1] == Unit('\n');
            const std::size_t end = i + (crlf ? 2 : 1);
            lines.push_back({begin, i, end});
            begin = end;
            i = end - 1;
        }
    }
    if (begin < text.size()) {
        lines.push_back({begin, text.size(), text.size()});
    }
    return lines;
}

enum class Kind { Blank, Comment, Section, Entry };

template <typename Unit>
struct Parsed {
    Kind kind = Kind::Blank;
    View<Unit> name;                      // section name, or key name of an entry with "="
    std::optional<std::size_t> valuePos;  // entries with "=": where the value starts
};

template <typename Unit>
Parsed<Unit> Parse(View<Unit> text, const Line& line)
{
    const View<Unit> content = text.substr(line.begin, line.contentEnd - line.begin);
    std::size_t first = 0;
    while (first < content.size() && IsBlank(content[first])) {
        ++first;
    }
    Parsed<Unit> p;
    if (first == content.size()) {
        return p;
    }
    if (content[first] == Unit(';')) {
        p.kind = Kind::Comment;
        return p;
    }
    if (content[first] == Unit('[')) {
        // The name runs to the line's last "]"; a "[" line without one is an
        // ordinary line, as in the profile API.
        const std::size_t close = content.rfind(Unit(']'));
        if (close != View<Unit>::npos && close > first) {
            p.kind = Kind::Section;
            p.name = Trim(content.substr(first + 1, close - first - 1));
            return p;
        }
    }
    p.kind = Kind::Entry;
    const std::size_t equals = content.find(Unit('='), first);
    if (equals != View<Unit>::npos) {
        p.name = Trim(content.substr(first, equals - first));
        std::size_t value = equals + 1;
        while (value < content.size() && IsBlank(content[value])) {
            ++value;
        }
        p.valuePos = line.begin + value;
    }
    return p;
}

template <typename Unit>
Text<Unit> SetEntry(View<Unit> text, View<Unit> section, View<Unit> key, View<Unit> value)
{
    const Text<Unit> crlf{Unit('\r'), Unit('\n')};
    Text<Unit> entry(key);
    entry += Unit('=');
    entry += value;
    entry += crlf;

    const std::vector<Line> lines = SplitLines(text);
    bool inSection = false;
    bool anchorIsKeyLine = false;
    std::optional<std::size_t> anchor;  // the line the new entry follows
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        const Parsed<Unit> p = Parse(text, line);
        if (p.kind == Kind::Section) {
            if (inSection) {
                break;
            }
            if (SameName(p.name, section)) {
                inSection = true;
                anchor = i;
            }
            continue;
        }
        if (!inSection || p.kind == Kind::Blank) {
            continue;
        }
        if (p.kind == Kind::Comment) {
            if (!anchorIsKeyLine) {
                anchor = i;
            }
            continue;
        }
        if (p.valuePos && SameName(p.name, key)) {
            Text<Unit> out(text.substr(0, *p.valuePos));
            out += value;
            if (line.end == line.contentEnd) {
                out += crlf;
            } else {
                out += text.substr(line.contentEnd, line.end - line.contentEnd);
            }
            out += text.substr(line.end);
            return out;
        }
        anchor = i;
        anchorIsKeyLine = true;
    }

    if (!anchor) {
        Text<Unit> out(text);
        if (!lines.empty() && lines.back().end == lines.back().contentEnd) {
            out += crlf;
        }
        out += Unit('[');
        out += section;
        out += Unit(']');
        out += crlf;
        out += entry;
        return out;
    }
    const Line& after = lines[*anchor];
    Text<Unit> out(text.substr(0, after.end));
    if (after.end == after.contentEnd) {
        out += crlf;
    }
    out += entry;
    out += text.substr(after.end);
    return out;
}

// Code page 1252 to UTF-16: Latin-1 except for 0x80-0x9F. The undefined
// bytes map to the control characters of the same value, as Windows does.
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

std::u16string WidenCp1252(std::string_view s)
{
    std::u16string out;
    out.reserve(s.size());
    for (const char c : s) {
        const auto b = static_cast<unsigned char>(c);
        out += (b >= 0x80 && b < 0xA0) ? Cp1252High[b - 0x80] : char16_t(b);
    }
    return out;
}

// Windows takes the names it is given without the spaces around them; tabs
// and other control characters stay part of the name.
std::string_view TrimSpaces(std::string_view s)
{
    const std::size_t first = s.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

bool StartsWithUtf16LeBom(std::string_view bytes)
{
    return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
           static_cast<unsigned char>(bytes[1]) == 0xFE;
}

}  // namespace

std::string WriteIniEntry(std::string_view fileBytes, std::string_view section,
                          std::string_view key, std::string_view value)
{
    section = TrimSpaces(section);
    key = TrimSpaces(key);
    if (!StartsWithUtf16LeBom(fileBytes)) {
        return SetEntry<char>(fileBytes, section, key, value);
    }

    const std::string_view body = fileBytes.substr(2);
    std::u16string text(body.size() / 2, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        text[i] = char16_t(static_cast<unsigned char>(body[2 * i]) |
                           static_cast<unsigned char>(body[2 * i + 1]) << 8);
    }
    std::u16string edited =
        SetEntry<char16_t>(text, WidenCp1252(section), WidenCp1252(key), WidenCp1252(value));
    if (text.empty()) {
        // Windows puts a line break between a lone byte order mark and the
        // section it appends.
        edited.insert(0, u"\r\n");
    }

    std::string out(fileBytes.substr(0, 2));
    out.reserve(2 + edited.size() * 2 + 1);
    for (const char16_t u : edited) {
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>(u >> 8);
    }
    // A stray odd byte at the end is no code unit: it stays last, untouched.
    if (body.size() % 2 != 0) {
        out += body.back();
    }
    return out;
}
