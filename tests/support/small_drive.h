#pragma once
// A small drive for a test: a Linux tmpfs of a given size mounted on a
// folder, and given a drive letter in the Wine prefix where one is asked
// for, so that the files on it run out of room as on a small USB stick or a
// full disk. Under
// Wine a Windows program is a Linux process, so the kernel's mount call is
// one instruction away (as for the links of tests/support/symbolic_link.h);
// mounting needs root. Where it cannot be made, Why() says so.

#include <windows.h>

#include <cstdlib>
#include <cctype>
#include <cstring>
#include <string>

#include "tests/support/symbolic_link.h"

namespace testing {

class SmallDrive {
public:
    // A drive letter that the prefix does not have yet, or 0.
    static wchar_t FreeLetter()
    {
        const char* prefix = std::getenv("WINEPREFIX");
        if (prefix == nullptr || WineUnixFileName() == nullptr) return 0;
        for (const wchar_t letter : std::wstring(L"TSRQPONMLKJ")) {
            if (GetLogicalDrives() & (1u << (letter - L'A'))) continue;
            const std::wstring root = std::wstring(1, letter) + L":\\";
            if (GetFileAttributesW(root.c_str()) == INVALID_FILE_ATTRIBUTES) return letter;
        }
        return 0;
    }

    // Mounts a tmpfs of `kilobytes` on the folder (a full path, which must
    // exist) and links the letter to it, unless the letter is 0.
    SmallDrive(const std::wstring& folder, int kilobytes, wchar_t letter = 0) : folder_(folder), letter_(letter)
    {
        const UnixFileName unixName = WineUnixFileName();
        const char* prefix = std::getenv("WINEPREFIX");
        if (unixName == nullptr || prefix == nullptr) {
            why_ = "not under Wine";
            return;
        }
        mountPoint_ = UnixPath(unixName, Utf8(folder));
        const std::string options = "size=" + std::to_string(kilobytes) + "k";
        const long mounted = Mount("tmpfs", mountPoint_.c_str(), "tmpfs", 0, options.c_str());
        if (mounted != 0) {
            why_ = "a tmpfs cannot be mounted here (Linux error " + std::to_string(-mounted) + ": " +
                   std::strerror(static_cast<int>(-mounted)) + "); mounting needs root";
            mountPoint_.clear();
            return;
        }
        if (letter == 0) return;
        link_ = std::string(prefix) + "/dosdevices/" + static_cast<char>(std::tolower(letter)) + ":";
        if (LinuxCall(kLinuxSymlink, mountPoint_.c_str(), link_.c_str()) != 0) {
            why_ = "the drive letter cannot be linked in the prefix (" + link_ + ")";
            link_.clear();
        }
    }
    ~SmallDrive()
    {
        if (!link_.empty()) LinuxCall(kLinuxUnlink, link_.c_str());
        // Lazily: a handle Wine still caches must not keep the folder mounted.
        if (!mountPoint_.empty()) Unmount(mountPoint_.c_str());
    }
    SmallDrive(const SmallDrive&) = delete;
    SmallDrive& operator=(const SmallDrive&) = delete;

    bool Made() const { return why_.empty(); }
    const std::string& Why() const { return why_; }
    std::wstring Root() const { return std::wstring(1, letter_) + L":\\"; }

    // Free room on the drive, in bytes.
    unsigned long long FreeBytes() const
    {
        ULARGE_INTEGER free{};
        GetDiskFreeSpaceExW((folder_ + L"\\").c_str(), &free, nullptr, nullptr);
        return free.QuadPart;
    }

private:
    static long Mount(const char* source, const char* target, const char* type, unsigned long flags,
                      const char* data)
    {
        long result;
#if defined(__x86_64__)
        register unsigned long r10 __asm__("r10") = flags;
        register const char* r8 __asm__("r8") = data;
        __asm__ volatile("syscall"
                         : "=a"(result)
                         : "a"(165L), "D"(source), "S"(target), "d"(type), "r"(r10), "r"(r8)
                         : "rcx", "r11", "memory");
#elif defined(__i386__)
        __asm__ volatile("int $0x80"
                         : "=a"(result)
                         : "a"(21L), "b"(source), "c"(target), "d"(type), "S"(flags), "D"(data)
                         : "memory");
#endif
        return result;
    }
    static void Unmount(const char* target)
    {
        constexpr long Detach = 2;  // MNT_DETACH
#if defined(__x86_64__)
        LinuxCall(166, target, reinterpret_cast<const char*>(Detach));
#elif defined(__i386__)
        LinuxCall(52, target, reinterpret_cast<const char*>(Detach));
#endif
    }

    std::wstring folder_;
    wchar_t letter_;
    std::string mountPoint_;
    std::string link_;
    std::string why_;
};

}  // namespace testing
