#include "win32/controls/spin_edit.h"

#include <windowsx.h>
#include <commctrl.h>
#include <uxtheme.h>
#include <vssym32.h>

#include <algorithm>
#include <charconv>
#include <limits>
#include <string>

#include "win32/controls/class_names.h"
#include "win32/dpi.h"
#include "win32/error_report.h"
#include "win32/unique.h"

namespace win32 {
namespace {

constexpr UINT_PTR RepeatTimer = 1;
constexpr UINT FirstRepeatMs = 400;
constexpr UINT RepeatMs = 100;
// The arrows' column inside the field, at 96 DPI: wide enough for both
// arrows to read at a glance, narrow enough to leave the 145-pixel field
// most of its width for the number.
constexpr int SpinButtonWidth = 15;
// At 96 DPI, between the arrows and the field: the frame (a client edge)
// takes 2 pixels above and below, and the arrows end 1 pixel above the
// lower one, 5 pixels in all; they stand 1 pixel clear of the frame's right
// side, and the text stops a pixel short of them.
constexpr int ArrowsBelowFrame = 5;
constexpr int ArrowsRightGap = 1;
constexpr int TextBeforeArrows = 2;  // the right margin beyond the arrows' width

}  // namespace

void SpinButton::Create(SpinEdit& owner, HWND edit, RECT bounds)
{
    owner_ = &owner;
    Window::Create(0, TARVELO_SPINBUTTON_CLASS, "", WS_CHILD | WS_VISIBLE, bounds, edit,
                   SpinButtonId);
}

int SpinButton::HalfAt(int y) const
{
    RECT client;
    GetClientRect(hwnd(), &client);
    return y < client.bottom / 2 ? +1 : -1;
}

void SpinButton::Paint(HDC dc)
{
    RECT client;
    GetClientRect(hwnd(), &client);
    const int middle = client.bottom / 2;
    const RECT halves[2] = {{0, 0, client.right, middle}, {0, middle, client.right, client.bottom}};
    const UniqueTheme theme(IsThemeActive() ? OpenThemeData(hwnd(), L"SPIN") : nullptr);
    for (int i = 0; i < 2; ++i) {
        const int half = i == 0 ? +1 : -1;
        const bool pushed = pressedHalf_ == half && pointerOnPressed_;
        RECT rect = halves[i];
        if (theme) {
            const int state = pushed ? UPS_PRESSED : (hotHalf_ == half ? UPS_HOT : UPS_NORMAL);
            DrawThemeBackground(theme.get(), dc, half > 0 ? SPNP_UP : SPNP_DOWN, state, &rect, nullptr);
        } else {
            DrawFrameControl(dc, &rect, DFC_SCROLL,
                             (half > 0 ? DFCS_SCROLLUP : DFCS_SCROLLDOWN) | (pushed ? DFCS_PUSHED : 0));
        }
    }
}

// One step at once, then the repeat after a pause; the field takes the
// focus, as a click on its arrows gives it.
void SpinButton::Pressed(int y)
{
    pressedHalf_ = HalfAt(y);
    pointerOnPressed_ = true;
    SetCapture(hwnd());
    SetFocus(GetParent(hwnd()));
    owner_->Step(pressedHalf_);
    SetTimer(hwnd(), RepeatTimer, FirstRepeatMs, nullptr);
    InvalidateRect(hwnd(), nullptr, FALSE);
}

// The half under the pointer is drawn hot; the held one pushed only while
// the pointer is on it, and it repeats only then.
void SpinButton::PointerMoved(LPARAM lParam)
{
    const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    RECT client;
    GetClientRect(hwnd(), &client);
    const bool inside = PtInRect(&client, point) != FALSE;
    const int half = inside ? HalfAt(point.y) : 0;
    const bool onPressed = pressedHalf_ != 0 && half == pressedHalf_;
    if (half != hotHalf_ || onPressed != pointerOnPressed_) {
        hotHalf_ = half;
        pointerOnPressed_ = onPressed;
        InvalidateRect(hwnd(), nullptr, FALSE);
    }
    if (inside) {
        TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, hwnd(), 0};
        TrackMouseEvent(&track);
    }
}

void SpinButton::Repeat()
{
    SetTimer(hwnd(), RepeatTimer, RepeatMs, nullptr);
    if (pressedHalf_ != 0 && pointerOnPressed_) {
        owner_->Step(pressedHalf_);
    }
}

// The button went up or the capture went elsewhere: no more steps.
void SpinButton::Released(bool buttonUp)
{
    KillTimer(hwnd(), RepeatTimer);
    if (pressedHalf_ != 0) {
        pressedHalf_ = 0;
        pointerOnPressed_ = false;
        InvalidateRect(hwnd(), nullptr, FALSE);
    }
    if (buttonUp && GetCapture() == hwnd()) {
        ReleaseCapture();
    }
}

LRESULT SpinButton::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_LBUTTONDOWN:
        Pressed(GET_Y_LPARAM(lParam));
        return 0;
    case WM_MOUSEMOVE:
        PointerMoved(lParam);
        return 0;
    case WM_MOUSELEAVE:
        hotHalf_ = 0;
        InvalidateRect(hwnd(), nullptr, FALSE);
        return 0;
    case WM_TIMER:
        if (wParam == RepeatTimer) {
            Repeat();
        }
        return 0;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
        Released(message == WM_LBUTTONUP);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        Paint(PaintDC(hwnd()).get());
        return 0;
    default:
        return Default(message, wParam, lParam);
    }
}

