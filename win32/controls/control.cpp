/*
 * Registers the window classes of the custom controls and wraps the Win32 calls that the controls
 * share. RegisterControlClasses has to run before a window of one of those classes is created.
 * Messages to the parent are sent, not posted, so the parent has dealt with them by the time the
 * call returns.
 */
#include "win32/controls/control.h"

#include "win32/controls/class_names.h"
#include "win32/error_report.h"
#include "win32/text.h"
#include "win32/window.h"

namespace win32 {

namespace {

BOOL CALLBACK SetFontOf(HWND child, LPARAM font)
{
    return CallbackBoundary(child, TRUE, [&] {
        SendMessageW(child, WM_SETFONT, static_cast<WPARAM>(font), TRUE);
        // TRUE keeps the enumeration going to the next child.
        return TRUE;
    });
}

}  // namespace

void RegisterControlClasses()
{
    // A class brush given as a system colour needs the colour's index plus one. Classes registered
    // with nullptr get no background erased by default.
    const auto face = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    Window::RegisterClass(TARVELO_LABEL_CLASS, nullptr);
    Window::RegisterClass(TARVELO_SPEEDBUTTON_CLASS, nullptr);
    Window::RegisterClass(TARVELO_SPINBUTTON_CLASS, nullptr);
    Window::RegisterClass(TARVELO_PANEL_CLASS, face);
    Window::RegisterClass(TARVELO_IMAGE_CLASS, nullptr);
    Window::RegisterClass(TARVELO_PAGE_CLASS, face);
}

HWND CreateStandardControl(const wchar_t* className, DWORD style, DWORD exStyle, const ControlPlace& place)
{
    // For a child window the menu argument carries the control id.
    const HWND control = CreateWindowExW(exStyle, className, L"", style | WS_CHILD | WS_VISIBLE,
                                         place.bounds.left, place.bounds.top,
                                         place.bounds.right - place.bounds.left,
                                         place.bounds.bottom - place.bounds.top, place.parent,
                                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(place.id)),
                                         GetModuleHandleW(nullptr), nullptr);
    if (control && place.font) {
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(place.font), FALSE);
    }
    return control;
}

std::string WindowText(HWND window)
{
    // One extra place for the terminating null: "abc" needs 4, and the copy then returns 3, to
    // which the text is cut. A failed copy returns 0 and gives "".
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return Narrow(text);
}

void SetBounds(HWND control, const RECT& bounds)
{
    SetWindowPos(control, nullptr, bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void SendCommandToParent(HWND control, WORD code)
{
    const int id = GetDlgCtrlID(control);
    SendMessageW(GetParent(control), WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(control));
}

LRESULT SendNotifyToParent(HWND control, UINT code)
{
    NMHDR header{control, static_cast<UINT_PTR>(GetDlgCtrlID(control)), code};
    return SendMessageW(GetParent(control), WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

void SetFontOfTree(HWND window, HFONT font)
{
    SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // Reaches grandchildren too, so SetFontOf need not recurse.
    EnumChildWindows(window, &SetFontOf, reinterpret_cast<LPARAM>(font));
}

}  // namespace win32
