// The baseline of the start-up benchmark: about the least a window program
// with common controls 6 can do. One top-level window with a label, an edit
// box, a combo box and a button, and a message loop; nothing else.

#include <windows.h>

#include <commctrl.h>

#include "baseline_window.h"
#include "win32/input_idle_signal.h"

namespace {

constexpr char ClassName[] = "BenchMinimal";

HWND Child(HWND parent, const char* cls, const char* text, DWORD style, int x, int y, int w, int h)
{
    const HWND hwnd = CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h,
                                      parent, nullptr, GetModuleHandleA(nullptr), nullptr);
    SendMessageA(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    return hwnd;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show)
{
    const HWND main = CreateBaselineWindow(instance, &QuitOnDestroy, ClassName, "Minimal", 320, 160);
    if (!main) {
        return 1;
    }
    Child(main, WC_STATICA, "Name", 0, 10, 14, 60, 16);
    Child(main, WC_EDITA, "", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 70, 10, 220, 22);
    const HWND combo = Child(main, WC_COMBOBOXA, "", WS_TABSTOP | CBS_DROPDOWNLIST, 70, 40, 220, 120);
    SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("One"));
    SendMessageA(combo, CB_SETCURSEL, 0, 0);
    Child(main, WC_BUTTONA, "OK", WS_TABSTOP | BS_DEFPUSHBUTTON, 210, 80, 80, 26);

    ShowWindow(main, show);
    UpdateWindow(main);
    win32::InputIdleSignal loop;
    MSG msg;
    while (loop.GetMessage(msg) > 0) {
        if (!IsDialogMessageW(main, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    return static_cast<int>(msg.wParam);
}
