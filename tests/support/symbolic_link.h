#pragma once
// A symbolic link for the tests, as a dotfile manager makes one. Wine does
// not make links through CreateSymbolicLinkW (it answers TRUE and makes
// nothing), but follows the links of the Unix file system; Windows makes its
// own links.
//
// Under Wine the link is made and removed by asking the Linux kernel itself:
// a Windows program under Wine is a Linux process, so the kernel's symlink
// and unlink calls are one instruction away. Starting `ln` or `rm` instead
// is no option: for a Unix program, 32-bit Wine leaves the process record
// of CreateProcessW undefined, and closing the "handles" found there closed
// some of the test's own.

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

// The Unix name of a DOS path (UTF-8), empty when Wine cannot give one.
inline std::string UnixPath(UnixFileName unixName, const std::string& path)
{
    char* name = unixName(Utf16(path).c_str());
    std::string unix = name ? name : "";
    HeapFree(GetProcessHeap(), 0, name);
    return unix;
}

// Linux system calls with two and one pointer arguments; 0 on success, a
// negative error number otherwise.
inline long LinuxCall(long number, const char* first, const char* second = nullptr)
{
    long result;
#if defined(__x86_64__)
    __asm__ volatile("syscall"
                     : "=a"(result)
                     : "a"(number), "D"(first), "S"(second)
                     : "rcx", "r11", "memory");
#elif defined(__i386__)
    __asm__ volatile("int $0x80"
                     : "=a"(result)
                     : "a"(number), "b"(first), "c"(second)
                     : "memory");
#else
#error "no Linux system call convention for this processor"
#endif
    return result;
}

#if defined(__x86_64__)
constexpr long kLinuxSymlink = 88;
constexpr long kLinuxUnlink = 87;
#else
constexpr long kLinuxSymlink = 83;
constexpr long kLinuxUnlink = 10;
#endif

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
    const std::string from = UnixPath(unixName, target);
    const std::string to = UnixPath(unixName, link);
    return !from.empty() && !to.empty() && LinuxCall(kLinuxSymlink, from.c_str(), to.c_str()) == 0 &&
           Exists(link);
}

// Removes the link itself. Wine's DeleteFileW would delete the file the link
// points to and leave the link.
inline bool RemoveSymbolicLink(const std::string& link)
{
    const UnixFileName unixName = WineUnixFileName();
    if (!unixName) {
        return DeleteFileW(Utf16(link).c_str()) != 0;
    }
    const std::string path = UnixPath(unixName, link);
    return !path.empty() && LinuxCall(kLinuxUnlink, path.c_str()) == 0;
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
