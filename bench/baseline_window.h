#pragma once
// The minimal program's main window (minimal.cpp): the standard common
// controls initialised, one window class, one overlapped window; nothing
// more. The floor and the bare program make Tarvelo's window
// (floor_window.h) and share only the procedure.

#include <windows.h>

#include <commctrl.h>

// The window procedure of a baseline's main window: it ends the program when
// the window is destroyed.
inline LRESULT CALLBACK QuitOnDestroy(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

inline HWND CreateBaselineWindow(HINSTANCE instance, WNDPROC procedure, const char* className,
                                 const char* title, int width, int height)
{
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&icc);

    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = procedure;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    wc.lpszClassName = className;
    if (!RegisterClassExA(&wc)) {
        return nullptr;
    }
    return CreateWindowExA(0, className, title, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, width,
                           height, nullptr, nullptr, instance, nullptr);
}
