#include "app/form1_win.h"

#include <commctrl.h>

#include <algorithm>
#include <cctype>
#include <exception>

#include "app/control_ids.h"
#include "core/errors.h"
#include "app/fade.h"
#include "app/layout.h"
#include "app/lists.h"
#include "info/about.h"
#include "info/results_folder.h"
#include "resources/resource.h"
#include "run/engine_config.h"
#include "run/run_flow.h"
#include "win32/dpi.h"
#include "win32/picture_resource.h"

bool ExitRequested = false;

namespace {

constexpr UINT_PTR TShowTimerId = 1;
constexpr UINT TShowIntervalMs = 15;
constexpr DWORD FormStyle = WS_OVERLAPPED | WS_CAPTION | WS_CLIPCHILDREN;  // no window menu
constexpr DWORD FormExStyle = WS_EX_LAYERED | WS_EX_CONTROLPARENT;

RECT Scaled(const LayoutRect& r, UINT dpi)
{
    const int left = win32::Scale(r.left, dpi);
    const int top = win32::Scale(r.top, dpi);
    return {left, top, left + win32::Scale(r.width, dpi), top + win32::Scale(r.height, dpi)};
}

void Place(HWND hwnd, const RECT& r)
{
    SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void MoveOnly(HWND hwnd, const RECT& r)
{
    SetWindowPos(hwnd, nullptr, r.left, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CALLBACK SetFontOf(HWND child, LPARAM font)
{
    SendMessageA(child, WM_SETFONT, static_cast<WPARAM>(font), TRUE);
    return TRUE;
}

// The About label as the About page's text needs it.
class LabelText : public TextControl {
public:
    explicit LabelText(win32::Label& label) : label_(label) {}
    std::string GetText() override { return label_.Text(); }
    void SetText(const std::string& text) override { label_.SetText(text); }

private:
    win32::Label& label_;
};

}  // namespace

void TForm1::RegisterClasses(HICON icon)
{
    win32::Window::RegisterClass(TARVELO_MAIN_CLASS,
                                 reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1)),
                                 0, icon);
    win32::RegisterControlClasses();
}

template <typename Handler>
bool TForm1::Guarded(Handler&& handler)
{
    try {
        handler();
        return true;
    } catch (const std::exception& error) {
        MessageBoxA(hwnd(), ErrorReportText(error.what()).c_str(), "Tarvelo", MB_OK | MB_ICONERROR);
    }
    return false;
}

bool TForm1::CreateForm()
{
    if (!Create(FormExStyle, TARVELO_MAIN_CLASS, "Tarvelo", FormStyle,
                RECT{0, 0, layout::ClientWidth, layout::ClientHeight}, nullptr, 0)) {
        return false;
    }
    // Fully transparent until the fade-in starts. Without per-window opacity
    // the window simply shows opaque.
    if (!SetLayeredWindowAttributes(hwnd(), 0, 0, LWA_ALPHA)) {
        layered_ = false;
        SetWindowLongPtrA(hwnd(), GWL_EXSTYLE, GetWindowLongPtrA(hwnd(), GWL_EXSTYLE) & ~WS_EX_LAYERED);
    }
    platform_.SetMainWindow(hwnd());
    dpi_ = win32::GetWindowDpi(hwnd());
    CreateControls();
    FitToScale();
    TShow.Attach(hwnd(), TShowTimerId, TShowIntervalMs);
    Guarded([&] { TShow.SetEnabled(true); });
    return true;
}

// Every control is made where the layout puts it at the window's scale, so
// that the first layout has nothing left to move.
void TForm1::CreateControls()
{
    const HWND form = hwnd();
    const auto at = [this](const LayoutRect& r) { return Scaled(r, dpi_); };
    Panel1.Create({form, IdPanel1, at(layout::Panel1)});
    Image1.Create({Panel1.hwnd(), IdImage1, at(layout::Image1)});

    const RECT notebook = at(layout::TabbedNotebook1);
    TabbedNotebook1 = CreateWindowExA(
        WS_EX_CONTROLPARENT, WC_TABCONTROLA, "",
        WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, notebook.left,
        notebook.top, notebook.right - notebook.left, notebook.bottom - notebook.top, form,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(IdTabbedNotebook1)), GetModuleHandleA(nullptr),
        nullptr);
    for (int i = 0; i < 4; ++i) {
        TCITEMA item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<char*>(PageCaptions[i]);
        SendMessageA(TabbedNotebook1, TCM_INSERTITEMA, static_cast<WPARAM>(i),
                     reinterpret_cast<LPARAM>(&item));
        pages_[i].Create({TabbedNotebook1, IdPage0 + i, at(layout::Page)});
    }

