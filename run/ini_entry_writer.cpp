#include "run/ini_entry_writer.h"

#include <cstddef>
#include <optional>
#include <vector>

#include "core/cp1252.h"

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

std::u16string WidenCp1252(std::string_view s)
{
    std::u16string out;
    out.reserve(s.size());
    for (const char c : s) {
        out += UnicodeOfCp1252(static_cast<unsigned char>(c));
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

// The code units of a UTF-16LE file after its byte order mark; a stray odd
// byte at the end is no unit and is left out.
std::u16string Utf16Units(std::string_view fileBytes)
{
    const std::string_view body = fileBytes.substr(2);
    std::u16string units(body.size() / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i) {
        units[i] = char16_t(static_cast<unsigned char>(body[2 * i]) |
                            static_cast<unsigned char>(body[2 * i + 1]) << 8);
    }
    return units;
}

// The file again from its byte order mark, the edited units and the stray odd
// byte of the original, which stays last, untouched.
std::string Utf16File(std::string_view originalBytes, const std::u16string& units)
{
    std::string out(originalBytes.substr(0, 2));
    out.reserve(2 + units.size() * 2 + 1);
    for (const char16_t u : units) {
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>(u >> 8);
    }
    if (originalBytes.size() % 2 != 0) {
        out += originalBytes.back();
    }
    return out;
}

// Where the first section of this name starts and ends (as line indexes: the
// header, and the next section's header or the end).
template <typename Unit>
std::optional<std::pair<std::size_t, std::size_t>> FindSection(View<Unit> text, const std::vector<Line>& lines,
                                                               View<Unit> section)
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Parsed<Unit> p = Parse(text, lines[i]);
        if (p.kind != Kind::Section || !SameName(p.name, section)) {
            continue;
        }
        std::size_t end = i + 1;
        while (end < lines.size() && Parse(text, lines[end]).kind != Kind::Section) {
            ++end;
        }
        return std::pair{i, end};
    }
    return std::nullopt;
}

// The line of the first entry of this key in the first section of this name,
// which is the entry the profile API reads and writes.
template <typename Unit>
std::optional<std::size_t> FindEntry(View<Unit> text, const std::vector<Line>& lines, View<Unit> section,
                                     View<Unit> key)
{
    const auto range = FindSection(text, lines, section);
    if (!range) {
        return std::nullopt;
    }
    for (std::size_t i = range->first + 1; i < range->second; ++i) {
        const Parsed<Unit> p = Parse(text, lines[i]);
        if (p.kind == Kind::Entry && p.valuePos && SameName(p.name, key)) {
            return i;
        }
    }
    return std::nullopt;
}

template <typename Unit>
Text<Unit> Crlf()
{
    return {Unit('\r'), Unit('\n')};
}

// The text with the value of the entry on line replaced: the line keeps
// everything up to the value and its line break; a last line without one
// gets a CRLF.
template <typename Unit>
Text<Unit> ReplaceValue(View<Unit> text, const Line& line, std::size_t valuePos, View<Unit> value)
{
    Text<Unit> out(text.substr(0, valuePos));
    out += value;
    if (line.end == line.contentEnd) {
        out += Crlf<Unit>();
    } else {
        out += text.substr(line.contentEnd, line.end - line.contentEnd);
    }
    out += text.substr(line.end);
    return out;
}

// The line a new entry of the section follows: its last key line, or with
// none, its last comment, or its header.
template <typename Unit>
std::size_t InsertionLine(View<Unit> text, const std::vector<Line>& lines,
                          std::pair<std::size_t, std::size_t> section)
{
    std::size_t anchor = section.first;
    bool afterKeyLine = false;
    for (std::size_t i = section.first + 1; i < section.second; ++i) {
        const Kind kind = Parse(text, lines[i]).kind;
        if (kind == Kind::Entry) {
            anchor = i;
            afterKeyLine = true;
        } else if (kind == Kind::Comment && !afterKeyLine) {
            anchor = i;
        }
    }
    return anchor;
}

// The text with entry (a whole line) inserted after the line; a last line
// without a line break gets a CRLF first.
template <typename Unit>
Text<Unit> InsertAfter(View<Unit> text, const Line& after, const Text<Unit>& entry)
{
    Text<Unit> out(text.substr(0, after.end));
    if (after.end == after.contentEnd) {
        out += Crlf<Unit>();
    }
    out += entry;
    out += text.substr(after.end);
    return out;
}

// The text with "[section]" and entry appended; a last line without a line
// break gets a CRLF first.
template <typename Unit>
Text<Unit> AppendSection(View<Unit> text, const std::vector<Line>& lines, View<Unit> section,
                         const Text<Unit>& entry)
{
    Text<Unit> out(text);
    if (!lines.empty() && lines.back().end == lines.back().contentEnd) {
        out += Crlf<Unit>();
    }
    out += Unit('[');
    out += section;
    out += Unit(']');
    out += Crlf<Unit>();
    out += entry;
    return out;
}

template <typename Unit>
Text<Unit> SetEntry(View<Unit> text, View<Unit> section, View<Unit> key, View<Unit> value)
{
    const std::vector<Line> lines = SplitLines(text);
    if (const auto at = FindEntry(text, lines, section, key)) {
        return ReplaceValue(text, lines[*at], *Parse(text, lines[*at]).valuePos, value);
    }
    Text<Unit> entry(key);
    entry += Unit('=');
    entry += value;
    entry += Crlf<Unit>();
    const auto range = FindSection(text, lines, section);
    if (!range) {
        return AppendSection(text, lines, section, entry);
    }
    return InsertAfter(text, lines[InsertionLine(text, lines, *range)], entry);
}

