#include "app/single_instance_win.h"

#include <windows.h>

#include "app/control_ids.h"
#include "core/application.h"
#include "win32/text.h"

namespace {

// Per logon session, as the Documents folder is per user.
constexpr wchar_t ClaimName[] = L"Local\\Tarvelo.EngineConfiguration";

// How long a second start looks for the first one's window: it may be in the
// middle of its own start, or of its close.
constexpr int Looks = 50;
constexpr DWORD LookPauseMs = 100;

void BringToFront(HWND window)
{
    if (IsIconic(window)) {
        ShowWindow(window, SW_RESTORE);
    }
    // A box the window is waiting on (the question, the file dialog) comes
    // with it.
    SetForegroundWindow(GetLastActivePopup(window));
}

}  // namespace

win32::UniqueHandle ClaimEngineConfiguration()
{
    win32::UniqueHandle claim(CreateMutexW(nullptr, FALSE, ClaimName));
    if (!claim) {
        // Without the claim there is nothing to wait for; a start is never refused for it.
        return win32::UniqueHandle(CreateMutexW(nullptr, TRUE, nullptr));
    }
    for (int look = 0; look < Looks; ++look) {
        const DWORD wait = WaitForSingleObject(claim.get(), 0);
        // Abandoned: the other Tarvelo was killed; its backup is ours to restore now.
        if (wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED) {
            return claim;
        }
        // By its title too: "TForm1" is the class of many another program's window.
        if (const HWND other = FindWindowA(TARVELO_MAIN_CLASS, ApplicationTitle)) {
            BringToFront(other);
            return {};
        }
        Sleep(LookPauseMs);
    }
    MessageBoxW(nullptr,
                win32::Widen("Tarvelo is still open without its window: it puts the engine configuration back "
                             "once the game has ended. Start Tarvelo again after that.")
                    .c_str(),
                win32::Widen(ApplicationTitle).c_str(), MB_OK | MB_ICONINFORMATION);
    return {};
}
