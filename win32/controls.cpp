/*
 * Creates and drives the small child controls of a window: some are window classes painted here,
 * others are system edits, combo boxes and check boxes shaped by styles and subclassing. Input
 * messages update a few state fields and invalidate, and WM_PAINT then draws from those fields. A
 * flat button's click leaves as WM_COMMAND to its parent, and a page passes such messages on to
 * its top-level window. A spin edit and its button work as a pair: the button is a child of the
 * edit and calls its owner to step the number, which lives in the edit's text.
 * RegisterControlClasses must run before the self-painted controls are created.
 */
#include "win32/controls.h"

#include <commctrl.h>
#include <uxtheme.h>
#include <vssym32.h>

#include <algorithm>
#include <charconv>
#include <limits>

#include "core/display_lines.h"
#include "win32/control_classes.h"
#include "win32/dpi.h"

namespace win32 {
namespace {

constexpr UINT_PTR RepeatTimer = 1;
// A held spin button steps at once, again after 400 ms, then every 100 ms: holding it for 600 ms
// gives steps at about 0, 400, 500 and 600 ms.
constexpr UINT FirstRepeatMs = 400;
constexpr UINT RepeatMs = 100;
constexpr int SpinButtonWidth = 15;  // at 96 DPI
constexpr int ComboVisibleRows = 8;

// The buffer has one byte more than the reported length, for the terminator GetWindowTextA writes.
// The string is then cut to the count really copied, so a failed call or an empty window gives an
// empty string.
std::string WindowText(HWND hwnd)
{
    std::string text(static_cast<std::size_t>(GetWindowTextLengthA(hwnd)) + 1, '\0');
    text.resize(static_cast<std::size_t>(GetWindowTextA(hwnd, text.data(), static_cast<int>(text.size()))));
    return text;
}

// For a child window the menu argument of CreateWindowExA carries the control's id, which later
// comes back in WM_COMMAND. The place holds edges, while the call wants a width and a height,
// hence the subtractions.
HWND CreateStandard(const char* className, const char* text, DWORD style, DWORD exStyle,
                    const ControlPlace& place)
{
    return CreateWindowExA(exStyle, className, text, style | WS_CHILD | WS_VISIBLE,
                           place.bounds.left, place.bounds.top,
                           place.bounds.right - place.bounds.left,
                           place.bounds.bottom - place.bounds.top, place.parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(place.id)),
                           GetModuleHandleA(nullptr), nullptr);
}

// Reports in the form system controls use: id and code in wParam, the control's handle in lParam.
// SendMessageA returns only after the parent has handled it, so callers must have their own state
// settled first.
void Notify(HWND control, WORD code)
{
    const int id = GetDlgCtrlID(control);
    SendMessageA(GetParent(control), WM_COMMAND, MAKEWPARAM(id, code),
                 reinterpret_cast<LPARAM>(control));
}

// One memory DC for measuring the text of every label: a window's DC costs a
// trip to the window system each time, and measuring needs no window. Kept
// for the program's life.
HDC MeasuringDC()
{
    static const HDC dc = CreateCompatibleDC(nullptr);
    return dc;
}

// The classic and the themed look of a flat button's frame.
void DrawButtonFrame(HWND hwnd, HDC dc, RECT rect, bool hot, bool pushedIn)
{
    // A flat button at rest has no frame at all; the background filled by the caller is its whole
    // look.
    if (!hot && !pushedIn) {
        return;
    }
    // The theme is null when theming is off and also when it cannot be opened; both cases fall
    // through to the classic edge below.
    if (HTHEME theme = IsThemeActive() ? OpenThemeData(hwnd, L"TOOLBAR") : nullptr) {
        DrawThemeBackground(theme, dc, TP_BUTTON, pushedIn ? TS_PRESSED : TS_HOT, &rect, nullptr);
        CloseThemeData(theme);
        return;
    }
    DrawEdge(dc, &rect, pushedIn ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
}

}  // namespace

void RegisterControlClasses()
{
    // A class background may be a system colour index plus one in place of a brush handle; the
    // plus one keeps colour 0 apart from a null brush. The classes registered with nullptr get no
    // background from the system, so their controls must cover the whole client area when they
    // paint.
    const auto face = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    Window::RegisterClass(TARVELO_LABEL_CLASS, nullptr);
    Window::RegisterClass(TARVELO_SPEEDBUTTON_CLASS, nullptr);
    Window::RegisterClass(TARVELO_SPINBUTTON_CLASS, nullptr);
    Window::RegisterClass(TARVELO_PANEL_CLASS, face);
    Window::RegisterClass(TARVELO_IMAGE_CLASS, nullptr);
    Window::RegisterClass(TARVELO_PAGE_CLASS, face);
}

// ---- Label ----

void Label::Create(const ControlPlace& place, const char* caption)
{
    Window::Create(0, TARVELO_LABEL_CLASS, caption, WS_CHILD | WS_VISIBLE, place.bounds,
                   place.parent, place.id);
}

std::string Label::Text() const { return WindowText(hwnd()); }

void Label::SetText(const std::string& text) { SetWindowTextA(hwnd(), text.c_str()); }

// Fits the window to its text: as wide as the widest line, as high as the number of lines times
// the font's height. Two lines in a font 13 pixels high give a height of 26. The top left corner
// stays where it is.
void Label::AutoSize()
{
    const std::string caption = Text();
    const std::string text = caption.empty() ? std::string(1, ' ') : caption;  // an empty label keeps the size of one blank
    const HDC dc = MeasuringDC();
    // Measuring must use the font that WM_PAINT selects, with the same fallback, or the text would
    // not fit the computed size.
    SelectGuard font(dc, font_ ? font_ : GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    const auto lines = SplitDisplayLines(text);
    int width = 0;
    for (const auto line : lines) {
        RECT rect{0, 0, 0, 0};
        // DT_CALCRECT draws nothing and only grows the rectangle to the text. Tabs are expanded
        // here as in WM_PAINT, so both agree on the width.
        DrawTextA(dc, line.data(), static_cast<int>(line.size()), &rect,
                  DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS | DT_LEFT);
        width = std::max(width, static_cast<int>(rect.right));
    }
    const int height = static_cast<int>(lines.size()) * metrics.tmHeight;
    RECT now{};
    GetWindowRect(hwnd(), &now);
    // An unchanged size is left alone, which spares the window a needless round of size messages.
    if (now.right - now.left != width || now.bottom - now.top != height) {
        SetWindowPos(hwnd(), nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

LRESULT Label::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SETTEXT: {
        // The default handling stores the new text, and it has to come first because AutoSize
        // reads the text back from the window. SetText arrives here too, so each change of text
        // also refits the label.
        const LRESULT result = Default(message, wParam, lParam);
        AutoSize();
        InvalidateRect(hwnd(), nullptr, TRUE);
        return result;
    }
    case WM_SETFONT:
        font_ = reinterpret_cast<HFONT>(wParam);
        AutoSize();
        // The low word of lParam is the sender's wish for an immediate redraw.
        if (LOWORD(lParam)) {
            InvalidateRect(hwnd(), nullptr, TRUE);
        }
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(font_);
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_ERASEBKGND:
        // Claims the background as erased: WM_PAINT fills it together with the text, which avoids
        // a flash between the two.
        return 1;
    case WM_PAINT: {
        const PaintDC paint(hwnd());
        const HDC dc = paint.get();
        RECT client;
        GetClientRect(hwnd(), &client);
        FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
        SelectGuard font(dc, font_ ? font_ : GetStockObject(DEFAULT_GUI_FONT));
        TEXTMETRICA metrics{};
        GetTextMetricsA(dc, &metrics);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        const std::string text = Text();
        int top = 0;
        for (const auto line : SplitDisplayLines(text)) {
            RECT rect{0, top, client.right, top + metrics.tmHeight};
            // DT_NOCLIP lets a line run past its rectangle; the paint DC still limits the drawing
            // to the window.
            DrawTextA(dc, line.data(), static_cast<int>(line.size()), &rect,
                      DT_SINGLELINE | DT_EXPANDTABS | DT_LEFT | DT_NOCLIP);
            top += metrics.tmHeight;
        }
        return 0;
    }
    default:
        return Default(message, wParam, lParam);
    }
}

// ---- SpeedButton ----

void SpeedButton::Create(const ControlPlace& place, const char* caption)
{
    Window::Create(0, TARVELO_SPEEDBUTTON_CLASS, caption, WS_CHILD | WS_VISIBLE, place.bounds,
                   place.parent, place.id);
}

bool SpeedButton::PointerInside(LPARAM lParam) const
{
    RECT client;
    GetClientRect(hwnd(), &client);
    // Coordinates are signed 16-bit values and turn negative when the captured pointer is left of
    // or above the button: x = -3 arrives as 65533, and the cast to short restores it. Without the
    // cast the point would seem far to the right.
    const POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    return PtInRect(&client, point) != FALSE;
}

// Repaints only on a real change, since WM_MOUSEMOVE calls this for every move.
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
    // Shifted after the frame is drawn, so the caption alone moves by one pixel and looks pressed.
    if (pushedIn_) {
        OffsetRect(&rect, 1, 1);
    }
    SelectGuard font(dc, font_ ? font_ : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    const std::string caption = WindowText(hwnd());
    DrawTextA(dc, caption.c_str(), static_cast<int>(caption.size()), &rect,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

// Two flags describe a press: pressed_ holds from button down until release or loss of capture,
// while pushedIn_ follows whether the pointer is over the button at the moment. Dragging off thus
// raises the button without ending the press, and dragging back pushes it in again.
LRESULT SpeedButton::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SETFONT:
        font_ = reinterpret_cast<HFONT>(wParam);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(font_);
    case WM_MOUSEMOVE: {
        // A request for WM_MOUSELEAVE is used up once that message arrives, so it is made anew
        // each time the pointer comes in.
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
        return 0;
    }
    case WM_MOUSELEAVE:
        // During a press the button has the capture, and WM_MOUSEMOVE keeps the hot state up to
        // date by itself.
        if (!pressed_) {
            SetHot(false);
        }
        return 0;
    case WM_LBUTTONDOWN:
    // The second press of a quick pair can arrive as a double click; treated as an ordinary press,
    // it counts as a click of its own.
    case WM_LBUTTONDBLCLK:
        SetCapture(hwnd());
        pressed_ = pushedIn_ = true;
        InvalidateRect(hwnd(), nullptr, FALSE);
        return 0;
    case WM_LBUTTONUP: {
        // Decided before the flags are cleared. They in turn are cleared before ReleaseCapture,
        // which sends WM_CAPTURECHANGED straight back here; that case then finds no press to
        // cancel.
        const bool click = pressed_ && PointerInside(lParam);
        pressed_ = pushedIn_ = false;
        if (GetCapture() == hwnd()) {
            ReleaseCapture();
        }
        SetHot(PointerInside(lParam));
        InvalidateRect(hwnd(), nullptr, FALSE);
        // Comes last, because the parent's handler runs inside this call and may do anything, such
        // as opening a dialog; the button is already back at rest by then.
        if (click) {
            Notify(hwnd(), BN_CLICKED);
        }
        return 0;
    }
    case WM_CAPTURECHANGED:
        // Something else took the capture in the middle of a press: the press is dropped without a
        // click.
        if (pressed_) {
            pressed_ = pushedIn_ = false;
            InvalidateRect(hwnd(), nullptr, FALSE);
        }
        return 0;
    case BM_CLICK:
        Notify(hwnd(), BN_CLICKED);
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

// ---- SpinButton ----

void SpinButton::Create(SpinEdit& owner, HWND edit, RECT bounds)
{
    // Keeps a plain pointer to the owner, which must therefore outlive the button's messages. The
    // button is made a child of the edit, so it moves along with it.
    owner_ = &owner;
    Window::Create(0, TARVELO_SPINBUTTON_CLASS, "", WS_CHILD | WS_VISIBLE, bounds, edit,
                   SpinButtonId);
}

// Returns +1 for the upper half and -1 for the lower, the very deltas that Step takes. With a
// height of 15 the middle is 7: rows 0 to 6 step up, 7 to 14 step down. Positions outside the
// button are not noticed here, so WM_MOUSEMOVE tests for them first.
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
    HTHEME theme = IsThemeActive() ? OpenThemeData(hwnd(), L"SPIN") : nullptr;
    for (int i = 0; i < 2; ++i) {
        const int half = i == 0 ? +1 : -1;
        // The pressed half looks pushed only while the pointer is on it, which is also the
        // condition for repeating.
        const bool pushed = pressedHalf_ == half && pointerOnPressed_;
        RECT rect = halves[i];
        if (theme) {
            const int state = pushed ? UPS_PRESSED : (hotHalf_ == half ? UPS_HOT : UPS_NORMAL);
            DrawThemeBackground(theme, dc, half > 0 ? SPNP_UP : SPNP_DOWN, state, &rect, nullptr);
        } else {
            DrawFrameControl(dc, &rect, DFC_SCROLL,
                             (half > 0 ? DFCS_SCROLLUP : DFCS_SCROLLDOWN) | (pushed ? DFCS_PUSHED : 0));
        }
    }
    if (theme) {
        CloseThemeData(theme);
    }
}

LRESULT SpinButton::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // The pressed half is remembered until release, so sliding to the other half pauses the
        // repeat and never reverses its direction.
        pressedHalf_ = HalfAt(static_cast<short>(HIWORD(lParam)));
        pointerOnPressed_ = true;
        SetCapture(hwnd());
        // The focus goes to the parent, which is the edit: the arrow keys work right after a
        // click, and the selection made by Step shows.
        SetFocus(GetParent(hwnd()));
        owner_->Step(pressedHalf_);
        SetTimer(hwnd(), RepeatTimer, FirstRepeatMs, nullptr);
        InvalidateRect(hwnd(), nullptr, FALSE);
        return 0;
    case WM_MOUSEMOVE: {
        const POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        RECT client;
        GetClientRect(hwnd(), &client);
        const bool inside = PtInRect(&client, point) != FALSE;
        // 0 stands for no half, so a pointer outside matches neither the hot nor the pressed half.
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
        return 0;
    }
    case WM_MOUSELEAVE:
        hotHalf_ = 0;
        InvalidateRect(hwnd(), nullptr, FALSE);
        return 0;
    case WM_TIMER:
        if (wParam == RepeatTimer) {
            // Setting a timer with the same id replaces it, which turns the long first delay into
            // the short one. The timer keeps running while the pointer is off the pressed half, so
            // stepping resumes when it returns.
            SetTimer(hwnd(), RepeatTimer, RepeatMs, nullptr);
            if (pressedHalf_ != 0 && pointerOnPressed_) {
                owner_->Step(pressedHalf_);
            }
        }
        return 0;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
        KillTimer(hwnd(), RepeatTimer);
        // ReleaseCapture below brings WM_CAPTURECHANGED in here a second time; with pressedHalf_
        // already 0 that pass changes nothing more.
        if (pressedHalf_ != 0) {
            pressedHalf_ = 0;
            pointerOnPressed_ = false;
            InvalidateRect(hwnd(), nullptr, FALSE);
        }
        if (message == WM_LBUTTONUP && GetCapture() == hwnd()) {
            ReleaseCapture();
        }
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
    // WS_CLIPCHILDREN keeps the edit from painting over the spin button inside it.
    edit_ = CreateStandard(WC_EDITA, "", WS_TABSTOP | WS_CLIPCHILDREN | ES_AUTOHSCROLL,
                           WS_EX_CLIENTEDGE, place);
    if (maxLength > 0) {
        SendMessageA(edit_, EM_LIMITTEXT, static_cast<WPARAM>(maxLength), 0);
    }
    // The subclass holds the address of this object, so the object must not move or go away while
    // the edit exists. The id 1 has to match the one given at removal.
    SetWindowSubclass(edit_, &SpinEdit::EditProc, 1, reinterpret_cast<DWORD_PTR>(this));
    // Created without a size; PlaceButton gives it one at the next layout, resize or font change.
    button_.Create(*this, edit_, RECT{0, 0, 0, 0});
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
    const int height = (window.bottom - window.top) - Scale(5, dpi);
    SetWindowPos(button_.hwnd(), nullptr, client.right - width - Scale(1, dpi), 0, width,
                 std::max(height, 1), SWP_NOZORDER | SWP_NOACTIVATE);
    // The right margin keeps the number from running under the button. At 96 DPI the button is 15
    // wide and the margin 17; the right margin travels in the high word.
    SendMessageA(edit_, EM_SETMARGINS, EC_RIGHTMARGIN, MAKELPARAM(0, width + Scale(2, dpi)));
}

void SpinEdit::Layout(RECT bounds, UINT dpi)
{
    SetWindowPos(edit_, nullptr, bounds.left, bounds.top, bounds.right - bounds.left,
                 bounds.bottom - bounds.top, SWP_NOZORDER | SWP_NOACTIVATE);
    // Resizing the edit already places the button through WM_SIZE, but an unchanged size sends no
    // such message, and the DPI may still be new.
    PlaceButton(dpi);
}

std::int32_t SpinEdit::Value() const
{
    // A text that is not an integer reads as the lower bound.
    const std::string text = WindowText(edit_);
    std::int32_t value = 0;
    // The whole text must be one number that fits 32 bits: "12x" stops early, and "+5" or " 5"
    // fail at once, since from_chars takes neither a plus sign nor blanks. The result is not
    // clamped to the bounds.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || text.empty()) {
        return min_;
    }
    return value;
}

// Equal bounds mean no range at all, so a minimum and maximum of 0 admit any 32-bit number. The
// 64-bit parameter lets Step go past the end without overflow: 2147483647 + 1 is clamped to the
// maximum if there is a range, and otherwise dropped, leaving the text as it was.
void SpinEdit::SetValue(std::int64_t value)
{
    if (min_ != max_) {
        value = std::clamp<std::int64_t>(value, min_, max_);
    }
    if (value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max()) {
        return;
    }
    SetWindowTextA(edit_, std::to_string(value).c_str());
}

// Starts from what the edit shows, so a text that is no number counts as the lower bound: with a
// minimum of 1, stepping up gives 2. The new number is left selected.
void SpinEdit::Step(int delta)
{
    SetValue(static_cast<std::int64_t>(Value()) + delta);
    SendMessageA(edit_, EM_SETSEL, 0, -1);
}

// Makes the edit read-only to the user while its number can still be stepped. SetValue writes
// through WM_SETTEXT, which is not held back here.
LRESULT CALLBACK SpinEdit::EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                    UINT_PTR, DWORD_PTR data)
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
            // Returning without the default handling keeps the arrow key from also moving the
            // caret and undoing the selection.
            self->Step(wParam == VK_UP ? 1 : -1);
            return 0;
        }
        // These keys edit the text without a WM_CHAR, so they are stopped here. Shift+Insert
        // pastes; a negative key state means the key is down.
        if (wParam == VK_DELETE || (wParam == VK_INSERT && GetKeyState(VK_SHIFT) < 0)) {
            MessageBeep(0);
            return 0;
        }
        break;
    // The same edits can also arrive as messages, for instance from the edit's own context menu.
    case WM_CUT:
    case WM_PASTE:
    case WM_CLEAR:
    case WM_UNDO:
    case EM_UNDO:
        MessageBeep(0);
        return 0;
    case WM_SIZE:
    case WM_SETFONT: {
        // The edit takes its new size or font first, because PlaceButton measures the result and
        // sets the margin again. The button may not exist yet when an early message comes.
        const LRESULT result = DefSubclassProc(hwnd, message, wParam, lParam);
        if (self->button_.hwnd()) {
            self->PlaceButton(GetWindowDpi(hwnd));
        }
        return result;
    }
    case WM_NCDESTROY:
        RemoveWindowSubclass(hwnd, &SpinEdit::EditProc, 1);
        break;
    default:
        break;
    }
    return DefSubclassProc(hwnd, message, wParam, lParam);
}

