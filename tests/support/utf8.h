#pragma once
// UTF-8 to UTF-16 and back for the tests' own file and registry helpers, kept
// apart from the program's conversion so that the two do not share a mistake.

#include <windows.h>

#include <string>
#include <string_view>

namespace testing {

inline std::wstring Utf16(std::string_view utf8)
{
    std::wstring wide(utf8.size(), L'\0');
    wide.resize(static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                                             wide.data(), static_cast<int>(wide.size()))));
    return wide;
}

inline std::string Utf8(std::wstring_view wide)
{
    std::string narrow(wide.size() * 3, '\0');
    narrow.resize(static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                                               narrow.data(), static_cast<int>(narrow.size()),
                                                               nullptr, nullptr)));
    return narrow;
}

}  // namespace testing
