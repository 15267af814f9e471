#include "win32/controls/speed_button.h"

#include <windowsx.h>
#include <uxtheme.h>
#include <vssym32.h>

#include "win32/controls/class_names.h"
#include "win32/text.h"
#include "win32/unique.h"

namespace win32 {
namespace {

// The classic and the themed look of a flat button's frame.
void DrawButtonFrame(HWND hwnd, HDC dc, RECT rect, bool hot, bool pushedIn)
{
    if (!hot && !pushedIn) {
        return;
    }
    if (const UniqueTheme theme(IsThemeActive() ? OpenThemeData(hwnd, L"TOOLBAR") : nullptr); theme) {
        DrawThemeBackground(theme.get(), dc, TP_BUTTON, pushedIn ? TS_PRESSED : TS_HOT, &rect, nullptr);
        return;
    }
    DrawEdge(dc, &rect, pushedIn ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
}

}  // namespace

void SpeedButton::Create(const ControlPlace& place, const char* caption)
{
    if (Window::Create(0, TARVELO_SPEEDBUTTON_CLASS, caption, WS_CHILD | WS_VISIBLE, place.bounds,
                       place.parent, place.id) && place.font) {
        SendMessageW(hwnd(), WM_SETFONT, reinterpret_cast<WPARAM>(place.font), FALSE);
    }
}

bool SpeedButton::PointerInside(LPARAM lParam) const
{
    RECT client;
    GetClientRect(hwnd(), &client);
    const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    return PtInRect(&client, point) != FALSE;
}

void SpeedButton::SetHot(bool hot)
{
    if (hot_ != hot) {
        hot_ = hot;
        InvalidateRect(hwnd(), nullptr, FALSE);
    }
}

void SpeedButton::Paint(HDC dc)
{
    RECT rect;
    GetClientRect(hwnd(), &rect);
    FillRect(dc, &rect, GetSysColorBrush(COLOR_BTNFACE));
    DrawButtonFrame(hwnd(), dc, rect, hot_, pushedIn_);
    if (pushedIn_) {
        OffsetRect(&rect, 1, 1);
    }
    SelectGuard font(dc, font_ ? font_ : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    const std::wstring caption = Widen(WindowText(hwnd()));
    DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &rect,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void SpeedButton::PointerMoved(LPARAM lParam)
{
    if (!hot_) {
        TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, hwnd(), 0};
        TrackMouseEvent(&track);
    }
    const bool inside = PointerInside(lParam);
    SetHot(inside);
    if (pressed_ && pushedIn_ != inside) {
        pushedIn_ = inside;
        InvalidateRect(hwnd(), nullptr, FALSE);
    }
}

void SpeedButton::Pressed()
{
    SetCapture(hwnd());
    pressed_ = pushedIn_ = true;
    InvalidateRect(hwnd(), nullptr, FALSE);
}

// A click is a press and a release both inside the button.
void SpeedButton::Released(LPARAM lParam)
{
    const bool click = pressed_ && PointerInside(lParam);
    pressed_ = pushedIn_ = false;
    if (GetCapture() == hwnd()) {
        ReleaseCapture();
    }
    SetHot(PointerInside(lParam));
    InvalidateRect(hwnd(), nullptr, FALSE);
    if (click) {
        SendCommandToParent(hwnd(), BN_CLICKED);
    }
}

LRESULT SpeedButton::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SETFONT:
        font_ = reinterpret_cast<HFONT>(wParam);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(font_);
    case WM_MOUSEMOVE:
        PointerMoved(lParam);
        return 0;
    case WM_MOUSELEAVE:
        if (!pressed_) {
            SetHot(false);
        }
        return 0;
    case WM_LBUTTONDOWN:
        Pressed();
        return 0;
    case WM_LBUTTONUP:
        Released(lParam);
        return 0;
    case WM_CAPTURECHANGED:
        if (pressed_) {
            pressed_ = pushedIn_ = false;
            InvalidateRect(hwnd(), nullptr, FALSE);
        }
        return 0;
    case BM_CLICK:
        SendCommandToParent(hwnd(), BN_CLICKED);
        return 0;
    case WM_GETOBJECT:
        if (const LRESULT answer = AnswerScreenReader(hwnd(), wParam, lParam, accessible_)) {
            return answer;
        }
        return Default(message, wParam, lParam);
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        Paint(PaintDC(hwnd()).get());
        return 0;
    default:
        return Default(message, wParam, lParam);
    }
}

}  // namespace win32