    // Each label comes just before the control it names, so that screen
    // readers and the Tab order see them in that order.
    const HWND page0 = pages_[0].hwnd();
    lbLevel.Create({page0, IdLbLevel, at(layout::lbLevel)}, "Level");
    ComboBox1 = win32::CreateComboBox({page0, IdComboBox1, at(layout::ComboBox1)}, LevelItems.data(),
                                      static_cast<int>(LevelItems.size()), DefaultLevelIndex, dpi_);
    SpeedButton1.Create({page0, IdSpeedButton1, at(layout::SpeedButton1)}, "&Run");
    SpeedButton2.Create({page0, IdSpeedButton2, at(layout::SpeedButton2)}, "Re&sult");
    SpeedButton3.Create({page0, IdSpeedButton3, at(layout::SpeedButton3)}, "&Exit");

    const HWND page1 = pages_[1].hwnd();
    Label1.Create({page1, IdLabel1, at(layout::Label1)}, "Bots");
    seBots.Create({page1, IdSeBots, at(layout::seBots)}, 12, 0, 0, 0);
    Label2.Create({page1, IdLabel2, at(layout::Label2)}, "Time in sec");
    seTime.Create({page1, IdSeTime, at(layout::seTime)}, 60, 0, 200, 3);

    const HWND page2 = pages_[2].hwnd();
    LbAufloesung.Create({page2, IdLbAufloesung, at(layout::LbAufloesung)}, "Resolution");
    ComboBox2 = win32::CreateComboBox({page2, IdComboBox2, at(layout::ComboBox2)}, ResolutionItems.data(),
                                      static_cast<int>(ResolutionItems.size()),
                                      FallbackResolutionIndex, dpi_);
    Label3.Create({page2, IdLabel3, at(layout::Label3)}, "Sound");
    cbSound = win32::CreateCheckBox({page2, IdCbSound, at(layout::cbSound)});

    lbAbout.Create({pages_[3].hwnd(), IdLbAbout, at(layout::lbAbout)}, "");
    ShowPage(0);
}

