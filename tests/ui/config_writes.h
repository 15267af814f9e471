#pragma once
// What the recovery tests and the soak share: a large engine configuration
// whose entry comes first, so that a write torn anywhere shows; a file held
// open as a sync client or a scanner holds it; and a write in place of the
// configuration watched from outside.

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

#include "tests/support/engine_config_change.h"
#include "tests/ui/harness.h"

namespace ui {

// About `bytes` long, our entry in its first section: the patch makes the
// file one byte shorter, so every byte after the entry moves, and a write
// that stops part way leaves a file that is neither the original nor the
// patched one.
inline std::string ConfigWithEntryFirst(std::size_t bytes)
{
    std::string text = "[Engine.GameEngine]\r\nbSmoothFrameRate=FALSE\r\nMaxSmoothedFrameRate=62\r\n\r\n";
    for (unsigned i = 0; text.size() < bytes; ++i) {
        text += "[Section" + std::to_string(i) + "]\r\nKey=" + std::to_string(i * 2654435761u) +
                "\r\nOther = value with blanks " + std::to_string(i) + "\r\n\r\n";
    }
    return text;
}

// What a kill left of a write: the file before it, after it, or neither.
enum class Landed { Before, After, Torn };
inline Landed WhereWriteStopped(const fs::path& file, const std::string& before, const std::string& after)
{
    const auto now = ReadBytes(file);
    return now == before ? Landed::Before : now == after ? Landed::After : Landed::Torn;
}

// A file held open by another program for the holder's life.
class HeldFile {
public:
    // A sync client: reading and writing, sharing everything, so that the
    // file cannot be renamed over but can be written.
    static constexpr DWORD SyncClientAccess = GENERIC_READ | GENERIC_WRITE;
    static constexpr DWORD SyncClientSharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

    HeldFile(const fs::path& path, DWORD access, DWORD sharing)
        : handle_(CreateFileW(path.wstring().c_str(), access, sharing, nullptr, OPEN_EXISTING, 0, nullptr))
    {
    }
    ~HeldFile() { LetGo(); }
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;
    bool Held() const { return handle_ != INVALID_HANDLE_VALUE; }
    void LetGo()
    {
        if (Held()) CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE handle_;
};

// The file's last write time and size, 0 when it is not there.
struct FileStamp {
    std::uint64_t written = 0;
    std::uint64_t size = 0;
    bool operator==(const FileStamp&) const = default;
};
inline FileStamp StampOf(const fs::path& file)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(file.wstring().c_str(), GetFileExInfoStandard, &data)) return {};
    return {(std::uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32) | data.ftLastWriteTime.dwLowDateTime,
            (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow};
}

// Polls as fast as it can until the file is written to (its stamp is no
// longer `before`); true when it was within the timeout. A configuration held
// by a sync client cannot be renamed over: the first change to it is the
// write in place.
inline bool WaitForWriteToBegin(const fs::path& file, const FileStamp& before, Millis timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (!(StampOf(file) == before)) return true;
    }
    return false;
}

// The same until the file has `size` bytes: a write in place sets the size
// it leaves at its end.
inline bool WaitForSize(const fs::path& file, std::uint64_t size, Millis timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (StampOf(file).size == size) return true;
    }
    return false;
}

}  // namespace ui
