#include "win32/controls/combo_box.h"

#include <commctrl.h>

#include "win32/dpi.h"
#include "win32/error_report.h"
#include "win32/text.h"

namespace win32 {

LRESULT CALLBACK ComboBox::EditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                   DWORD_PTR self)
{
    return CallbackBoundary(edit, LRESULT{0}, [&] {
        return reinterpret_cast<ComboBox*>(self)->EditMessage(edit, message, wParam, lParam);
    });
}

// The edit field reads as the box's field to screen readers, and completes
// what was typed to the first item that starts with it.
LRESULT ComboBox::EditMessage(HWND edit, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_GETOBJECT) {
        if (const LRESULT answer = AnswerScreenReader(edit, wParam, lParam, field_)) {
            return answer;
        }
    } else if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(edit, &ComboBox::EditProc, 1);
    }
    const LRESULT result = DefSubclassProc(edit, message, wParam, lParam);
    if (message != WM_CHAR || wParam < 0x20) {
        return result;
    }
    const std::wstring typed = Widen(WindowText(edit));
    DWORD start = 0;
    DWORD end = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    if (typed.empty() || end != typed.size()) {
        return result;
    }
    const auto found = SendMessageW(combo_, CB_FINDSTRING, static_cast<WPARAM>(-1),
                                    reinterpret_cast<LPARAM>(typed.c_str()));
    if (found != CB_ERR) {
        SendMessageW(combo_, CB_SETCURSEL, static_cast<WPARAM>(found), 0);
        SendMessageW(edit, EM_SETSEL, typed.size(), -1);
    }
    return result;
}

namespace {

// At 96 DPI: the closed box, as high as the window's description makes both
// boxes (21 pixels: a line of Tahoma 8 pt and the box's frame), a row of the
// list in that font, and the list's border, a pixel above and below.
constexpr int ClosedHeight = 21;
constexpr int RowHeight = 13;
constexpr int ListBorder = 2;
constexpr int VisibleRows = 8;

// A drop-down box's window is as high as the box and its dropped list
// together: here eight rows, as many as CB_SETMINVISIBLE asks for.
int DroppedHeight(UINT dpi) { return Scale(ClosedHeight + VisibleRows * RowHeight + ListBorder, dpi); }

}  // namespace

void ComboBox::Create(const ControlPlace& place, std::span<const char* const> items, int selected, UINT dpi)
{
    ControlPlace dropped = place;
    dropped.bounds.bottom = place.bounds.top + DroppedHeight(dpi);
    combo_ = CreateStandardControl(WC_COMBOBOXW, WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL,
                                   0, dropped);
    if (!combo_) {
        return;
    }
    FitClosedHeight(static_cast<int>(place.bounds.bottom - place.bounds.top));
    for (const char* item : items) {
        SendMessageW(combo_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Widen(item).c_str()));
    }
    SendMessageW(combo_, CB_SETMINVISIBLE, VisibleRows, 0);
    SetSelectedIndex(selected);
    COMBOBOXINFO info{};
    info.cbSize = sizeof(info);
    if (GetComboBoxInfo(combo_, &info) && info.hwndItem) {
        SetWindowSubclass(info.hwndItem, &ComboBox::EditProc, 1, reinterpret_cast<DWORD_PTR>(this));
    }
}

void ComboBox::DescribeForScreenReaders(const AccessibleDescription& description)
{
    win32::DescribeForScreenReaders(combo_, description);
    // Answered by the edit field's procedure of ours.
    field_ = description;
    field_.role = ROLE_SYSTEM_TEXT;
}

std::string ComboBox::SelectedItemText() const
{
    const auto index = SendMessageW(combo_, CB_GETCURSEL, 0, 0);
    if (index == CB_ERR) {
        return {};
    }
    const auto length = SendMessageW(combo_, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length == CB_ERR) {
        return {};
    }
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    SendMessageW(combo_, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    return Narrow(text);
}

void ComboBox::SetSelectedIndex(int index)
{
    SendMessageW(combo_, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void ComboBox::Place(RECT closed, UINT dpi)
{
    SetWindowPos(combo_, nullptr, closed.left, closed.top, closed.right - closed.left, DroppedHeight(dpi),
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void ComboBox::FitClosedHeight(int closedHeight)
{
    // Wine reads the field height back two pixels off what was set: keep our
    // own figure and measure the box.
    int field = static_cast<int>(SendMessageW(combo_, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
    for (int attempt = 0; attempt < 3 && field > 0; ++attempt) {
        RECT box{};
        GetWindowRect(combo_, &box);
        const int missing = closedHeight - static_cast<int>(box.bottom - box.top);
        if (missing == 0 || field + missing <= 0) {
            break;
        }
        field += missing;
        SendMessageW(combo_, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field);
    }
}

}  // namespace win32
