#include "core/mnemonic.h"

#include <cctype>

char AccelCharOf(const char* caption)
{
    for (const char* p = caption; *p; ++p) {
        if (*p != '&') {
            continue;
        }
        if (p[1] == '&') {
            ++p;  // "&&" is a plain ampersand
            continue;
        }
        return p[1] ? static_cast<char>(std::tolower(static_cast<unsigned char>(p[1]))) : '\0';
    }
    return '\0';
}

std::string WithoutMnemonicMarkers(std::string_view caption)
{
    std::string shown;
    shown.reserve(caption.size());
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&') {
            if (i + 1 == caption.size()) {
                break;  // a marker with no letter after it shows nothing
            }
            ++i;  // the marker goes; after "&&" one "&" stays
        }
        shown += caption[i];
    }
    return shown;
}

std::string AltShortcutOf(std::string_view caption)
{
    const char letter = AccelCharOf(std::string(caption).c_str());
    if (letter == '\0') {
        return {};
    }
    return std::string("Alt+") + static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
}
