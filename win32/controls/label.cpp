/*
 * Draws a caption of one or more lines in a window that is always measured to fit it. CaptionSize
 * does the measuring, before the window exists in Create and again in AutoSize when the text or
 * the font changes. Text changes arrive as WM_SETTEXT, whoever sends them, and a Batch puts off
 * their measuring and repainting until EndBatch. The window itself stores the caption, and Text
 * reads it back for sizing and painting.
 */
#include "win32/controls/label.h"

#include <algorithm>

#include "core/display_lines.h"
#include "win32/controls/class_names.h"
#include "win32/text.h"
#include "win32/unique.h"

namespace win32 {
namespace {

// One memory DC for measuring the text of every label: a window's DC costs a
// trip to the window system each time, and measuring needs no window. Kept
// for the program's life.
HDC MeasuringDC()
{
    static const HDC dc = CreateCompatibleDC(nullptr);
    return dc;
}

}  // namespace

void Label::Create(const ControlPlace& place, const char* caption)
{
    font_ = place.font;
    // Only the left and top of place.bounds count; right and bottom come from the caption.
    const SIZE size = CaptionSize(font_, caption);
    const RECT bounds{place.bounds.left, place.bounds.top, place.bounds.left + size.cx,
                      place.bounds.top + size.cy};
    Window::Create(0, TARVELO_LABEL_CLASS, caption, WS_CHILD | WS_VISIBLE, bounds, place.parent, place.id);
}

// UTF-8 on our side, the W functions at the window: a caption outside the
// ANSI code page (a Windows name, a user's folder) keeps every character.
void Label::Place(RECT bounds, UINT /*dpi*/)
{
    SetWindowPos(hwnd(), nullptr, bounds.left, bounds.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

std::string Label::Text() const { return WindowText(hwnd()); }

// SetWindowTextW sends WM_SETTEXT, so HandleMessage does the resizing.
void Label::SetText(const std::string& text) { SetWindowTextW(hwnd(), Widen(text).c_str()); }

SIZE Label::CaptionSize(HFONT font, const std::string& caption)
{
    const std::string text = caption.empty() ? std::string(1, ' ') : caption;  // an empty label keeps the size of one blank
    const HDC dc = MeasuringDC();
    SelectGuard selected(dc, font ? font : GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    const auto lines = SplitDisplayLines(text);
    int width = 0;
    for (const auto line : lines) {
        RECT rect{0, 0, 0, 0};
        const std::wstring wide = Widen(line);
        // DT_CALCRECT draws nothing and widens rect to the text. The prefix and tab flags must
        // match those in WM_PAINT, or the measured width would not fit what is drawn.
        DrawTextW(dc, wide.data(), static_cast<int>(wide.size()), &rect,
                  DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS | DT_LEFT);
        width = std::max(width, static_cast<int>(rect.right));
    }
    // The widest line by the sum of the heights: three lines of 13 pixels make 39.
    return {width, static_cast<int>(lines.size()) * metrics.tmHeight};
}

void Label::AutoSize()
{
    const SIZE size = CaptionSize(font_, Text());
    RECT now{};
    GetWindowRect(hwnd(), &now);
    if (now.right - now.left != size.cx || now.bottom - now.top != size.cy) {
        SetWindowPos(hwnd(), nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void Label::EndBatch()
{
    // A flag and not a count, so a label takes one Batch at a time. Without a text change in
    // between, nothing is measured or repainted.
    batched_ = false;
    if (changedInBatch_ && hwnd()) {
        changedInBatch_ = false;
        AutoSize();
        InvalidateRect(hwnd(), nullptr, TRUE);
    }
}

LRESULT Label::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SETTEXT: {
        // The new text must be stored first, because AutoSize reads it back from the window.
        const LRESULT result = Default(message, wParam, lParam);
        if (batched_) {
            changedInBatch_ = true;
            return result;
        }
        AutoSize();
        InvalidateRect(hwnd(), nullptr, TRUE);
        return result;
    }
    case WM_SETFONT:
        // Only the handle is kept, so the font must outlive its use here. A Batch does not put off
        // this resizing.
        font_ = reinterpret_cast<HFONT>(wParam);
        AutoSize();
        if (LOWORD(lParam)) {
            InvalidateRect(hwnd(), nullptr, TRUE);
        }
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(font_);
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_GETOBJECT:
        if (const LRESULT answer = AnswerScreenReader(hwnd(), wParam, lParam, accessible_)) {
            return answer;
        }
        return Default(message, wParam, lParam);
    case WM_ERASEBKGND:
        // Reports the background as erased; WM_PAINT fills the whole client area itself, which
        // avoids flicker.
        return 1;
    case WM_PAINT: {
        const PaintDC paint(hwnd());
        const HDC dc = paint.get();
        RECT client;
        GetClientRect(hwnd(), &client);
        FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
        SelectGuard font(dc, font_ ? font_ : GetStockObject(DEFAULT_GUI_FONT));
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc, &metrics);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        const std::string text = Text();
        int top = 0;
        for (const auto line : SplitDisplayLines(text)) {
            // Lines stack by font height: with 13 pixels their tops are 0, 13 and 26.
            RECT rect{0, top, client.right, top + metrics.tmHeight};
            const std::wstring wide = Widen(line);
            DrawTextW(dc, wide.data(), static_cast<int>(wide.size()), &rect,
                      DT_SINGLELINE | DT_EXPANDTABS | DT_LEFT | DT_NOCLIP);
            top += metrics.tmHeight;
        }
        return 0;
    }
    default:
        return Default(message, wParam, lParam);
    }
}

}  // namespace win32
