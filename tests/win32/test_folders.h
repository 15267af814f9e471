#pragma once
// Real folders and files for the adapter tests: a temporary folder that is
// removed with everything in it, the Documents folder pointed somewhere else
// for the length of a test, and plain byte-level file helpers that do not go
// through the code under test.

#include <doctest.h>
#include <windows.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/documents_folder.h"
#include "tests/support/file_bytes.h"
#include "win32/unique.h"

namespace testing {

// "\\?\" form of a full UTF-8 path ("\\?\UNC\" for a share): reaches paths
// longer than MAX_PATH.
inline std::wstring LongPath(const std::string& path)
{
    if (path.rfind("\\\\", 0) == 0) {
        return L"\\\\?\\UNC\\" + Utf16(path.substr(2));
    }
    return L"\\\\?\\" + Utf16(path);
}

inline void RemoveTree(const std::string& folder)
{
    const std::wstring root = LongPath(folder);
    WIN32_FIND_DATAW entry{};
    const HANDLE find = FindFirstFileW((root + L"\\*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = entry.cFileName;
            if (name == L"." || name == L"..") {
                continue;
            }
            const std::wstring path = root + L"\\" + name;
            SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(folder + "\\" + Utf8(name));
            } else {
                DeleteFileW(path.c_str());
            }
        } while (FindNextFileW(find, &entry));
        FindClose(find);
    }
    SetFileAttributesW(root.c_str(), FILE_ATTRIBUTE_NORMAL);
    RemoveDirectoryW(root.c_str());
}

// A fresh folder under %TEMP% whose name (UTF-8) contains spaces; gone afterwards.
class TempFolder {
public:
    explicit TempFolder(const std::string& name = "tarvelo test")
    {
        wchar_t temp[MAX_PATH + 1] = {};
        GetTempPathW(MAX_PATH, temp);
        static int counter = 0;
        path_ = Utf8(temp) + name + " " + std::to_string(GetCurrentProcessId()) + " " + std::to_string(++counter);
        RemoveTree(path_);
        if (!CreateDirectoryW(Utf16(path_).c_str(), nullptr)) {
            throw std::runtime_error("cannot create " + path_ + " (error " + std::to_string(GetLastError()) + ")");
        }
    }
    ~TempFolder() { RemoveTree(path_); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }  // without a trailing backslash
    std::string operator/(const std::string& name) const { return path_ + "\\" + name; }

private:
    std::string path_;
};

// The names in a folder, sorted, without "." and "..".
inline std::vector<std::string> ListFolder(const std::string& folder)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAW entry{};
    const HANDLE find = FindFirstFileW((LongPath(folder) + L"\\*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = Utf8(entry.cFileName);
            if (name != "." && name != "..") {
                names.push_back(name);
            }
        } while (FindNextFileW(find, &entry));
        FindClose(find);
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace testing

// Folder listings in failure messages.
template <>
struct doctest::StringMaker<std::vector<std::string>> {
    static doctest::String convert(const std::vector<std::string>& names)
    {
        std::string text = "{";
        for (const auto& name : names) {
            text += (text.size() > 1 ? ", \"" : "\"") + name + "\"";
        }
        return (text + "}").c_str();
    }
};
