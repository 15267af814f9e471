#pragma once
// What WriteIniEntry and RestoreIniEntry promise for any input, checked on its actual output: the
// property tests, the fuzz target and the replay of the fuzz corpus share it.
// Written line by line on whole strings, unlike the writer, so that the two do
// not share their mistakes.

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "run/ini_entry_writer.h"

namespace ini_invariants {

template <typename Unit>
using Text = std::basic_string<Unit>;

template <typename Unit>
struct Line {
    Text<Unit> content;
    Text<Unit> lineBreak;  // "\r\n", "\n", "\r" or empty (last line only)
    bool operator==(const Line&) const = default;
};

template <typename Unit>
std::vector<Line<Unit>> Lines(const Text<Unit>& text)
{
    std::vector<Line<Unit>> lines;
    Line<Unit> current;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const Unit c = text[i];
        if (c != Unit('\r') && c != Unit('\n')) {
            current.content += c;
            continue;
        }
        current.lineBreak += c;
        if (c == Unit('\r') && i + 1 < text.size() && text[i + 1] == Unit('\n')) {
            current.lineBreak += Unit('\n');
            ++i;
        }
        lines.push_back(current);
        current = {};
    }
    if (!current.content.empty()) {
        lines.push_back(current);
    }
    return lines;
}

template <typename Unit>
Text<Unit> Widen(std::string_view ascii)
{
    return Text<Unit>(ascii.begin(), ascii.end());
}

template <typename Unit>
Text<Unit> Trimmed(const Text<Unit>& s)
{
    std::size_t b = 0;
    std::size_t e = s.size();
    while (b < e && (s[b] == Unit(' ') || s[b] == Unit('\t'))) {
        ++b;
    }
    while (e > b && (s[e - 1] == Unit(' ') || s[e - 1] == Unit('\t'))) {
        --e;
    }
    return s.substr(b, e - b);
}

template <typename Unit>
Text<Unit> Lower(Text<Unit> s)
{
    for (auto& c : s) {
        if (c >= Unit('A') && c <= Unit('Z')) {
            c = Unit(c + ('a' - 'A'));
        }
    }
    return s;
}

// The value a reader following the same rules would find, if any.
template <typename Unit>
std::optional<Text<Unit>> ReadBack(const std::vector<Line<Unit>>& lines, const Text<Unit>& section,
                                   const Text<Unit>& key)
{
    bool seen = false;
    bool inside = false;
    for (const auto& line : lines) {
        const Text<Unit> t = Trimmed(line.content);
        if (!t.empty() && t[0] == Unit('[') && t.rfind(Unit(']')) != Text<Unit>::npos) {
            if (inside) {
                return std::nullopt;
            }
            const auto name = Trimmed(t.substr(1, t.rfind(Unit(']')) - 1));
            inside = !seen && Lower(name) == Lower(section);
            seen = seen || inside;
            continue;
        }
        if (!inside || t.empty() || t[0] == Unit(';')) {
            continue;
        }
        const auto eq = t.find(Unit('='));
        if (eq != Text<Unit>::npos && Lower(Trimmed(t.substr(0, eq))) == Lower(key)) {
            return Trimmed(t.substr(eq + 1));
        }
    }
    return std::nullopt;
}

// Is `longer` equal to `base` with `count` lines inserted at `index`?
template <typename Unit>
bool InsertedAt(const std::vector<Line<Unit>>& base, const std::vector<Line<Unit>>& longer,
                std::size_t index, std::size_t count)
{
    if (longer.size() != base.size() + count || index > base.size()) {
        return false;
    }
    const auto at = static_cast<std::ptrdiff_t>(index);
    return std::equal(base.begin(), base.begin() + at, longer.begin()) &&
           std::equal(base.begin() + at, base.end(), longer.begin() + at + static_cast<std::ptrdiff_t>(count));
}

