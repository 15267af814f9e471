#include <doctest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "core/errors.h"
#include "run/str_to_int.h"

namespace {

constexpr std::int32_t Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t Min = std::numeric_limits<std::int32_t>::min();

}  // namespace

TEST_CASE("StrToInt accepts decimal and prefixed hex texts")
{
    struct Case {
        const char* text;
        std::int32_t value;
    };
    const Case cases[] = {
        {"0", 0},
        {"1024", 1024},
        {"768", 768},
        {"-1", -1},
        {"+5", 5},
        {"-0", 0},
        {"   42", 42},
        {"  -42", -42},
        {"007", 7},
        {"2147483647", Max},
        {"-2147483648", Min},
        {"+2147483647", Max},
        {"00000000002147483647", Max},
        {"$FF", 255},
        {"$ff", 255},
        {"  $400", 1024},
        {"0x1F", 31},
        {"0X1f", 31},
        {"x10", 16},
        {"X10", 16},
        {"$7FFFFFFF", Max},
        // Hex is the 32-bit pattern.
        {"$80000000", Min},
        {"$FFFFFFFF", -1},
        {"$000000001", 1},
    };
    for (const auto& c : cases) {
        CAPTURE(c.text);
        CHECK(StrToInt(c.text) == c.value);
    }
}

TEST_CASE("StrToInt rejects everything else with the conversion error")
{
    const char* const cases[] = {
        "",
        " ",
        "-",
        "+",
        "2147483648",
        "-2147483649",
        "4294967296",
        "99999999999",
        "12 ",
        "1 2",
        "\t12",
        "12a",
        "1.5",
        "1,000",
        "1e3",
        "--1",
        "+-1",
        "$",
        "0x",
        "x",
        "$G",
        "0x-1",
        "$100000000",
        "-$10",
        "+0x10",
        "1024X768",
        "\xFC",
    };
    for (const char* text : cases) {
        CAPTURE(text);
        const std::string message = std::string("'") + text + "' is not a valid integer value";
        CHECK_THROWS_WITH_AS(StrToInt(text), message.c_str(), EConvertError);
    }
}
