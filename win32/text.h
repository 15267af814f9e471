#pragma once
// The program keeps its texts and paths as UTF-8 in std::string; Windows takes
// and gives them as UTF-16 through the W functions. These two are the only
// conversions between the two, so that a user name or a Windows language
// outside the ANSI code page reaches the program unchanged.

#include <string>
#include <string_view>

namespace win32 {

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);

}  // namespace win32
