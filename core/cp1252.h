#pragma once
// Code page 1252, the Windows ANSI code page of Western Europe, in which the
// program's own texts were first written: converted once to the UTF-8 the
// program keeps, so that they read the same under every ANSI code page.

#include <string>
#include <string_view>

// The Unicode character of one byte. The five bytes the code page leaves
// undefined map to the control characters of the same value, as Windows does.
char16_t UnicodeOfCp1252(unsigned char byte);

std::string Utf8FromCp1252(std::string_view text);
