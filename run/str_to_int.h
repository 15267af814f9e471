#pragma once
// Text to integer by the Pascal run-time's rules (Val, StrToInt), so that the
// resolution texts are read as they always were. Leading spaces, then either
// an optional sign and decimal digits, or a hex prefix ("$", "x", "X", "0x",
// "0X") and up to eight significant hex digits, then the end of the text. Hex
// gives the 32-bit pattern, so "$FFFFFFFF" is -1; a sign before a hex prefix is
// not accepted. A decimal value outside the signed 32-bit range, the empty text
// and anything else throw EConvertError "'<text>' is not a valid integer value".

#include <cstdint>
#include <string>

std::int32_t StrToInt(const std::string& text);
