/*
 * Builds a whole window, hidden and fully transparent, from a table of control descriptions, and
 * shows it in a separate step. Creation registers two window classes, makes the main window, then
 * the font, the panel, the pages, the tab row and finally the controls on each page. The order
 * matters: the font is shared state that each child control is given as it is made, and a control
 * needs its page to exist. Showing leaves the opacity at 0 and expects a window whose main handle
 * is not null.
 */
#include "floor_window.h"

#include <commctrl.h>

#include <span>

#include "core/fade_timer.h"

namespace {

constexpr char PageClassSuffix[] = "Page";

// Null until CreateFloorWindow makes it, which has to happen before the first call of Child; a
// null font would leave a control with the system font.
HFONT Font = nullptr;

HWND Child(HWND parent, const char* cls, const char* text, DWORD style, const LayoutRect& r, int id = 0,
           DWORD exStyle = 0)
{
    // For a WS_CHILD window the menu argument carries the control's id.
    const HWND hwnd = CreateWindowExA(exStyle, cls, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.width,
                                      r.height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                      GetModuleHandleA(nullptr), nullptr);
    SendMessageA(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(Font), FALSE);
    return hwnd;
}

void Combo(HWND page, const ControlDescription& c)
{
    // Made at the dropped-down height, the closed box's and eight rows.
    const LayoutRect& r = c.place;
    const HWND combo = Child(page, WC_COMBOBOXA, "", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL,
                             {r.left, r.top, r.width, r.height + 8 * 13 + 2}, c.id);
    for (const char* item : c.items) {
        SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    }
    // Selected after the items are in, since the index must refer to an existing row.
    SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(c.selected), 0);
}

void NumberField(HWND page, const ControlDescription& c)
{
    const HWND edit = Child(page, WC_EDITA, "", WS_TABSTOP | ES_AUTOHSCROLL, c.place, c.id, WS_EX_CLIENTEDGE);
    const HWND updown =
        Child(page, UPDOWN_CLASSA, "", UDS_ALIGNRIGHT | UDS_SETBUDDYINT | UDS_ARROWKEYS, {0, 0, 0, 0});
    // Set explicitly because UDS_AUTOBUDDY is not used. With UDS_ALIGNRIGHT the empty rectangle is
    // enough: the up-down control places itself at the edit box's right edge and narrows the box
    // to fit.
    SendMessageA(updown, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit), 0);
    // The range precedes the position, which would otherwise be clamped to the control's default
    // of 0 to 100. The buddy precedes both, so that UDS_SETBUDDYINT writes the value into the edit
    // box.
    SendMessageA(updown, UDM_SETRANGE32, static_cast<WPARAM>(-1000), 1000);
    SendMessageA(updown, UDM_SETPOS32, 0, c.spin.value);
}

// The standard control nearest to each kind of ours.
void PageControl(HWND page, const ControlDescription& c)
{
    switch (c.kind) {
    case ControlKind::Label: Child(page, WC_STATICA, c.caption, 0, c.place, c.id); break;
    case ControlKind::ComboBox: Combo(page, c); break;
    case ControlKind::SpeedButton: Child(page, WC_BUTTONA, c.caption, WS_TABSTOP, c.place, c.id); break;
    case ControlKind::SpinEdit: NumberField(page, c); break;
    case ControlKind::CheckBox: Child(page, WC_BUTTONA, "", WS_TABSTOP | BS_AUTOCHECKBOX, c.place, c.id); break;
    }
}

}  // namespace

