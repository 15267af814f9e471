#pragma once
// Points the user's Documents folder somewhere else for the guard's life, as
// the Win32 tests and the UI harness both need: only "User Shell Folders"
// counts (Wine ignores "Shell Folders" alone); the old value is put back.

#include <windows.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "tests/support/utf8.h"
#include "win32/unique.h"

namespace testing {

class RelocatedDocuments {
public:
    explicit RelocatedDocuments(const std::string& folder)  // a UTF-8 path
    {
        if (RegCreateKeyExW(HKEY_CURRENT_USER, KeyPath, 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE,
                            nullptr, key_.put(), nullptr) != ERROR_SUCCESS) {
            throw std::runtime_error("cannot open User Shell Folders");
        }
        DWORD type = 0;
        DWORD size = 0;
        if (RegQueryValueExW(key_.get(), L"Personal", nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
            std::wstring data(size / sizeof(wchar_t), L'\0');
            if (RegQueryValueExW(key_.get(), L"Personal", nullptr, &type,
                                 reinterpret_cast<BYTE*>(data.data()), &size) == ERROR_SUCCESS) {
                data.resize(size / sizeof(wchar_t));
                old_ = std::make_pair(type, data);
            }
        }
        // A test run that was killed left one of its own temporary folders
        // there: put back the prefix's default instead of that.
        if (old_ && IsTestFolder(old_->second)) {
            static constexpr wchar_t DefaultDocuments[] = L"%USERPROFILE%\\Documents";
            old_ = std::make_pair(DWORD{REG_EXPAND_SZ},
                                  std::wstring(DefaultDocuments, sizeof DefaultDocuments / sizeof(wchar_t)));
        }
        if (!Set(REG_EXPAND_SZ, Utf16(folder) + L'\0')) {
            throw std::runtime_error("cannot relocate the Documents folder");
        }
    }
    ~RelocatedDocuments()
    {
        if (old_) {
            Set(old_->first, old_->second);
        } else {
            RegDeleteValueW(key_.get(), L"Personal");
        }
    }
    RelocatedDocuments(const RelocatedDocuments&) = delete;
    RelocatedDocuments& operator=(const RelocatedDocuments&) = delete;

private:
    // The temporary folders of the UI harness and of the Win32 tests.
    static bool IsTestFolder(const std::wstring& path)
    {
        return path.find(L"\\ui-tmp\\") != std::wstring::npos ||
               path.find(L"\\tarvelo test ") != std::wstring::npos;
    }

    static constexpr const wchar_t* KeyPath =
        L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

    bool Set(DWORD type, const std::wstring& data)
    {
        return RegSetValueExW(key_.get(), L"Personal", 0, type, reinterpret_cast<const BYTE*>(data.data()),
                              static_cast<DWORD>(data.size() * sizeof(wchar_t))) == ERROR_SUCCESS;
    }

    win32::UniqueKey key_;
    std::optional<std::pair<DWORD, std::wstring>> old_;
};

}  // namespace testing
