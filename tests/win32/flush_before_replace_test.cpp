// A power cut right after a Run must not leave an empty configuration: the
// new content has to be on the disk before it takes the old one's place. The
// calls that write, flush and put a file in place are watched through this
// exe's import slots, whichever of the A and W forms the adapters use.

#include <doctest.h>

#include <windows.h>

#include <cwctype>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "tests/support/engine_config_change.h"
#include "tests/support/run_error.h"
#include "tests/win32/import_hooks.h"
#include "tests/win32/test_folders.h"
#include "win32/win32_platform.h"

namespace {

struct FileId {
    DWORD volume = 0;
    DWORD high = 0;
    DWORD low = 0;
    bool operator==(const FileId&) const = default;
};

std::optional<FileId> IdOf(HANDLE file)
{
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file, &info)) {
        return std::nullopt;  // a console or a pipe
    }
    return FileId{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
}

template <typename Char>
std::wstring Wide(const Char* path)
{
    if constexpr (std::is_same_v<Char, wchar_t>) {
        return path;
    } else {
        std::wstring wide(MAX_PATH * 4, L'\0');
        wide.resize(static_cast<std::size_t>(
            MultiByteToWideChar(CP_ACP, 0, path, -1, wide.data(), static_cast<int>(wide.size())) - 1));
        return wide;
    }
}

std::optional<FileId> IdOfPath(const std::wstring& path)
{
    const win32::UniqueFile file(CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                             nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return file ? IdOf(file.get()) : std::nullopt;
}

enum class Step { Write, Flush, PutInPlace };

struct Event {
    Step step;
    FileId file;          // written, flushed, or put in place
    std::wstring target;  // the name it was put in place under
};

std::vector<Event>* events = nullptr;

void Record(Step step, const std::optional<FileId>& file, std::wstring target = {})
{
    if (events != nullptr && file) {
        events->push_back({step, *file, std::move(target)});
    }
}

using WriteFileFn = BOOL(WINAPI*)(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED);
using FlushFn = BOOL(WINAPI*)(HANDLE);
const auto writeFile = testing::SystemFunction<WriteFileFn>("kernel32.dll", "WriteFile");
const auto flushFileBuffers = testing::SystemFunction<FlushFn>("kernel32.dll", "FlushFileBuffers");

BOOL WINAPI WatchedWriteFile(HANDLE file, LPCVOID data, DWORD size, LPDWORD written, LPOVERLAPPED overlapped)
{
    const BOOL ok = writeFile(file, data, size, written, overlapped);
    if (ok && size > 0) {
        Record(Step::Write, IdOf(file));
    }
    return ok;
}

BOOL WINAPI WatchedFlushFileBuffers(HANDLE file)
{
    const BOOL ok = flushFileBuffers(file);
    if (ok) {
        Record(Step::Flush, IdOf(file));
    }
    return ok;
}

// The three ways to put a file in place of another, in the A and W forms.
template <typename Char>
struct PutInPlace {
    using ReplaceFn = BOOL(WINAPI*)(const Char*, const Char*, const Char*, DWORD, LPVOID, LPVOID);
    using MoveExFn = BOOL(WINAPI*)(const Char*, const Char*, DWORD);
    using MoveFn = BOOL(WINAPI*)(const Char*, const Char*);
    static constexpr bool IsWide = std::is_same_v<Char, wchar_t>;
    static inline const ReplaceFn replace =
        testing::SystemFunction<ReplaceFn>("kernel32.dll", IsWide ? "ReplaceFileW" : "ReplaceFileA");
    static inline const MoveExFn moveEx =
        testing::SystemFunction<MoveExFn>("kernel32.dll", IsWide ? "MoveFileExW" : "MoveFileExA");
    static inline const MoveFn move =
        testing::SystemFunction<MoveFn>("kernel32.dll", IsWide ? "MoveFileW" : "MoveFileA");

    template <typename Call>
    static BOOL Watched(const Char* source, const Char* target, Call&& call)
    {
        const std::optional<FileId> file = IdOfPath(Wide(source));
        const BOOL ok = call();
        if (ok) {
            Record(Step::PutInPlace, file, Wide(target));
        }
        return ok;
    }
    static BOOL WINAPI Replace(const Char* replaced, const Char* replacement, const Char* backup, DWORD flags,
                               LPVOID exclude, LPVOID reserved)
    {
        return Watched(replacement, replaced,
                       [&] { return replace(replaced, replacement, backup, flags, exclude, reserved); });
    }
    static BOOL WINAPI MoveEx(const Char* from, const Char* to, DWORD flags)
    {
        return Watched(from, to, [&] { return moveEx(from, to, flags); });
    }
    static BOOL WINAPI Move(const Char* from, const Char* to)
    {
        return Watched(from, to, [&] { return move(from, to); });
    }
};

template <typename Function>
void* Address(Function function)
{
    return reinterpret_cast<void*>(function);
}

// Records the adapters' writes, flushes and replaces while it lives.
class Watch {
public:
    Watch() { events = &events_; }
    ~Watch() { events = nullptr; }
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;
    const std::vector<Event>& Events() const { return events_; }

private:
    std::vector<Event> events_;
    testing::ImportHook hooks_[8] = {
        {"WriteFile", Address(&WatchedWriteFile)},
        {"FlushFileBuffers", Address(&WatchedFlushFileBuffers)},
        {"ReplaceFileA", Address(&PutInPlace<char>::Replace)},
        {"ReplaceFileW", Address(&PutInPlace<wchar_t>::Replace)},
        {"MoveFileExA", Address(&PutInPlace<char>::MoveEx)},
        {"MoveFileExW", Address(&PutInPlace<wchar_t>::MoveEx)},
        {"MoveFileA", Address(&PutInPlace<char>::Move)},
        {"MoveFileW", Address(&PutInPlace<wchar_t>::Move)},
    };
};

bool NamesTheConfiguration(std::wstring path)
{
    for (wchar_t& c : path) c = static_cast<wchar_t>(std::towlower(c));
    const std::wstring name = L"\\utengine.ini";
    return path.size() >= name.size() && path.compare(path.size() - name.size(), name.size(), name) == 0;
}

}  // namespace

