// The floor of the start-up benchmark: Tarvelo's window with nothing of its
// own. The same kinds and numbers of standard windows (a hidden application
// window; a layered main window at opacity 0 with a 15 ms timer; a panel with
// a 319 x 159 picture; a tab control with four tabs and four pages; seven
// labels; two editable drop-down combo boxes with their items; three buttons;
// two number fields, each an edit box with an up-down control; one check
// box), each in one call, with one Tahoma font; no picture decoded, no text
// measured, no controls of its own classes. What Tarvelo takes beyond this
// is its own doing; what this takes beyond minimal.exe is the window's.

#include <windows.h>

#include <commctrl.h>

namespace {

constexpr char ClassName[] = "BenchFloor";
constexpr char PageClass[] = "BenchFloorPage";

LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

HFONT Font = nullptr;

HWND Child(HWND parent, const char* cls, const char* text, DWORD style, int x, int y, int w, int h,
           DWORD exStyle = 0)
{
    const HWND hwnd = CreateWindowExA(exStyle, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                                      nullptr, GetModuleHandleA(nullptr), nullptr);
    SendMessageA(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(Font), FALSE);
    return hwnd;
}

void Combo(HWND page, int x, int y, const char* const* items, int count, int selected)
{
    const HWND combo = Child(page, WC_COMBOBOXA, "", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL,
                             x, y, 145, 127);
    for (int i = 0; i < count; ++i) {
        SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(items[i]));
    }
    SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

void NumberField(HWND page, int x, int y, int value)
{
    const HWND edit = Child(page, WC_EDITA, "", WS_TABSTOP | ES_AUTOHSCROLL, x, y, 49, 21, WS_EX_CLIENTEDGE);
    const HWND updown = Child(page, UPDOWN_CLASSA, "", UDS_ALIGNRIGHT | UDS_SETBUDDYINT | UDS_ARROWKEYS, 0, 0, 0, 0);
    SendMessageA(updown, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit), 0);
    SendMessageA(updown, UDM_SETRANGE32, static_cast<WPARAM>(-1000), 1000);
    SendMessageA(updown, UDM_SETPOS32, 0, value);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_STANDARD_CLASSES | ICC_TAB_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&icc);

    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &Procedure;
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
    const HWND main = CreateWindowExA(WS_EX_LAYERED | WS_EX_CONTROLPARENT, ClassName, "Floor",
                                      WS_OVERLAPPED | WS_CAPTION | WS_CLIPCHILDREN, 0, 0, 341, 374, nullptr,
                                      nullptr, instance, nullptr);
    if (!main) {
        return 1;
    }
    SetLayeredWindowAttributes(main, 0, 0, LWA_ALPHA);
    Font = CreateFontA(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "Tahoma");

    const HWND panel = Child(main, WC_STATICA, "", SS_ETCHEDFRAME, 0, 0, 333, 169);
    const HWND picture = Child(panel, WC_STATICA, "", SS_BITMAP, 5, 5, 319, 159);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 319, -159, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    const HBITMAP banner = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    SendMessageA(picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(banner));

    HWND pages[4];
    for (HWND& page : pages) {
        page = CreateWindowExA(WS_EX_CONTROLPARENT, PageClass, "", WS_CHILD | WS_CLIPSIBLINGS, 4, 193, 325, 130,
                               main, nullptr, instance, nullptr);
    }
    ShowWindow(pages[0], SW_SHOW);
    const HWND tabs = Child(main, WC_TABCONTROLA, "", WS_TABSTOP | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 169,
                            333, 158);
    const char* captions[] = {"&Global", "&Bots", "&Video", "&About"};
    for (int i = 0; i < 4; ++i) {
        TCITEMA item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<char*>(captions[i]);
        SendMessageA(tabs, TCM_INSERTITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    }

    const char* levels[] = {"DM-HeatRay_bot", "DM-HeatRay_fly", "DM-ShangriLa_bot",
                            "DM-ShangriLa_fly", "vCTF-Suspense_bot", "vCTF-Suspense_fly"};
    const char* resolutions[] = {"640x480",   "800x600",   "1024x768",  "1280x1024", "1280x800",
                                 "1280x960",  "1440x900",  "1600x1200", "1680x1050", "1920x1080",
                                 "1920x1200", "2048x1536", "2560x1600"};
    Child(pages[0], WC_STATICA, "Level", 0, 8, 12, 28, 13);
    Combo(pages[0], 104, 9, levels, 6, 0);
    Child(pages[0], WC_BUTTONA, "&Run", WS_TABSTOP, 8, 94, 75, 25);
    Child(pages[0], WC_BUTTONA, "Re&sult", WS_TABSTOP, 88, 94, 75, 25);
    Child(pages[0], WC_BUTTONA, "&Exit", WS_TABSTOP, 240, 94, 75, 25);
    Child(pages[1], WC_STATICA, "Bots", 0, 8, 12, 22, 13);
    NumberField(pages[1], 104, 9, 12);
    Child(pages[1], WC_STATICA, "Time in sec", 0, 8, 44, 60, 13);
    NumberField(pages[1], 104, 41, 60);
    Child(pages[2], WC_STATICA, "Resolution", 0, 8, 12, 52, 13);
    Combo(pages[2], 104, 9, resolutions, 13, 2);
    Child(pages[2], WC_STATICA, "Sound", 0, 8, 44, 30, 13);
    Child(pages[2], WC_BUTTONA, "", WS_TABSTOP | BS_AUTOCHECKBOX, 104, 42, 15, 17);
    Child(pages[3], WC_STATICA, "", 0, 8, 8, 300, 100);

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