// ---- ComboBox ----

namespace {

// Completes what was typed to the first item that starts with it.
LRESULT CALLBACK ComboEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                               DWORD_PTR data)
{
    if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(edit, &ComboEditProc, 1);
    }
    // The edit handles the character first, so that the text read below already contains it.
    // Characters below 0x20 are left out of completion: after a Backspace it would put back what
    // was just deleted.
    const LRESULT result = DefSubclassProc(edit, message, wParam, lParam);
    if (message != WM_CHAR || wParam < 0x20) {
        return result;
    }
    const HWND combo = reinterpret_cast<HWND>(data);
    const std::string typed = WindowText(edit);
    DWORD start = 0;
    DWORD end = 0;
    SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    // Completes only with the caret at the end of the text; a character typed in the middle is
    // left as it is.
    if (typed.empty() || end != typed.size()) {
        return result;
    }
    // Searches from the first item, and ignores case. Typing "Ar" with an item "Arial" puts
    // "Arial" in the edit and selects "ial", so the next character typed replaces the proposed
    // rest.
    const auto found = SendMessageA(combo, CB_FINDSTRING, static_cast<WPARAM>(-1),
                                    reinterpret_cast<LPARAM>(typed.c_str()));
    if (found != CB_ERR) {
        SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(found), 0);
        SendMessageA(edit, EM_SETSEL, typed.size(), -1);
    }
    return result;
}

}  // namespace

