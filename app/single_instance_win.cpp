#include "app/single_instance_win.h"

#include <windows.h>

#include <cstring>
#include <string>

#include "app/control_ids.h"
#include "core/application.h"
#include "win32/text.h"

namespace {

// Per logon session, as the Documents folder is per user.
constexpr wchar_t ClaimName[] = L"Local\\Tarvelo.EngineConfiguration";
// Where the holder of the claim names its process. Only that process's
// windows are ours: "TForm1", even titled "Tarvelo", may be another program's.
constexpr wchar_t HolderName[] = L"Local\\Tarvelo.EngineConfiguration.Holder";

// How long a second start looks for the first one's window: it may be in the
// middle of its own start, or of its close (the restore tries for two seconds).
constexpr ULONGLONG LookForMs = 5000;
constexpr DWORD LookPauseMs = 100;
// A window that does not answer within this is busy: in its close, most
// likely, and about to go.
constexpr UINT AnswerTimeoutMs = 200;

// Names this process as the holder for as long as it lives.
void PublishHolder()
{
    static win32::UniqueHandle holder;
    holder.reset(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(LONG), HolderName));
    if (!holder) {
        return;
    }
    if (void* view = MapViewOfFile(holder.get(), FILE_MAP_WRITE, 0, 0, sizeof(LONG))) {
        InterlockedExchange(static_cast<LONG*>(view), static_cast<LONG>(GetCurrentProcessId()));
        UnmapViewOfFile(view);
    }
}

// 0 while the holder has not named itself yet.
DWORD HolderProcess()
{
    const win32::UniqueHandle holder(OpenFileMappingW(FILE_MAP_READ, FALSE, HolderName));
    if (!holder) {
        return 0;
    }
    DWORD process = 0;
    if (const void* view = MapViewOfFile(holder.get(), FILE_MAP_READ, 0, 0, sizeof(LONG))) {
        process = static_cast<DWORD>(*static_cast<const volatile LONG*>(view));
        UnmapViewOfFile(view);
    }
    return process;
}

// The holder's main window, and a box of it that takes input (the question,
// the file dialog, an error report, also one shown after the window has gone).
struct HolderWindows {
    DWORD process = 0;
    HWND main = nullptr;
    HWND box = nullptr;
};

BOOL CALLBACK CollectHolderWindow(HWND window, LPARAM param)
{
    auto& found = *reinterpret_cast<HolderWindows*>(param);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != found.process) {
        return TRUE;
    }
    char name[16] = {};
    GetClassNameA(window, name, sizeof name);
    if (std::strcmp(name, TARVELO_MAIN_CLASS) == 0 && IsWindowVisible(window)) {
        // Not yet shown, it is still being made.
        found.main = window;
    } else if (std::strcmp(name, "#32770") == 0 && IsWindowVisible(window) && IsWindowEnabled(window)) {
        // The one that takes input: a box opened from the file dialog
        // disables the dialog.
        found.box = window;
    }
    return TRUE;
}

// True when the holder had a window or a box to show. A window busy with its
// close is shown only on the last look: until then this start may run once
// the first one has gone.
bool BringHolderToFront(DWORD process, bool lastLook)
{
    HolderWindows found;
    found.process = process;
    EnumWindows(CollectHolderWindow, reinterpret_cast<LPARAM>(&found));
    if (!found.main && !found.box) {
        return false;
    }
    DWORD_PTR answer = 0;
    if (!found.box && !lastLook &&
        !SendMessageTimeoutW(found.main, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, AnswerTimeoutMs, &answer)) {
        return false;
    }
    if (found.main && IsIconic(found.main)) {
        // Without waiting: a first Tarvelo busy with its close must not hold
        // this start up.
        ShowWindowAsync(found.main, SW_RESTORE);
    }
    // The box, not the window that it disables.
    SetForegroundWindow(found.box ? found.box : found.main);
    return true;
}

// The file name of a process's image, or of this one's (0).
std::wstring ImageName(DWORD process)
{
    std::wstring path(32768, L'\0');
    DWORD length = static_cast<DWORD>(path.size());
    if (process == 0) {
        length = GetModuleFileNameW(nullptr, path.data(), length);
    } else {
        const win32::UniqueHandle handle(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process));
        if (!handle || !QueryFullProcessImageNameW(handle.get(), 0, path.data(), &length)) {
            length = 0;
        }
    }
    path.resize(length);
    return path.substr(path.find_last_of(L'\\') + 1);
}

// Whether the claim is a Tarvelo's: another program may have taken its
// name first, and then no Tarvelo holds it.
bool HeldByTarvelo(DWORD holder)
{
    if (holder == 0) {
        return false;
    }
    const std::wstring theirs = ImageName(holder);
    return !theirs.empty() && CompareStringOrdinal(theirs.c_str(), -1, ImageName(0).c_str(), -1, TRUE) == CSTR_EQUAL;
}

}  // namespace

win32::UniqueHandle ClaimEngineConfiguration()
{
    win32::UniqueHandle claim(CreateMutexW(nullptr, FALSE, ClaimName));
    if (!claim) {
        // Without the claim there is nothing to wait for; a start is never refused for it.
        return win32::UniqueHandle(CreateMutexW(nullptr, TRUE, nullptr));
    }
    const ULONGLONG deadline = GetTickCount64() + LookForMs;
    for (bool lastLook = false; !lastLook;) {
        lastLook = GetTickCount64() >= deadline;
        const DWORD wait = WaitForSingleObject(claim.get(), 0);
        // Abandoned: the other Tarvelo was killed; its backup is ours to restore now.
        if (wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED) {
            PublishHolder();
            return claim;
        }
        if (const DWORD holder = HolderProcess(); holder != 0 && BringHolderToFront(holder, lastLook)) {
            return {};
        }
        Sleep(LookPauseMs);
    }
    // Another program took the claim's name: no Tarvelo holds it, and none
    // waits for its game. Run without it rather than not at all.
    if (!HeldByTarvelo(HolderProcess())) {
        return win32::UniqueHandle(CreateMutexW(nullptr, TRUE, nullptr));
    }
    // Still no window: the first one waits for its game, windowless.
    MessageBoxW(nullptr,
                win32::Widen("Tarvelo is still open without its window: it puts the engine configuration back "
                             "once the game has ended. Start Tarvelo again after that.")
                    .c_str(),
                win32::Widen(ApplicationTitle).c_str(), MB_OK | MB_ICONINFORMATION);
    return {};
}
