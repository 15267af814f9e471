#pragma once
// The display scale as the tests see it, and the window's font recreated in
// the test process: Tahoma of height -11 at 96 DPI, scaled like every other
// figure. Wine answers no WM_GETFONT from another process (and a font handle
// would mean nothing here anyway), so a test asks the system for the same
// font the window asks for, and gets what the window gets.

#include <windows.h>

#include <cstring>

namespace ui {

// The display's DPI as this (DPI-aware) test process sees it: 96, or the
// prefix's LogPixels when a test run sets it.
inline int ScreenDpi()
{
    HDC dc = GetDC(nullptr);
    const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(nullptr, dc);
    return dpi;
}

inline int Scale(int px96, int dpi) { return MulDiv(px96, dpi, 96); }

struct WindowFont {
    explicit WindowFont(int dpi)
        : handle(CreateFontA(-Scale(11, dpi), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                             DEFAULT_PITCH | FF_DONTCARE, "Tahoma"))
    {
    }
    ~WindowFont() { DeleteObject(handle); }
    WindowFont(const WindowFont&) = delete;
    WindowFont& operator=(const WindowFont&) = delete;
    HFONT handle;
};

// One line of a caption in the window's font: its width and the font's line
// height. The table holds Windows' widths at 96 DPI; the prefix's Tahoma has
// other advance widths ("Time in sec" is 60 pixels here, 52 on Windows).
inline SIZE CaptionSize(const char* caption, int dpi)
{
    if (*caption == '\0') caption = " ";  // an empty label keeps the size of a blank
    const WindowFont font(dpi);
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font.handle);
    SIZE size{};
    GetTextExtentPoint32A(dc, caption, static_cast<int>(std::strlen(caption)), &size);
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return {size.cx, metrics.tmHeight};
}

}  // namespace ui