HWND CreateComboBox(const ControlPlace& place, const char* const* items, int count, int selected,
                    UINT dpi)
{
    ControlPlace dropped = place;
    // The height given at creation is the dropped-down list's: eight rows.
    dropped.bounds.bottom = place.bounds.top + Scale(21 + ComboVisibleRows * 13 + 2, dpi);
    HWND combo = CreateStandard(WC_COMBOBOXA, "", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL,
                                0, dropped);
    // The list is not sorted, so items keep the order of the array and selected is an index into
    // it.
    for (int i = 0; i < count; ++i) {
        SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(items[i]));
    }
    SendMessageA(combo, CB_SETMINVISIBLE, ComboVisibleRows, 0);
    SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
    COMBOBOXINFO info{};
    info.cbSize = sizeof(info);
    // The typing happens in an edit inside the combo box, so that window is subclassed and given
    // the combo's handle as its data.
    if (GetComboBoxInfo(combo, &info) && info.hwndItem) {
        SetWindowSubclass(info.hwndItem, &ComboEditProc, 1, reinterpret_cast<DWORD_PTR>(combo));
    }
    return combo;
}

// Gives the text of the chosen list item, not of the edit: with no item selected the result is
// empty, whatever has been typed.
std::string SelectedItemText(HWND combo)
{
    const auto index = SendMessageA(combo, CB_GETCURSEL, 0, 0);
    if (index == CB_ERR) {
        return {};
    }
    const auto length = SendMessageA(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length == CB_ERR) {
        return {};
    }
    // Room for the terminator that CB_GETLBTEXT writes, cut off again afterwards.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

HWND CreateCheckBox(const ControlPlace& place)
{
    // An automatic check box flips its own mark on a click, so the parent need not do it.
    return CreateStandard(WC_BUTTONA, "", WS_TABSTOP | BS_AUTOCHECKBOX, 0, place);
}

// ---- Panel ----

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
    // The shadow owns the corners where the two colours meet. For a panel of 100 by 40 with a
    // bevel of 2, the light covers columns 0 to 97 on top and rows 0 to 37 on the left, while the
    // shadow runs the full length of the bottom and right edges.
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

// ---- Picture ----

void Picture::Create(const ControlPlace& place)
{
    Window::Create(0, TARVELO_IMAGE_CLASS, "", WS_CHILD | WS_VISIBLE, place.bounds, place.parent,
                   place.id);
}

// Takes over the bitmap. The size must be the bitmap's own, as painting copies that many pixels
// without scaling.
void Picture::SetBitmap(UniqueBitmap bitmap, SIZE size)
{
    bitmap_ = std::move(bitmap);
    size_ = size;
    InvalidateRect(hwnd(), nullptr, FALSE);
}

LRESULT Picture::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ERASEBKGND) {
        return 1;
    }
    if (message != WM_PAINT) {
        return Default(message, wParam, lParam);
    }
    const PaintDC paint(hwnd());
    const HDC dc = paint.get();
    RECT client;
    GetClientRect(hwnd(), &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    // A negative row means no bevel. The bitmap is drawn afterwards and covers the bevel where
    // they overlap.
    if (bevelRow_ >= 0) {
        const RECT bevel{0, bevelRow_, client.right, bevelRow_ + bevelHeight_};
        FillRect(dc, &bevel, GetSysColorBrush(COLOR_BTNSHADOW));
    }
    if (bitmap_) {
        HDC memory = CreateCompatibleDC(dc);
        {
            SelectGuard select(memory, bitmap_.get());
            BitBlt(dc, 0, 0, size_.cx, size_.cy, memory, 0, 0, SRCCOPY);
        }
        DeleteDC(memory);
    }
    return 0;
}

// ---- Page ----

void Page::Create(const ControlPlace& place)
{
    // Created hidden, without WS_VISIBLE, so a page appears only once it is shown.
    // WS_EX_CONTROLPARENT lets Tab move into the controls on the page.
    Window::Create(WS_EX_CONTROLPARENT, TARVELO_PAGE_CLASS, "", WS_CHILD | WS_CLIPSIBLINGS,
                   place.bounds, place.parent, place.id);
}

LRESULT Page::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
        // Controls report to their parent, the page, but the handlers are expected in the
        // top-level window. The message goes there unchanged and its result comes back, which some
        // WM_NOTIFY senders act on.
        return SendMessageA(GetAncestor(hwnd(), GA_ROOT), message, wParam, lParam);
    default:
        return Default(message, wParam, lParam);
    }
}

}  // namespace win32
