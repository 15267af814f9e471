#pragma once
// A symbolic link for the tests, as a dotfile manager makes one. Wine does
// not make links through CreateSymbolicLinkW (it answers TRUE and makes
// nothing), but follows the Unix links that `ln -s` makes, and starts Unix
// programs; Windows makes its own links.

#include <windows.h>

#include <string>

#include "tests/support/utf8.h"
#include "win32/unique.h"

namespace testing {

// Wine's own conversion of a DOS path to a Unix one; absent on Windows.
using UnixFileName = char*(CDECL*)(const wchar_t*);

inline UnixFileName WineUnixFileName()
{
    return reinterpret_cast<UnixFileName>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
}

inline std::wstring UnixPath(UnixFileName unixName, const std::string& path)
{
    char* name = unixName(Utf16(path).c_str());
    const std::wstring wide = name ? L"\"" + Utf16(name) + L"\"" : L"";
    HeapFree(GetProcessHeap(), 0, name);
    return wide;
}

// Runs a Unix program under Wine and waits until done() (Wine's handle of a
// Unix process cannot be waited for).
template <typename Done>
bool RunUnix(const wchar_t* program, std::wstring command, Done done)
{
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        return false;
    }
    // Wine gives a Unix process no id and no handles of its own: what it
    // leaves in the record must not be closed (it may name one of ours).
    if (process.dwProcessId != 0) {
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    for (int i = 0; i < 1000; ++i) {
        if (done()) {
            return true;
        }
        Sleep(10);
    }
    return false;
}

inline bool Exists(const std::string& path)
{
    return GetFileAttributesW((L"\\\\?\\" + Utf16(path)).c_str()) != INVALID_FILE_ATTRIBUTES;
}

inline bool MakeSymbolicLink(const std::string& link, const std::string& target)  // UTF-8 paths
{
    const UnixFileName unixName = WineUnixFileName();
    if (!unixName) {
        return CreateSymbolicLinkW(Utf16(link).c_str(), Utf16(target).c_str(),
                                   SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) != 0;
    }
    return RunUnix(L"Z:\\bin\\ln", L"ln -s " + UnixPath(unixName, target) + L" " + UnixPath(unixName, link),
                   [&] { return Exists(link); });
}

// Removes the link itself. Wine's DeleteFileW would delete the file the link
// points to and leave the link.
inline bool RemoveSymbolicLink(const std::string& link)
{
    const UnixFileName unixName = WineUnixFileName();
    if (!unixName) {
        return DeleteFileW(Utf16(link).c_str()) != 0;
    }
    return RunUnix(L"Z:\\bin\\rm", L"rm " + UnixPath(unixName, link), [&] { return !Exists(link); });
}

// A link for the length of a test; declare it after the folders it lives in.
class SymbolicLink {
public:
    SymbolicLink(std::string link, const std::string& target) : link_(std::move(link))
    {
        made_ = MakeSymbolicLink(link_, target);
    }
    ~SymbolicLink()
    {
        if (made_) {
            RemoveSymbolicLink(link_);
        }
    }
    SymbolicLink(const SymbolicLink&) = delete;
    SymbolicLink& operator=(const SymbolicLink&) = delete;
    bool Made() const { return made_; }

private:
    std::string link_;
    bool made_ = false;
};

// Where a path leads once links are followed, read without the program's
// code; the path itself when it is no link.
inline std::string LinkTarget(const std::string& path)
{
    const win32::UniqueFile file(CreateFileW((L"\\\\?\\" + Utf16(path)).c_str(), 0,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    wchar_t buffer[1024];
    const DWORD length = file ? GetFinalPathNameByHandleW(file.get(), buffer, 1024, VOLUME_NAME_DOS) : 0;
    if (length == 0 || length >= 1024) {
        return "";
    }
    std::wstring final(buffer, length);
    if (final.rfind(L"\\\\?\\", 0) == 0) {
        final.erase(0, 4);
    }
    return Utf8(final);
}

}  // namespace testing
