#include "run/str_to_int.h"

#include <optional>

#include "core/errors.h"

namespace {

std::optional<int> HexDigit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return std::nullopt;
}

// p points at the first character after the prefix; the text ends at its NUL.
std::optional<std::int32_t> ParseHex(const char* p)
{
    if (*p == '\0') {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    for (; *p != '\0'; ++p) {
        const auto digit = HexDigit(*p);
        if (!digit || value > 0x0FFFFFFFu) {
            return std::nullopt;
        }
        value = (value << 4) | static_cast<std::uint32_t>(*digit);
    }
    return static_cast<std::int32_t>(value);
}

std::optional<std::int32_t> ParseDecimal(const char* p, bool negative)
{
    if (*p == '\0') {
        return std::nullopt;
    }
    // Accumulated as the magnitude; 2^31 itself is allowed for the minus sign.
    std::uint64_t magnitude = 0;
    const std::uint64_t limit = negative ? 0x80000000u : 0x7FFFFFFFu;
    for (; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9') {
            return std::nullopt;
        }
        magnitude = magnitude * 10 + static_cast<std::uint64_t>(*p - '0');
        if (magnitude > limit) {
            return std::nullopt;
        }
    }
    return negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude))
                    : static_cast<std::int32_t>(magnitude);
}

// The text is read as a C string, as the ANSI API hands it over: an embedded
// NUL ends it.
std::optional<std::int32_t> Parse(const char* p)
{
    while (*p == ' ') {
        ++p;
    }
    switch (*p) {
    case '$':
    case 'x':
    case 'X':
        return ParseHex(p + 1);
    case '0':
        if (p[1] == 'x' || p[1] == 'X') {
            return ParseHex(p + 2);
        }
        return ParseDecimal(p, false);
    case '-':
        return ParseDecimal(p + 1, true);
    case '+':
        return ParseDecimal(p + 1, false);
    default:
        return ParseDecimal(p, false);
    }
}

}  // namespace

std::int32_t StrToInt(const std::string& text)
{
    const auto value = Parse(text.c_str());
    if (!value) {
        throw EConvertError("'" + text + "' is not a valid integer value");
    }
    return *value;
}