// The entry's value exactly as it stands: from after the "=" and the blanks
// after it to the end of the line.
template <typename Unit>
std::optional<Text<Unit>> EntryValue(View<Unit> text, View<Unit> section, View<Unit> key)
{
    const std::vector<Line> lines = SplitLines(text);
    const auto at = FindEntry(text, lines, section, key);
    if (!at) {
        return std::nullopt;
    }
    const Line& line = lines[*at];
    const std::size_t value = *Parse(text, line).valuePos;
    return Text<Unit>(text.substr(value, line.contentEnd - value));
}

// Takes out the entry's line with its line break. The section's header goes
// too when asked and nothing but blank lines is left in the section.
template <typename Unit>
Text<Unit> RemoveEntry(View<Unit> text, View<Unit> section, View<Unit> key, bool dropEmptySection)
{
    const std::vector<Line> lines = SplitLines(text);
    const auto at = FindEntry(text, lines, section, key);
    if (!at) {
        return Text<Unit>(text);
    }
    const auto range = *FindSection(text, lines, section);
    bool sectionLeftEmpty = true;
    for (std::size_t i = range.first + 1; i < range.second; ++i) {
        if (i != *at && Parse(text, lines[i]).kind != Kind::Blank) {
            sectionLeftEmpty = false;
        }
    }
    Text<Unit> out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const bool drop = i == *at || (dropEmptySection && sectionLeftEmpty && i == range.first);
        if (!drop) {
            out += text.substr(lines[i].begin, lines[i].end - lines[i].begin);
        }
    }
    return out;
}

// Code page 1252 back from UTF-16; what it cannot hold becomes "?", as the
// system's own conversion does.
std::string NarrowCp1252(std::u16string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (const char16_t u : s) {
        char c = '?';
        for (int byte = 0; byte < 256; ++byte) {
            if (UnicodeOfCp1252(static_cast<unsigned char>(byte)) == u) {
                c = static_cast<char>(byte);
                break;
            }
        }
        out += c;
    }
    return out;
}

// One file's text as the edits need it: bytes, or the code units of UTF-16LE.
struct IniText {
    bool utf16 = false;
    std::string ansi;
    std::u16string units;

    explicit IniText(std::string_view bytes) : utf16(StartsWithUtf16LeBom(bytes))
    {
        if (utf16) {
            units = Utf16Units(bytes);
        } else {
            ansi = bytes;
        }
    }

    // The entry's value in this file's own kind of text.
    template <typename Unit>
    std::optional<Text<Unit>> Value(std::string_view section, std::string_view key) const;
};

template <>
std::optional<std::string> IniText::Value<char>(std::string_view section, std::string_view key) const
{
    if (!utf16) {
        return EntryValue<char>(ansi, section, key);
    }
    const auto value = EntryValue<char16_t>(units, WidenCp1252(section), WidenCp1252(key));
    return value ? std::optional(NarrowCp1252(*value)) : std::nullopt;
}

template <>
std::optional<std::u16string> IniText::Value<char16_t>(std::string_view section, std::string_view key) const
{
    if (utf16) {
        return EntryValue<char16_t>(units, WidenCp1252(section), WidenCp1252(key));
    }
    const auto value = EntryValue<char>(ansi, section, key);
    return value ? std::optional(WidenCp1252(*value)) : std::nullopt;
}

bool HasSection(const IniText& file, std::string_view section)
{
    if (file.utf16) {
        const std::u16string name = WidenCp1252(section);
        return FindSection<char16_t>(file.units, SplitLines<char16_t>(file.units), name).has_value();
    }
    return FindSection<char>(file.ansi, SplitLines<char>(file.ansi), section).has_value();
}

// The entry of `current` set as `backup` has it.
template <typename Unit>
Text<Unit> RestoreEntry(View<Unit> current, const IniText& backup, std::string_view section,
                        std::string_view key, View<Unit> sectionName, View<Unit> keyName)
{
    if (const auto value = backup.Value<Unit>(section, key)) {
        return SetEntry<Unit>(current, sectionName, keyName, *value);
    }
    return RemoveEntry<Unit>(current, sectionName, keyName, !HasSection(backup, section));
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
    const std::u16string units = Utf16Units(fileBytes);
    std::u16string edited =
        SetEntry<char16_t>(units, WidenCp1252(section), WidenCp1252(key), WidenCp1252(value));
    if (units.empty()) {
        // Windows puts a line break between a lone byte order mark and the
        // section it appends.
        edited.insert(0, u"\r\n");
    }
    return Utf16File(fileBytes, edited);
}

std::string RestoreIniEntry(std::string_view currentBytes, std::string_view backupBytes,
                            std::string_view section, std::string_view key)
{
    section = TrimSpaces(section);
    key = TrimSpaces(key);
    const IniText backup(backupBytes);
    const IniText current(currentBytes);
    if (!current.utf16) {
        return RestoreEntry<char>(current.ansi, backup, section, key, section, key);
    }
    const std::u16string sectionName = WidenCp1252(section);
    const std::u16string keyName = WidenCp1252(key);
    return Utf16File(currentBytes,
                     RestoreEntry<char16_t>(current.units, backup, section, key, sectionName, keyName));
}
