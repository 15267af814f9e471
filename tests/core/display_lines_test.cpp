/*
 * Checks how SplitDisplayLines cuts a caption: a carriage return and a line feed side by side, in
 * either order, make one break, either alone makes one, and a closing break leaves an empty last
 * line.
 */
#include <doctest.h>

#include "core/display_lines.h"

TEST_CASE("line breaks of a label caption")
{
    using Lines = std::vector<std::string_view>;
    struct Case {
        const char* text;
        Lines lines;
    };
    const Case cases[] = {
        {"", {""}},
        {"one", {"one"}},
        {"a\n\rb", {"a", "b"}},
        {"a\r\nb", {"a", "b"}},
        {"a\nb\rc", {"a", "b", "c"}},
        {"a\n\r\n\rb", {"a", "", "b"}},  // two pairs make one empty line
        {"a\n\n", {"a", "", ""}},
        {"a\n\r", {"a", ""}},
        {"a\r\r\nb", {"a", "", "b"}},
    };
    for (const auto& c : cases) {
        CAPTURE(c.text);
        CHECK(SplitDisplayLines(c.text) == c.lines);
    }
}