// Is `after` the input with one line changed, one entry line added, or the
// section and its entry appended? Every other line must be identical; the
// only other change allowed is a CRLF closing an unterminated last line, and
// only where the change lands on or right after that line.
template <typename Unit>
std::string CheckOneLineChange(const Text<Unit>& in, const Text<Unit>& out, const Text<Unit>& section,
                               const Text<Unit>& key, const Text<Unit>& value)
{
    const auto a = Lines(in);
    const auto b = Lines(out);
    const Text<Unit> crlf = Widen<Unit>("\r\n");
    const bool inOpenEnd = !a.empty() && a.back().lineBreak.empty();
    auto closed = a;
    if (inOpenEnd) {
        closed.back().lineBreak = crlf;
    }
    const Line<Unit> entry{key + Unit('=') + value, crlf};
    const Line<Unit> header{Unit('[') + section + Unit(']'), crlf};

    // The section and its entry appended at the end.
    if (b.size() >= 2 && b[b.size() - 2] == header && b.back() == entry) {
        if (InsertedAt(a, b, a.size(), 2) || (inOpenEnd && InsertedAt(closed, b, a.size(), 2))) {
            return "";
        }
    }
    // One entry line added.
    for (std::size_t j = 0; j < b.size(); ++j) {
        if (b[j] == entry) {
            if (InsertedAt(a, b, j, 1) || (inOpenEnd && j == b.size() - 1 && InsertedAt(closed, b, j, 1))) {
                return "";
            }
        }
    }
    // One existing entry line changed: same text up to the "=" and the blanks
    // after it, then the value and the line's own break.
    if (a.size() != b.size()) {
        return "neither one line added nor one line changed";
    }
    std::size_t changed = a.size();
    for (std::size_t j = 0; j < a.size(); ++j) {
        if (!(a[j] == b[j])) {
            if (changed != a.size()) {
                return "more than one line changed";
            }
            changed = j;
        }
    }
    if (changed == a.size()) {
        return "";  // the entry already held the value
    }
    const auto& was = a[changed];
    const auto& now = b[changed];
    const bool closesLastLine = changed == a.size() - 1 && was.lineBreak.empty() && now.lineBreak == crlf;
    if (now.lineBreak != was.lineBreak && !closesLastLine) {
        return "the changed line's break was altered";
    }
    if (now.content.size() < value.size() ||
        now.content.compare(now.content.size() - value.size(), value.size(), value) != 0) {
        return "the changed line does not end in the value";
    }
    const Text<Unit> kept = now.content.substr(0, now.content.size() - value.size());
    if (was.content.compare(0, kept.size(), kept) != 0) {
        return "the changed line's text before the value was altered";
    }
    const auto eq = kept.find(Unit('='));
    if (eq == Text<Unit>::npos || !Trimmed(kept.substr(eq + 1)).empty() ||
        Lower(Trimmed(kept.substr(0, eq))) != Lower(key)) {
        return "the changed line is not the key's entry";
    }
    if (kept.size() < was.content.size()) {
        const Unit next = was.content[kept.size()];
        if (next == Unit(' ') || next == Unit('\t')) {
            return "a blank after the \"=\" was dropped";
        }
    }
    return "";
}

template <typename Unit>
std::string CheckUnits(const Text<Unit>& in, const Text<Unit>& out, std::string_view section,
                       std::string_view key, std::string_view value)
{
    const auto s = Widen<Unit>(section);
    const auto k = Widen<Unit>(key);
    const auto v = Widen<Unit>(value);
    if (auto problem = CheckOneLineChange(in, out, s, k, v); !problem.empty()) {
        return problem;
    }
    if (ReadBack(Lines(out), s, k) != v) {
        return "reading the entry back does not give the value";
    }
    return "";
}

// UTF-16LE with its byte order mark, from ASCII / code page 1252 Latin-1 text.
inline std::string Utf16(std::string_view text)
{
    std::string out = "\xFF\xFE";
    for (const char c : text) {
        out += c;
        out += '\0';
    }
    return out;
}

inline bool IsUtf16Le(std::string_view bytes)
{
    return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
           static_cast<unsigned char>(bytes[1]) == 0xFE;
}

