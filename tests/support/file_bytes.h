#pragma once
// Plain byte-level file helpers for the tests, on UTF-8 paths, that do not go
// through the code under test.

#include <windows.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "tests/support/utf8.h"
#include "win32/unique.h"

namespace testing {

inline void WriteBytes(const std::string& path, std::string_view bytes)
{
    win32::UniqueFile file(CreateFileW(Utf16(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    if (!file || !WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written != bytes.size()) {
        throw std::runtime_error("cannot write " + path);
    }
}

inline std::optional<std::string> ReadBytes(const std::string& path)
{
    win32::UniqueFile file(CreateFileW(Utf16(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file) {
        return std::nullopt;
    }
    std::string bytes;
    char buffer[65536];
    DWORD read = 0;
    while (ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr) && read > 0) {
        bytes.append(buffer, read);
    }
    return bytes;
}

inline void MakeFolders(const std::string& path)  // every missing folder of path
{
    for (std::size_t i = path.find('\\', 3); i != std::string::npos; i = path.find('\\', i + 1)) {
        CreateDirectoryW(Utf16(path.substr(0, i)).c_str(), nullptr);
    }
    CreateDirectoryW(Utf16(path).c_str(), nullptr);
}

}  // namespace testing