TEST_CASE("on disk: new content is flushed before it takes the configuration's place")
{
    const std::string clean = "[Engine.GameEngine]\r\nbSmoothFrameRate=False\r\n\r\n[URL]\r\nPort=7777\r\n";
    const std::string patched = testing::Patched(clean);
    testing::TempFolder documents{"Documents of a gamer"};
    testing::RelocatedDocuments relocated{documents.path()};
    const std::string folder = documents.path() + "\\My Games\\Unreal Tournament 3 Demo\\UTGame\\Config";
    testing::MakeFolders(folder);
    testing::WriteBytes(folder + "\\UTEngine.ini", clean);
    win32::Win32Platform platform;

    std::vector<Event> seen;
    {
        Watch watch;
        REQUIRE(ErrorOfRun(platform) == "");
        REQUIRE(testing::ReadBytes(folder + "\\UTEngine.ini") == patched);
        // The game saves its settings: the close sets our entry back in
        // them, and that new content must reach the disk first as well.
        testing::WriteBytes(folder + "\\UTEngine.ini", patched + "[Written.ByTheGame]\r\nX=1\r\n");
        RestoreEngineConfig(platform);
        seen = watch.Events();
    }

    // Every file put in place after this process wrote it, with the flushes
    // that came between its last write and that moment.
    int newContentOnConfig = 0;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        if (seen[i].step != Step::PutInPlace) {
            continue;
        }
        bool written = false;
        bool flushedSince = false;
        for (std::size_t j = 0; j < i; ++j) {
            if (seen[j].file != seen[i].file) continue;
            if (seen[j].step == Step::Write) {
                written = true;
                flushedSince = false;
            } else if (seen[j].step == Step::Flush) {
                flushedSince = true;
            }
        }
        if (!written) {
            continue;  // a copy made by the system, such as the backup
        }
        CAPTURE(i);
        CHECK_MESSAGE(flushedSince, "new content put in place before it was flushed");
        if (NamesTheConfiguration(seen[i].target)) {
            ++newContentOnConfig;
        }
    }
    // The Run's patch, and the close's entry set back in what the game saved:
    // the watch saw both.
    CHECK(newContentOnConfig == 2);
}
