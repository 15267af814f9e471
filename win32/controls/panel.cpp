#include "win32/controls/panel.h"

#include "win32/controls/class_names.h"

namespace win32 {

void Panel::Create(const ControlPlace& place)
{
    Window::Create(0, TARVELO_PANEL_CLASS, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, place.bounds,
                   place.parent, place.id);
}

LRESULT Panel::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_PAINT) {
        return Default(message, wParam, lParam);
    }
    const PaintDC paint(hwnd());
    const HDC dc = paint.get();
    RECT rect;
    GetClientRect(hwnd(), &rect);
    FillRect(dc, &rect, GetSysColorBrush(COLOR_BTNFACE));
    // Raised: light on the top and left edges, shadow on the bottom and right.
    const int w = rect.right;
    const int h = rect.bottom;
    const RECT light[2] = {{0, 0, w - bevel_, bevel_}, {0, 0, bevel_, h - bevel_}};
    const RECT shadow[2] = {{0, h - bevel_, w, h}, {w - bevel_, 0, w, h}};
    for (const RECT& r : light) {
        FillRect(dc, &r, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
    }
    for (const RECT& r : shadow) {
        FillRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
    }
    return 0;
}

}  // namespace win32
