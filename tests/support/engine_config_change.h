#pragma once
// The change a Run makes to the game's engine configuration, as the tests of
// every layer expect it: our entries, and the patched form of a given file.
// Written by hand from what the user sees in the file, line by line, not
// from the writer: the tests compare the program against this.
//
// A Run sets each entry of ours in the first section of its name, on the
// first line of its key there: the line keeps its blanks and everything up
// to and including the "=" and the blanks after it, and gets our value after
// them. A key the section lacks goes after the section's last entry; a
// section the file lacks is added at its end. Names match whatever their
// case, blanks around them left out; lines starting with ";" are comments.
// A UTF-16LE file (FF FE first) is patched as its text and stays UTF-16LE;
// here only with letters of code page 1252's Latin-1 part and some text
// after the mark.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/ini_entry_invariants.h"

namespace testing {

struct ConfigEntry {
    const char* section;
    const char* key;
    const char* value;
};

// What a Run sets, in this order; the close puts each back as it was.
inline constexpr ConfigEntry OurEntries[] = {
    {"Engine.GameEngine", "bSmoothFrameRate", "True"},
};

namespace config_change_detail {

using Line = ini_invariants::Line<char>;
using ini_invariants::Lower;
using ini_invariants::Trimmed;

// The section a header line names; nothing for any other line.
inline std::optional<std::string> HeaderName(const Line& line)
{
    const std::string t = Trimmed(line.content);
    if (t.empty() || t[0] != '[' || t.rfind(']') == std::string::npos) {
        return std::nullopt;
    }
    return Lower(Trimmed(t.substr(1, t.rfind(']') - 1)));
}

// The key an entry line sets; nothing for a comment, a header or a line without "=".
inline std::optional<std::string> KeyOf(const Line& line)
{
    const std::string t = Trimmed(line.content);
    if (t.empty() || t[0] == ';' || HeaderName(line) || t.find('=') == std::string::npos) {
        return std::nullopt;
    }
    return Lower(Trimmed(t.substr(0, t.find('='))));
}

inline void Set(std::vector<Line>& lines, const ConfigEntry& entry)
{
    const std::string section = Lower(std::string(entry.section));
    const std::string key = Lower(std::string(entry.key));
    const std::string newLine = std::string(entry.key) + "=" + entry.value;
    std::size_t header = 0;
    while (header < lines.size() && HeaderName(lines[header]) != section) {
        ++header;
    }
    if (header == lines.size()) {
        if (!lines.empty() && lines.back().lineBreak.empty()) {
            lines.back().lineBreak = "\r\n";
        }
        lines.push_back({"[" + std::string(entry.section) + "]", "\r\n"});
        lines.push_back({newLine, "\r\n"});
        return;
    }
    // In the section: the key's line gets our value; a key it lacks goes
    // after its last entry, else after its last line that is not blank.
    std::size_t after = header;
    bool entries = false;
    for (std::size_t i = header + 1; i < lines.size() && !HeaderName(lines[i]); ++i) {
        if (const auto found = KeyOf(lines[i])) {
            if (*found == key) {
                std::string& text = lines[i].content;
                const std::size_t value = text.find_first_not_of(" \t", text.find('=') + 1);
                text = text.substr(0, value == std::string::npos ? text.size() : value) + entry.value;
                if (lines[i].lineBreak.empty()) {
                    lines[i].lineBreak = "\r\n";
                }
                return;
            }
            after = i;
            entries = true;
        } else if (!entries && !Trimmed(lines[i].content).empty()) {
            after = i;
        }
    }
    if (lines[after].lineBreak.empty()) {
        lines[after].lineBreak = "\r\n";
    }
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(after) + 1, Line{newLine, "\r\n"});
}

}  // namespace config_change_detail

// The configuration as a Run leaves it: every entry of ours set, every other
// byte as it was.
inline std::string Patched(std::string_view original)
{
    if (ini_invariants::IsUtf16Le(original)) {
        std::string text;
        for (const char16_t unit : ini_invariants::Utf16Units(original)) {
            text += static_cast<char>(unit);
        }
        return ini_invariants::Utf16(Patched(text));
    }
    std::vector<config_change_detail::Line> lines = ini_invariants::Lines(std::string(original));
    for (const ConfigEntry& entry : OurEntries) {
        config_change_detail::Set(lines, entry);
    }
    std::string file;
    for (const auto& line : lines) {
        file += line.content + line.lineBreak;
    }
    return file;
}

}  // namespace testing
