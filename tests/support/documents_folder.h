#pragma once
// Points the user's Documents folder somewhere else for the guard's life, as
// the Win32 tests and the UI harness both need: only "User Shell Folders"
// counts (Wine ignores "Shell Folders" alone); the old value is put back.

#include <windows.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "win32/unique.h"

namespace testing {

class RelocatedDocuments {
public:
    explicit RelocatedDocuments(const std::string& folder)  // an ANSI path
    {
        if (RegCreateKeyExA(HKEY_CURRENT_USER, KeyPath, 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE,
                            nullptr, key_.put(), nullptr) != ERROR_SUCCESS) {
            throw std::runtime_error("cannot open User Shell Folders");
        }
        DWORD type = 0;
        DWORD size = 0;
        if (RegQueryValueExA(key_.get(), "Personal", nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
            std::string data(size, '\0');
            if (RegQueryValueExA(key_.get(), "Personal", nullptr, &type,
                                 reinterpret_cast<BYTE*>(data.data()), &size) == ERROR_SUCCESS) {
                data.resize(size);
                old_ = std::make_pair(type, data);
            }
        }
        // A test run that was killed left one of its own temporary folders
        // there: put back the prefix's default instead of that.
        if (old_ && IsTestFolder(old_->second)) {
            static constexpr char DefaultDocuments[] = "%USERPROFILE%\\Documents";
            old_ = std::make_pair(DWORD{REG_EXPAND_SZ}, std::string(DefaultDocuments, sizeof DefaultDocuments));
        }
        if (!Set(REG_EXPAND_SZ, folder + '\0')) {
            throw std::runtime_error("cannot relocate the Documents folder");
        }
    }
    ~RelocatedDocuments()
    {
        if (old_) {
            Set(old_->first, old_->second);
        } else {
            RegDeleteValueA(key_.get(), "Personal");
        }
    }
    RelocatedDocuments(const RelocatedDocuments&) = delete;
    RelocatedDocuments& operator=(const RelocatedDocuments&) = delete;

private:
    // The temporary folders of the UI harness and of the Win32 tests.
    static bool IsTestFolder(const std::string& path)
    {
        return path.find("\\ui-tmp\\") != std::string::npos ||
               path.find("\\tarvelo test ") != std::string::npos;
    }

    static constexpr const char* KeyPath = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

    bool Set(DWORD type, const std::string& data)
    {
        return RegSetValueExA(key_.get(), "Personal", 0, type, reinterpret_cast<const BYTE*>(data.data()),
                              static_cast<DWORD>(data.size())) == ERROR_SUCCESS;
    }

    win32::UniqueKey key_;
    std::optional<std::pair<DWORD, std::string>> old_;
};

}  // namespace testing
