#pragma once
// Display scale. Layout figures are written at 96 DPI and scaled by Scale().
// The newer DPI functions are looked up at run time: Windows 7 lacks them.

#include <windows.h>

namespace win32 {

inline int Scale(int px, UINT dpi) { return MulDiv(px, static_cast<int>(dpi), 96); }

// Per-monitor (v2 where available) awareness for the process, when the
// manifest did not already set it.
void EnablePerMonitorDpiAwareness();

UINT GetWindowDpi(HWND hwnd);

// The scale of the primary display as the system gives it before any window
// exists (a window made there usually gets it).
UINT GetSystemDpi();

// Outer size of a window whose client area is clientWidth x clientHeight.
SIZE WindowSizeForClient(int clientWidth, int clientHeight, DWORD style, DWORD exStyle, UINT dpi);

}  // namespace win32