inline std::u16string Utf16Units(std::string_view bytes)
{
    std::u16string units;
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
        units += char16_t(static_cast<unsigned char>(bytes[i]) |
                          static_cast<unsigned char>(bytes[i + 1]) << 8);
    }
    return units;
}

// Writes (section, key, value) into `in` and checks the result. section, key
// and value must be plain ASCII without line breaks, "[", "]", "=" or ";", and
// without blanks at either end. Returns "" or what is wrong.
inline std::string CheckWrite(std::string_view in, std::string_view section, std::string_view key,
                              std::string_view value)
{
    const std::string out = WriteIniEntry(in, section, key, value);
    if (WriteIniEntry(out, section, key, value) != out) {
        return "writing twice differs from writing once";
    }
    if (!IsUtf16Le(in)) {
        return CheckUnits(std::string(in), out, section, key, value);
    }
    if (!IsUtf16Le(out)) {
        return "the UTF-16LE byte order mark was lost";
    }
    if ((in.size() % 2) != (out.size() % 2) || (in.size() % 2 == 1 && out.back() != in.back())) {
        return "the odd byte at the end of a UTF-16LE file was not kept last";
    }
    std::u16string outUnits = Utf16Units(out);
    const std::u16string inUnits = Utf16Units(in);
    if (inUnits.empty()) {
        // Nothing but the mark: a CRLF comes between it and the new section.
        if (outUnits.rfind(u"\r\n", 0) != 0) {
            return "no line break after a lone UTF-16LE byte order mark";
        }
        outUnits.erase(0, 2);
    }
    return CheckUnits(inUnits, outUnits, section, key, value);
}

// Putting the entry back after writing it gives the file again, but for one
// CRLF at the end where the write closed an unterminated last line (or
// followed a lone UTF-16LE byte order mark); putting it back a second time
// changes nothing. Returns "" or what is wrong.
inline std::string CheckRestoredFile(std::string_view file, const std::string& restored,
                                     const std::string& restoredTwice)
{
    if (restoredTwice != restored) {
        return "putting the entry back twice differs from putting it back once";
    }
    if (restored == file) {
        return "";
    }
    if (!IsUtf16Le(file)) {
        const bool openEnd = !file.empty() && file.back() != '\r' && file.back() != '\n';
        return openEnd && restored == std::string(file) + "\r\n" ? "" : "putting the entry back does not give the file";
    }
    const std::u16string units = Utf16Units(file);
    const bool openEnd = units.empty() || (units.back() != u'\r' && units.back() != u'\n');
    const bool sameOddByte = restored.size() % 2 == file.size() % 2 &&
                             (file.size() % 2 == 0 || restored.back() == file.back());
    return openEnd && sameOddByte && IsUtf16Le(restored) && Utf16Units(restored) == units + u"\r\n"
               ? ""
               : "putting the entry back does not give the UTF-16LE file";
}

// Writes the entry into `file`, puts it back as `file` has it, and checks the result.
inline std::string CheckRestore(std::string_view file, std::string_view section, std::string_view key,
                                std::string_view value)
{
    const std::string written = WriteIniEntry(file, section, key, value);
    const std::string restored = RestoreIniEntry(written, file, section, key);
    return CheckRestoredFile(file, restored, RestoreIniEntry(restored, file, section, key));
}

// One fuzz input: the first byte picks the entry written, the rest is the file.
// Shared by the fuzz target and the replay of its corpus.
inline std::string CheckFuzzInput(std::string_view data)
{
    struct Entry {
        const char* section;
        const char* key;
        const char* value;
    };
    static constexpr Entry entries[] = {
        {"Engine.GameEngine", "bSmoothFrameRate", "True"},
        {"a", "b", "1"},
        {"S", "K", "two words"},
    };
    if (data.empty()) {
        return "";
    }
    const Entry& e = entries[static_cast<unsigned char>(data[0]) % 3];
    if (auto problem = CheckWrite(data.substr(1), e.section, e.key, e.value); !problem.empty()) {
        return problem;
    }
    return CheckRestore(data.substr(1), e.section, e.key, e.value);
}

}  // namespace ini_invariants
