// Start-up: the libraries, the application window, Form1, the message loop.

#include <windows.h>

#include <commctrl.h>

#include "app/control_ids.h"
#include "app/form1_win.h"
#include "app/single_instance_win.h"
#include "app/startup.h"
#include "core/application.h"
#include "win32/dpi.h"
#include "win32/input_idle_signal.h"
#include "win32/proc_address.h"
#include "win32/win32_platform.h"

namespace {

// The current directory becomes the game's folder; a DLL planted there must
// never be loaded, so it leaves the DLL search path first thing.
void HardenDllSearch()
{
    using SetDefaultDirs = BOOL(WINAPI*)(DWORD);
    const auto setDefault =
        win32::GetProc<SetDefaultDirs>(GetModuleHandleA("kernel32.dll"), "SetDefaultDllDirectories");
    if (!setDefault || !setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32)) {
        SetDllDirectoryA("");
    }
}

// The application object's window: hidden, titled with the application title,
// and the owner of the game's start. It stays until the process ends: while
// Tarvelo waits for its game without Form1's window, it is the top-level
// window that the system asks at the end of the session (a process without
// one is not asked, and is ended with our entry still set).
LRESULT CALLBACK ApplicationWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ENDSESSION && wParam) {
        // Form1 answers for itself while its window exists.
        auto* form = reinterpret_cast<TForm1*>(GetWindowLongPtrA(window, GWLP_USERDATA));
        if (form && form->hwnd() == nullptr) {
            form->EndSession();
        }
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND CreateApplicationWindow(const win32::WindowIcons& icons)
{
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = ApplicationWindowProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = TARVELO_APP_CLASS;
    wc.hIcon = icons.icon;
    wc.hIconSm = icons.smallIcon;
    RegisterClassExA(&wc);
    return CreateWindowExA(WS_EX_TOOLWINDOW, TARVELO_APP_CLASS, ApplicationTitle, WS_POPUP, 0, 0, 0, 0,
                           nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
}

// Start-up's view of Form1.
class Form1Startup : public StartupWindow {
public:
    explicit Form1Startup(TForm1& form) : form_(form) {}

    void Create() override { form_.CreateForm(); }

    void Destroy() override
    {
        if (form_.hwnd()) {
            DestroyWindow(form_.hwnd());
        }
        // The window asks the loop to end when it is destroyed; no loop has
        // run, and the quit would close the report at once.
        MSG quit;
        PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    }

private:
    TForm1& form_;
};

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    HardenDllSearch();
    const win32::UniqueHandle claim = ClaimEngineConfiguration();
    if (!claim) {
        return 0;
    }
    win32::EnablePerMonitorDpiAwareness();
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_STANDARD_CLASSES | ICC_TAB_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&icc);

    const win32::WindowIcons icons = win32::WindowIcons::Load(instance, "MAINICON");
    win32::Win32Platform platform;
    const HWND applicationWindow = CreateApplicationWindow(icons);
    platform.SetApplicationWindow(applicationWindow);
    TForm1::RegisterClasses(icons);

    int exitCode = 0;
    {
        TForm1 Form1(platform);
        SetWindowLongPtrA(applicationWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&Form1));
        Form1Startup startup(Form1);
        if (!CreateMainWindow(startup, platform)) {
            exitCode = 1;
        } else {
            Form1.Show();
            win32::InputIdleSignal loop;
            MSG msg;
            while (loop.GetMessage(msg) > 0) {
                if (Form1.PreTranslateMessage(msg)) {
                    continue;
                }
                if (Form1.hwnd() && IsDialogMessageW(Form1.hwnd(), &msg)) {
                    continue;
                }
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            if (Form1.RestoreAfterGame()) {
                Form1.FinishRestoreAfterGame();
            }
        }
        SetWindowLongPtrA(applicationWindow, GWLP_USERDATA, 0);
    }
    DestroyWindow(applicationWindow);
    ReleaseMutex(claim.get());
    return exitCode;
}