// ---- SpinEdit ----

void SpinEdit::Create(const ControlPlace& place, std::int32_t value, std::int32_t minValue,
                      std::int32_t maxValue, int maxLength)
{
    min_ = minValue;
    max_ = maxValue;
    edit_ = CreateStandardControl(WC_EDITW, WS_TABSTOP | WS_CLIPCHILDREN | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, place);
    if (maxLength > 0) {
        SendMessageW(edit_, EM_LIMITTEXT, static_cast<WPARAM>(maxLength), 0);
    }
    SetWindowSubclass(edit_, &SpinEdit::EditProc, 1, reinterpret_cast<DWORD_PTR>(this));
    button_.Create(*this, edit_, RECT{0, 0, 0, 0});
    // The font came before the arrows did: place them now.
    PlaceButton(GetWindowDpi(edit_));
    SetValue(value);
}

void SpinEdit::PlaceButton(UINT dpi)
{
    // Inside the edit's right edge, as tall as the text area.
    RECT client;
    GetClientRect(edit_, &client);
    const int width = Scale(SpinButtonWidth, dpi);
    RECT window;
    GetWindowRect(edit_, &window);
    const int height = (window.bottom - window.top) - Scale(ArrowsBelowFrame, dpi);
    SetWindowPos(button_.hwnd(), nullptr, client.right - width - Scale(ArrowsRightGap, dpi), 0, width,
                 std::max(height, 1), SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageW(edit_, EM_SETMARGINS, EC_RIGHTMARGIN, MAKELPARAM(0, width + Scale(TextBeforeArrows, dpi)));
}

void SpinEdit::Place(RECT bounds, UINT dpi)
{
    SetWindowPos(edit_, nullptr, bounds.left, bounds.top, bounds.right - bounds.left,
                 bounds.bottom - bounds.top, SWP_NOZORDER | SWP_NOACTIVATE);
    PlaceButton(dpi);
}

std::int32_t SpinEdit::Value() const
{
    // A text that is not an integer reads as the lower bound.
    const std::string text = WindowText(edit_);
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || text.empty()) {
        return min_;
    }
    return value;
}

void SpinEdit::SetValue(std::int64_t value)
{
    if (min_ != max_) {
        value = std::clamp<std::int64_t>(value, min_, max_);
    }
    if (value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max()) {
        return;
    }
    // to_chars, not to_wstring: the wide one formats through the C library's
    // printf, which brought some 25 KB of float formatting into the exe.
    char digits[24];
    const char* const begin = digits;
    const char* const end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    SetWindowTextW(edit_, std::wstring(begin, end).c_str());
}

void SpinEdit::Step(int delta)
{
    SetValue(static_cast<std::int64_t>(Value()) + delta);
    SendMessageW(edit_, EM_SETSEL, 0, -1);
}

LRESULT CALLBACK SpinEdit::EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                    UINT_PTR, DWORD_PTR data)
{
    return CallbackBoundary(hwnd, LRESULT{0}, [&] { return EditMessage(hwnd, message, wParam, lParam, data); });
}

LRESULT SpinEdit::EditMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, DWORD_PTR data)
{
    auto* self = reinterpret_cast<SpinEdit*>(data);
    switch (message) {
    case WM_CHAR:
        // Control characters (copy, select all...) still work; anything that
        // would change the text is refused.
        if (wParam >= 0x20 || wParam == VK_BACK || wParam == 0x16 /*^V*/ ||
            wParam == 0x18 /*^X*/ || wParam == 0x1A /*^Z*/) {
            MessageBeep(0);
            return 0;
        }
        break;
    case WM_KEYDOWN:
        if (wParam == VK_UP || wParam == VK_DOWN) {
            self->Step(wParam == VK_UP ? 1 : -1);
            return 0;
        }
        if (wParam == VK_DELETE || (wParam == VK_INSERT && GetKeyState(VK_SHIFT) < 0)) {
            MessageBeep(0);
            return 0;
        }
        break;
    case WM_CUT:
    case WM_PASTE:
    case WM_CLEAR:
    case WM_UNDO:
    case EM_UNDO:
        MessageBeep(0);
        return 0;
    case WM_SIZE:
    case WM_SETFONT: {
        const LRESULT result = DefSubclassProc(hwnd, message, wParam, lParam);
        if (self->button_.hwnd()) {
            self->PlaceButton(GetWindowDpi(hwnd));
        }
        return result;
    }
    case WM_NCPAINT: {
        // A themed frame can be drawn over the whole window, arrows included
        // (Wine does so whenever the focus comes or goes): draw them again.
        const LRESULT result = DefSubclassProc(hwnd, message, wParam, lParam);
        if (self->button_.hwnd()) {
            InvalidateRect(self->button_.hwnd(), nullptr, FALSE);
        }
        return result;
    }
    case WM_GETOBJECT:
        if (const LRESULT answer = AnswerScreenReader(hwnd, wParam, lParam, self->accessible_)) {
            return answer;
        }
        break;
    case WM_NCDESTROY:
        RemoveWindowSubclass(hwnd, &SpinEdit::EditProc, 1);
        break;
    default:
        break;
    }
    return DefSubclassProc(hwnd, message, wParam, lParam);
}

}  // namespace win32