void TForm1::ApplyFont()
{
    font_.reset(CreateFontA(win32::Scale(layout::FontHeight, dpi_), 0, 0, 0, FW_NORMAL, FALSE, FALSE,
                            FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                            DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "Tahoma"));
    SendMessageA(hwnd(), WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
    EnumChildWindows(hwnd(), &SetFontOf, reinterpret_cast<LPARAM>(font_.get()));
}

void TForm1::Layout(UINT dpi)
{
    dpi_ = dpi;
    const auto at = [dpi](const LayoutRect& r) { return Scaled(r, dpi); };
    Place(Panel1.hwnd(), at(layout::Panel1));
    Place(Image1.hwnd(), at(layout::Image1));
    Place(TabbedNotebook1, at(layout::TabbedNotebook1));
    for (auto& page : pages_) {
        Place(page.hwnd(), at(layout::Page));
    }
    MoveOnly(lbLevel.hwnd(), at(layout::lbLevel));
    Place(ComboBox1, at(layout::ComboBox1));
    Place(SpeedButton1.hwnd(), at(layout::SpeedButton1));
    Place(SpeedButton2.hwnd(), at(layout::SpeedButton2));
    Place(SpeedButton3.hwnd(), at(layout::SpeedButton3));
    MoveOnly(Label1.hwnd(), at(layout::Label1));
    MoveOnly(Label2.hwnd(), at(layout::Label2));
    seBots.Layout(at(layout::seBots), dpi);
    seTime.Layout(at(layout::seTime), dpi);
    MoveOnly(LbAufloesung.hwnd(), at(layout::LbAufloesung));
    MoveOnly(Label3.hwnd(), at(layout::Label3));
    Place(ComboBox2, at(layout::ComboBox2));
    Place(cbSound, at(layout::cbSound));
    MoveOnly(lbAbout.hwnd(), at(layout::lbAbout));
    for (HWND combo : {ComboBox1, ComboBox2}) {
        const LayoutRect& r = combo == ComboBox1 ? layout::ComboBox1 : layout::ComboBox2;
        // The height given is the dropped-down list's: eight rows.
        SetWindowPos(combo, nullptr, 0, 0, win32::Scale(r.width, dpi), win32::Scale(21 + 8 * 13 + 2, dpi),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    FitToScale();
}

// What the window's scale decides beyond where the controls stand: the
// bevels, the banner, the tab row, the font and what takes its size from it.
void TForm1::FitToScale()
{
    const auto S = [this](int px) { return win32::Scale(px, dpi_); };
    Panel1.SetBevelWidth(S(layout::PanelBevel));
    // The panel's bottom bevel runs through the picture control's lower edge.
    Image1.SetBevelRow(S(layout::Panel1.height) - S(layout::PanelBevel) - S(layout::Image1.top),
                       S(layout::PanelBevel));
    // Fitted into the picture control at 96 DPI (319 x 159), then scaled like
    // every other figure, so that it fills the panel at any display scale.
    const SIZE fitted = win32::ProportionalSize({layout::BannerWidth, layout::BannerHeight},
                                                {layout::Image1.width, layout::Image1.height});
    const SIZE banner{S(fitted.cx), S(fitted.cy)};
    Image1.SetBitmap(win32::LoadPictureResource({IDR_BANNER, IDR_BANNER_LARGE}, banner.cx, banner.cy),
                     banner);

    // Small padding, so that the four tabs stand in one row.
    SendMessageA(TabbedNotebook1, TCM_SETPADDING, 0, MAKELPARAM(S(2), S(3)));
    SendMessageA(TabbedNotebook1, TCM_SETMINTABWIDTH, 0, S(10));

    // The font last: labels size themselves to it, and the combo boxes take
    // their closed height from it.
    ApplyFont();
    for (HWND combo : {ComboBox1, ComboBox2}) {
        const LayoutRect& r = combo == ComboBox1 ? layout::ComboBox1 : layout::ComboBox2;
        // The closed box takes its height from the font, which does not scale
        // in step with the layout: adjust its field until the box is the
        // table's height at this scale too. (Wine reads the field height back
        // two pixels off what was set: keep our own figure and measure the box.)
        int field = static_cast<int>(SendMessageA(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
        for (int attempt = 0; attempt < 3 && field > 0; ++attempt) {
            RECT closed{};
            GetWindowRect(combo, &closed);
            const int missing = S(r.height) - static_cast<int>(closed.bottom - closed.top);
            if (missing == 0 || field + missing <= 0) {
                break;
            }
            field += missing;
            SendMessageA(combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field);
        }
    }
}

void TForm1::Show()
{
    Guarded([&] { FormShow(); });

    // Centred on the primary display, never above or left of it.
    const SIZE size = win32::WindowSizeForClient(win32::Scale(layout::ClientWidth, dpi_),
                                                 win32::Scale(layout::ClientHeight, dpi_), FormStyle,
                                                 FormExStyle, dpi_);
    const int left = std::max(0, (GetSystemMetrics(SM_CXSCREEN) - static_cast<int>(size.cx)) / 2);
    const int top = std::max(0, (GetSystemMetrics(SM_CYSCREEN) - static_cast<int>(size.cy)) / 2);
    SetWindowPos(hwnd(), nullptr, left, top, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(hwnd(), SW_SHOWNORMAL);
    UpdateWindow(hwnd());
    SetFocus(TabbedNotebook1);
}

// The window's own opacity, read back; the stored value stands in only where
// the platform gives windows no opacity, so that the fade still runs its steps.
std::uint8_t TForm1::AlphaBlendValue() const
{
    BYTE alpha = 0;
    DWORD flags = 0;
    if (layered_ && GetLayeredWindowAttributes(hwnd(), nullptr, &alpha, &flags) && (flags & LWA_ALPHA)) {
        return alpha;
    }
    return alphaBlendValue_;
}

void TForm1::SetAlphaBlendValue(std::uint8_t value)
{
    if (layered_) {
        SetLayeredWindowAttributes(hwnd(), 0, value, LWA_ALPHA);
    } else {
        alphaBlendValue_ = value;
    }
}

void TForm1::ShowPage(int index)
{
    pageIndex_ = index;
    for (int i = 0; i < 4; ++i) {
        ShowWindow(pages_[i].hwnd(), i == index ? SW_SHOW : SW_HIDE);
    }
    // Focus must not stay on a control that just became hidden.
    const HWND focus = GetFocus();
    if (focus && !IsWindowVisible(focus) && IsChild(hwnd(), focus)) {
        SetFocus(TabbedNotebook1);
    }
}

bool TForm1::ChangePage(int index)
{
    bool allowChange = true;
    if (!Guarded([&] { TabbedNotebook1Change(index, allowChange); }) || !allowChange) {
        return false;
    }
    ShowPage(index);
    return true;
}

void TForm1::SelectPage(int index)
{
    if (index != pageIndex_ && ChangePage(index)) {
        SendMessageA(TabbedNotebook1, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
        SetFocus(TabbedNotebook1);
    }
}

void TForm1::OnTabSelected()
{
    const int index = static_cast<int>(SendMessageA(TabbedNotebook1, TCM_GETCURSEL, 0, 0));
    if (index >= 0 && index != pageIndex_ && !ChangePage(index)) {
        // The change was refused or failed: the tab row goes back to the page shown.
        SendMessageA(TabbedNotebook1, TCM_SETCURSEL, static_cast<WPARAM>(pageIndex_), 0);
    }
}

bool TForm1::PreTranslateMessage(const MSG& msg)
{
    if (msg.message != WM_SYSCHAR || !(msg.hwnd == hwnd() || IsChild(hwnd(), msg.hwnd))) {
        return false;
    }
    const char key = static_cast<char>(std::tolower(static_cast<unsigned char>(msg.wParam)));
    // The notebook's page letters come before those of the controls on its pages.
    for (int i = 0; i < 4; ++i) {
        if (key == AccelCharOf(PageCaptions[i])) {
            SelectPage(i);
            return true;
        }
    }
    if (pageIndex_ == 0) {
        for (win32::SpeedButton* button : {&SpeedButton1, &SpeedButton2, &SpeedButton3}) {
            char caption[32] = {};
            GetWindowTextA(button->hwnd(), caption, sizeof caption);
            if (key == AccelCharOf(caption)) {
                SendMessageA(button->hwnd(), BM_CLICK, 0, 0);
                return true;
            }
        }
    }
    // No letter of ours: the system's default (a beep), not the dialog's
    // mnemonic search, which would find the buttons of hidden pages.
    DispatchMessageA(&msg);
    return true;
}

void TForm1::Close()
{
    SendMessageA(hwnd(), WM_CLOSE, 0, 0);
}

BenchmarkSettings TForm1::ReadSettings() const
{
    return {win32::SelectedItemText(ComboBox1), win32::SelectedItemText(ComboBox2), seBots.Value(),
            seTime.Value(), SendMessageA(cbSound, BM_GETCHECK, 0, 0) == BST_CHECKED};
}

LRESULT TForm1::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_TIMER:
        if (wParam == TShow.Id()) {
            Guarded([&] { TShowTimer(); });
        }
        return 0;
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED) {
            switch (LOWORD(wParam)) {
            case IdSpeedButton1:
                Guarded([&] { SpeedButton1Click(); });
                break;
            case IdSpeedButton2:
                Guarded([&] { SpeedButton2Click(); });
                break;
            case IdSpeedButton3:
                Guarded([&] { SpeedButton3Click(); });
                break;
            default:
                break;
            }
        }
        return 0;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->idFrom == IdTabbedNotebook1 && header->code == TCN_SELCHANGE) {
            OnTabSelected();
        }
        return 0;
    }
    case WM_DPICHANGED: {
        Layout(HIWORD(wParam));
        const auto* suggested = reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(hwnd(), nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_CLOSE:
        Guarded([&] { FormClose(); });
        DestroyWindow(hwnd());
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return Default(message, wParam, lParam);
    }
}

// ---- Event handlers ----

void TForm1::FormShow()
{
    const ScreenSize screen = platform_.GetScreenSize();
    SendMessageA(ComboBox2, CB_SETCURSEL,
                 static_cast<WPARAM>(PreselectResolution(screen.width, screen.height)), 0);
}

void TForm1::FormClose()
{
    RestoreEngineConfig(platform_);
}

void TForm1::TabbedNotebook1Change(int newTab, bool& /*allowChange*/)
{
    if (newTab != 3) {
        return;
    }
    LabelText label(lbAbout);
    UpdateAboutText(platform_, label);
}

void TForm1::SpeedButton2Click()
{
    OpenResultsFolder(platform_);
}

void TForm1::SpeedButton3Click()
{
    ExitRequested = true;
    TShow.SetEnabled(true);
}

void TForm1::SpeedButton1Click()
{
    RunBenchmark(platform_, OpenDialog1.FileName, [this] { return ReadSettings(); });
}

void TForm1::TShowTimer()
{
    const FadeStep step = NextFadeStep(AlphaBlendValue(), ExitRequested);
    if (step.close) {
        TShow.SetEnabled(false);
        Close();
        return;
    }
    SetAlphaBlendValue(step.opacity);
    if (!step.timerOn) {
        TShow.SetEnabled(false);
    }
}
