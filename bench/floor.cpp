// The floor of the start-up benchmark: Tarvelo's window with nothing of its
// own. Built from Tarvelo's own description of the window (app/
// form_description.h), so that it has the same kinds and numbers of windows
// as Tarvelo: a hidden application window; a layered main window at opacity 0
// with a 15 ms timer; a panel with a 319 x 159 picture; a tab control with
// its tabs and pages; and each page control as the nearest standard control
// (a label as a static text, a combo box as an editable drop-down combo box
// with its items, a flat button as a button, a spin edit as an edit box with
// an up-down control, a check box as a check box), each in one call, with
// one Tahoma font, at the table's places; no picture decoded, no text
// measured, no controls of its own classes. What Tarvelo takes beyond this
// is its own doing; what this takes beyond minimal.exe is the window's.

#include <windows.h>

#include <commctrl.h>

#include <span>

#include "app/form_description.h"
#include "baseline_window.h"

namespace {

constexpr char ClassName[] = "BenchFloor";
constexpr char PageClass[] = "BenchFloorPage";

HFONT Font = nullptr;

HWND Child(HWND parent, const char* cls, const char* text, DWORD style, const LayoutRect& r, DWORD exStyle = 0)
{
    const HWND hwnd = CreateWindowExA(exStyle, cls, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.width,
                                      r.height, parent, nullptr, GetModuleHandleA(nullptr), nullptr);
    SendMessageA(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(Font), FALSE);
    return hwnd;
}

void Combo(HWND page, const LayoutRect& r, std::span<const char* const> items, int selected)
{
    // Made at the dropped-down height, the closed box's and eight rows.
    const HWND combo = Child(page, WC_COMBOBOXA, "", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL,
                             {r.left, r.top, r.width, r.height + 8 * 13 + 2});
    for (const char* item : items) {
        SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    }
    SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

void NumberField(HWND page, const LayoutRect& r, int value)
{
    const HWND edit = Child(page, WC_EDITA, "", WS_TABSTOP | ES_AUTOHSCROLL, r, WS_EX_CLIENTEDGE);
    const HWND updown =
        Child(page, UPDOWN_CLASSA, "", UDS_ALIGNRIGHT | UDS_SETBUDDYINT | UDS_ARROWKEYS, {0, 0, 0, 0});
    SendMessageA(updown, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit), 0);
    SendMessageA(updown, UDM_SETRANGE32, static_cast<WPARAM>(-1000), 1000);
    SendMessageA(updown, UDM_SETPOS32, 0, value);
}

// The standard control nearest to each kind of ours.
void PageControl(HWND page, const ControlDescription& c)
{
    switch (c.kind) {
    case ControlKind::Label: Child(page, WC_STATICA, c.caption, 0, c.place); break;
    case ControlKind::ComboBox: Combo(page, c.place, c.items, c.selected); break;
    case ControlKind::SpeedButton: Child(page, WC_BUTTONA, c.caption, WS_TABSTOP, c.place); break;
    case ControlKind::SpinEdit: NumberField(page, c.place, c.spin.value); break;
    case ControlKind::CheckBox: Child(page, WC_BUTTONA, "", WS_TABSTOP | BS_AUTOCHECKBOX, c.place); break;
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_STANDARD_CLASSES | ICC_TAB_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&icc);

    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &QuitOnDestroy;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    wc.lpszClassName = ClassName;
    RegisterClassExA(&wc);
    wc.lpfnWndProc = &DefWindowProcA;
    wc.lpszClassName = PageClass;
    RegisterClassExA(&wc);

    CreateWindowExA(WS_EX_TOOLWINDOW, ClassName, "Floor", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance,
                    nullptr);
    constexpr DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_CLIPCHILDREN;
    constexpr DWORD exStyle = WS_EX_LAYERED | WS_EX_CONTROLPARENT;
    RECT frame{0, 0, layout::ClientWidth, layout::ClientHeight};
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    const HWND main = CreateWindowExA(exStyle, ClassName, "Floor", style, 0, 0, frame.right - frame.left,
                                      frame.bottom - frame.top, nullptr,
                                      nullptr, instance, nullptr);
    if (!main) {
        return 1;
    }
    SetLayeredWindowAttributes(main, 0, 0, LWA_ALPHA);
    Font = CreateFontA(layout::FontHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "Tahoma");

    const HWND panel = Child(main, WC_STATICA, "", SS_ETCHEDFRAME, layout::Panel1);
    const HWND picture = Child(panel, WC_STATICA, "", SS_BITMAP, layout::Image1);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), layout::Image1.width, -layout::Image1.height, 1, 32, BI_RGB,
                      0, 0, 0, 0, 0};
    void* bits = nullptr;
    const HBITMAP banner = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    SendMessageA(picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(banner));

    HWND pages[PageCount];
    for (HWND& page : pages) {
        page = CreateWindowExA(WS_EX_CONTROLPARENT, PageClass, "", WS_CHILD | WS_CLIPSIBLINGS,
                               layout::TabbedNotebook1.left + layout::Page.left,
                               layout::TabbedNotebook1.top + layout::Page.top, layout::Page.width,
                               layout::Page.height, main, nullptr, instance, nullptr);
    }
    ShowWindow(pages[0], SW_SHOW);
    const HWND tabs =
        Child(main, WC_TABCONTROLA, "", WS_TABSTOP | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, layout::TabbedNotebook1);
    SendMessageA(tabs, TCM_SETPADDING, 0, MAKELPARAM(2, 3));
    SendMessageA(tabs, TCM_SETMINTABWIDTH, 0, 10);
    for (int i = 0; i < PageCount; ++i) {
        TCITEMA item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<char*>(PageCaptions[i]);
        SendMessageA(tabs, TCM_INSERTITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    }

    for (const ControlDescription& control : PageControls) {
        PageControl(pages[control.page], control);
    }

    SetTimer(main, 1, 15, nullptr);
    ShowWindow(main, SW_SHOWNORMAL);
    UpdateWindow(main);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == WM_TIMER) {
            continue;  // the fade is not the floor's business
        }
        if (!IsDialogMessageA(main, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    return static_cast<int>(msg.wParam);
}
