/*
 * Finds a caption's Alt letter in lower case: "&Global" gives 'g'.
 */
#include "app/layout.h"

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
        // A lone '&' at the end marks no letter.
        return p[1] ? static_cast<char>(std::tolower(static_cast<unsigned char>(p[1]))) : '\0';
    }
    return '\0';
}