FloorWindow CreateFloorWindow(HINSTANCE instance, const char* className, WNDPROC mainProcedure,
                              WNDPROC pageProcedure)
{
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_STANDARD_CLASSES | ICC_TAB_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&icc);

    char pageClass[64];
    // Room is kept for the suffix: the count is 64 - 5 = 59 with the terminator, so at most 58
    // characters are copied, and 58 + 4 + 1 = 63 fit. "BenchFloor" gives "BenchFloorPage".
    lstrcpynA(pageClass, className, static_cast<int>(sizeof pageClass - sizeof PageClassSuffix));
    lstrcatA(pageClass, PageClassSuffix);
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = mainProcedure;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    wc.lpszClassName = className;
    RegisterClassExA(&wc);
    wc.lpfnWndProc = pageProcedure;
    wc.lpszClassName = pageClass;
    RegisterClassExA(&wc);

    FloorWindow window;
    CreateWindowExA(WS_EX_TOOLWINDOW, className, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
    constexpr DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_CLIPCHILDREN;
    constexpr DWORD exStyle = WS_EX_LAYERED | WS_EX_CONTROLPARENT;
    RECT frame{0, 0, layout::ClientWidth, layout::ClientHeight};
    // Turns the client size into the outer size. The left and top become negative, so the width is
    // right minus left: borders of 3 pixels make it the client width plus 6.
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    window.main = CreateWindowExA(exStyle, className, "Floor", style, 0, 0, frame.right - frame.left,
                                  frame.bottom - frame.top, nullptr, nullptr, instance, nullptr);
    if (!window.main) {
        return window;
    }
    SetLayeredWindowAttributes(window.main, 0, 0, LWA_ALPHA);
    Font = CreateFontA(layout::FontHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                       "Tahoma");

    const HWND panel = Child(window.main, WC_STATICA, "", SS_ETCHEDFRAME, layout::Panel1, IdPanel1);
    const HWND picture = Child(panel, WC_STATICA, "", SS_BITMAP, layout::Image1, IdImage1);
    BITMAPINFO info{};
    // The negative height makes the rows run from the top down. At 32 bits a 319 x 159 picture
    // takes 319 * 4 * 159 = 202,884 bytes, which stay unwritten here.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), layout::Image1.width, -layout::Image1.height, 1, 32, BI_RGB,
                      0, 0, 0, 0, 0};
    void* bits = nullptr;
    const HBITMAP banner = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    SendMessageA(picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(banner));

    // The pages are siblings of the tab control, not its children, hence the added offsets. Made
    // first, they stand above it in the Z-order, and its WS_CLIPSIBLINGS keeps it from painting
    // over them.
    for (int i = 0; i < PageCount; ++i) {
        window.pages[i] = CreateWindowExA(WS_EX_CONTROLPARENT, pageClass, "", WS_CHILD | WS_CLIPSIBLINGS,
                                          layout::TabbedNotebook1.left + layout::Page.left,
                                          layout::TabbedNotebook1.top + layout::Page.top, layout::Page.width,
                                          layout::Page.height, window.main,
                                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(IdPage0 + i)), instance,
                                          nullptr);
    }
    ShowWindow(window.pages[0], SW_SHOW);
    window.tabs = Child(window.main, WC_TABCONTROLA, "", WS_TABSTOP | WS_CLIPCHILDREN | WS_CLIPSIBLINGS,
                        layout::TabbedNotebook1, IdTabbedNotebook1);
    SendMessageA(window.tabs, TCM_SETPADDING, 0, MAKELPARAM(2, 3));
    SendMessageA(window.tabs, TCM_SETMINTABWIDTH, 0, 10);
    for (int i = 0; i < PageCount; ++i) {
        TCITEMA item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<char*>(PageCaptions[i]);
        SendMessageA(window.tabs, TCM_INSERTITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    }

    // The table's order within a page is also the order in which the Tab key visits its controls.
    for (const ControlDescription& control : PageControls) {
        PageControl(window.pages[control.page], control);
    }
    // Without a callback the ticks arrive as WM_TIMER in the message loop, even before the window
    // is shown.
    SetTimer(window.main, 1, FadeTimerIntervalMs, nullptr);
    return window;
}

void ShowFloorWindow(const FloorWindow& window)
{
    // The focus before the paint, as Tarvelo's window takes it when it is
    // activated: set after, it made the tab row paint a second time.
    ShowWindow(window.main, SW_SHOWNORMAL);
    SetFocus(window.tabs);
    UpdateWindow(window.main);
}
