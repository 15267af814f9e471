#include "core/display_lines.h"

std::vector<std::string_view> SplitDisplayLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c != '\r' && c != '\n') {
            ++i;
            continue;
        }
        lines.push_back(text.substr(start, i - start));
        const char partner = c == '\r' ? '\n' : '\r';
        i += (i + 1 < text.size() && text[i + 1] == partner) ? 2 : 1;
        start = i;
    }
    lines.push_back(text.substr(start));
    return lines;
}
