// The floor of the start-up benchmark: Tarvelo's window with nothing of its
// own (bench/floor_window.h). What Tarvelo takes beyond this is its own
// doing; what this takes beyond minimal.exe is the window's.

#include <windows.h>

#include "baseline_window.h"
#include "floor_window.h"
#include "win32/input_idle_signal.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    const FloorWindow window = CreateFloorWindow(instance, "BenchFloor", &QuitOnDestroy, &DefWindowProcA);
    if (!window.main) {
        return 1;
    }
    ShowFloorWindow(window);
    win32::InputIdleSignal loop;
    MSG msg;
    while (loop.GetMessage(msg) > 0) {
        if (msg.message == WM_TIMER) {
            continue;  // the fade is not the floor's business
        }
        if (!IsDialogMessageW(window.main, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    return static_cast<int>(msg.wParam);
}
