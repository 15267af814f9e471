#include <doctest.h>

#include "core/mnemonic.h"

TEST_CASE("a caption as shown and its Alt shortcut")
{
    struct Case {
        const char* caption;
        const char* shown;
        const char* shortcut;
    };
    const Case cases[] = {
        {"&Run", "Run", "Alt+R"},
        {"Re&sult", "Result", "Alt+S"},
        {"&Software Settings", "Software Settings", "Alt+S"},
        {"Level", "Level", ""},
        {"", "", ""},
        {"Author: Brannoc && Kessaly", "Author: Brannoc & Kessaly", ""},
        {"&&&x", "&x", "Alt+X"},      // the plain "&" first, then the marker
        {"a&&b&c&d", "a&bcd", "Alt+C"},  // only the first marker is the Alt letter
        {"end&", "end", ""},          // a marker with nothing after it
        {"&&", "&", ""},
    };
    for (const Case& c : cases) {
        CAPTURE(c.caption);
        CHECK(WithoutMnemonicMarkers(c.caption) == c.shown);
        CHECK(AltShortcutOf(c.caption) == c.shortcut);
    }
}
