#include "app/form1_win.h"

#include <commctrl.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <exception>

#include "app/caption_room.h"
#include "app/control_ids.h"
#include "app/fade.h"
#include "app/form_description.h"
#include "app/lists.h"
#include "app/screen_reader_win.h"
#include "core/application.h"
#include "core/errors.h"
#include "core/scope_exit.h"
#include "info/about.h"
#include "info/results_folder.h"
#include "resources/resource.h"
#include "run/backup_record.h"
#include "run/engine_config.h"
#include "run/run_flow.h"
#include "win32/controls/control.h"
#include "win32/dpi.h"
#include "win32/error_report.h"
#include "win32/picture_resource.h"

bool ExitRequested = false;

namespace {

constexpr UINT_PTR TShowTimerId = 1;
constexpr DWORD FormStyle = WS_OVERLAPPED | WS_CAPTION | WS_CLIPCHILDREN;  // no window menu
constexpr DWORD FormExStyle = WS_EX_LAYERED | WS_EX_CONTROLPARENT;
constexpr const char* WindowNotCreated = "The main window could not be created";
// The close's retries wait with the thread asleep.
void SleepMs(int milliseconds) { Sleep(static_cast<DWORD>(milliseconds)); }

// The description's 96-DPI figures at a scale, each figure scaled on its own.
class AtDpi {
public:
    explicit AtDpi(UINT dpi) : dpi_(dpi) {}
    int operator()(int px) const { return win32::Scale(px, dpi_); }
    LayoutRect operator()(const LayoutRect& r) const
    {
        return {(*this)(r.left), (*this)(r.top), (*this)(r.width), (*this)(r.height)};
    }
    RECT Rect(const LayoutRect& r) const { return RectOf((*this)(r)); }
    static RECT RectOf(const LayoutRect& r) { return {r.left, r.top, r.left + r.width, r.top + r.height}; }

private:
    UINT dpi_;
};

// Where the page controls stand at this scale with this font: the
// description's places, scaled, each label as large as its caption is in
// the font, and room made where a caption is wider than the places allow.
PagePlaces PlacesAt(UINT dpi, HFONT font)
{
    const AtDpi S(dpi);
    std::array<LayoutRect, PageControlCount> scaled{};
    for (std::size_t row = 0; row < PageControlCount; ++row) {
        const ControlDescription& control = PageControls[row];
        scaled[row] = S(control.place);
        if (control.kind == ControlKind::Label) {
            const SIZE caption = win32::Label::CaptionSize(font, control.caption);
            scaled[row].width = caption.cx;
            scaled[row].height = caption.cy;
        }
    }
    MakeRoomForCaptions(PageControls, scaled, S(CaptionGap(PageControls)), S(layout::Page.width));
    PagePlaces places{};
    for (std::size_t row = 0; row < PageControlCount; ++row) {
        places[row] = AtDpi::RectOf(scaled[row]);
    }
    return places;
}

// The window's place at this scale: centred on the primary display, never
// above or left of it.
RECT CentredPlace(UINT dpi)
{
    const AtDpi S(dpi);
    const SIZE size =
        win32::WindowSizeForClient(S(layout::ClientWidth), S(layout::ClientHeight), FormStyle, FormExStyle, dpi);
    const int left = std::max(0, (GetSystemMetrics(SM_CXSCREEN) - static_cast<int>(size.cx)) / 2);
    const int top = std::max(0, (GetSystemMetrics(SM_CYSCREEN) - static_cast<int>(size.cy)) / 2);
    return {left, top, left + size.cx, top + size.cy};
}

// The About label as the About page's text needs it.
class AboutLabel : public TextControl {
public:
    explicit AboutLabel(win32::Label& label) : label_(label) {}
    std::string GetText() override { return label_.Text(); }
    void SetText(const std::string& text) override { label_.SetText(text); }

private:
    win32::Label& label_;
};

}  // namespace

void TForm1::RegisterClasses(const win32::WindowIcons& icons)
{
    win32::Window::RegisterClass(TARVELO_MAIN_CLASS,
                                 reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1)),
                                 0, icons);
    win32::RegisterControlClasses();
}

template <typename Handler>
bool TForm1::Guarded(Handler&& handler)
{
    try {
        handler();
        // The window may have closed meanwhile (a modal box delivers the
        // fade's ticks): then there is nothing left to go on with.
        return hwnd() != nullptr;
    } catch (const std::exception& error) {
        win32::ShowErrorReport(hwnd(), error.what());  // nothing once the window is gone
    }
    return false;
}

void TForm1::CreateForm()
{
    // Made where it will show, at its size: nothing to move before the show.
    if (!Create(FormExStyle, TARVELO_MAIN_CLASS, ApplicationTitle, FormStyle, CentredPlace(win32::GetSystemDpi()),
                nullptr, 0)) {
        throw Error(WindowNotCreated);
    }
    // Fully transparent until the fade-in starts. Without per-window opacity
    // the window simply shows opaque.
    AlphaBlendValue.Attach(hwnd());
    platform_.SetMainWindow(hwnd());
    dpi_ = win32::GetWindowDpi(hwnd());
    if (!CreateControls()) {
        throw Error(WindowNotCreated);
    }
    ShowPage(0);
    DescribeControlsForScreenReaders(controls_);
    FitToScale();
    TShow.Attach(hwnd(), TShowTimerId, FadeTimerIntervalMs);
    // A timer that cannot be made ends the start-up, before anything shows.
    TShow.SetEnabled(true);
}

// Every control is made where the layout puts it at the window's scale, so
// that the first layout has nothing left to move. False when one could not
// be made.
bool TForm1::CreateControls()
{
    const HWND form = hwnd();
    const HFONT font = ScaledFont();
    const AtDpi S(dpi_);
    const auto at = [&](HWND parent, int id, const LayoutRect& r) {
        return win32::ControlPlace{parent, id, S.Rect(r), font};
    };
    Panel1.Create(at(form, IdPanel1, layout::Panel1));
    Image1.Create(at(Panel1.hwnd(), IdImage1, layout::Image1));

    TabbedNotebook1.Create(at(form, IdTabbedNotebook1, layout::TabbedNotebook1), IdPage0, PageCaptions,
                           S.Rect(layout::Page));
    ActiveControl.Attach(form, TabbedNotebook1.hwnd());
    bool made = Panel1.hwnd() && Image1.hwnd() && TabbedNotebook1.hwnd();
    for (int page = 0; page < PageCount; ++page) {
        made = made && TabbedNotebook1.Page(page);
    }
    return made && controls_.Create(TabbedNotebook1, PlacesAt(dpi_, font), font, dpi_);
}

HFONT TForm1::ScaledFont()
{
    if (!font_ || fontDpi_ != dpi_) {
        font_.reset(CreateFontW(AtDpi(dpi_)(layout::FontHeight), 0, 0, 0, FW_NORMAL, FALSE, FALSE,
                                FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"Tahoma"));
        fontDpi_ = dpi_;
    }
    return font_.get();
}

void TForm1::Layout(UINT dpi)
{
    dpi_ = dpi;
    // The font of the new scale first: where the fields stand depends on
    // how wide the captions are in it.
    const bool newFont = fontDpi_ != dpi_;
    const HFONT font = ScaledFont();
    const AtDpi S(dpi);
    win32::SetBounds(Panel1.hwnd(), S.Rect(layout::Panel1));
    win32::SetBounds(Image1.hwnd(), S.Rect(layout::Image1));
    TabbedNotebook1.Place(S.Rect(layout::TabbedNotebook1), S.Rect(layout::Page));
    controls_.Place(PlacesAt(dpi, font), dpi);
    FitToScale();
    // The font last: labels size themselves to it, and the combo boxes take
    // their closed height from it. The controls were made with the font of
    // the scale they were made at; only a new scale needs it set again.
    if (newFont) {
        win32::SetFontOfTree(hwnd(), font);
        controls_.FitToFont(dpi_);
    }
}

// What the window's scale decides beyond where the controls stand: the
// bevels, the banner, the tab row.
void TForm1::FitToScale()
{
    const AtDpi S(dpi_);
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

    // Small padding, so that every tab stands in one row.
    TabbedNotebook1.SetTabMetrics(SIZE{S(2), S(3)}, S(10));
}

void TForm1::Show()
{
    Guarded([&] { FormShow(); });

    // Made at the system's scale; a window that got another one is placed
    // again for its own.
    const RECT place = CentredPlace(dpi_);
    RECT now{};
    GetWindowRect(hwnd(), &now);
    if (!EqualRect(&place, &now)) {
        SetWindowPos(hwnd(), nullptr, place.left, place.top, place.right - place.left, place.bottom - place.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ShowWindow(hwnd(), SW_SHOWNORMAL);
    UpdateWindow(hwnd());
    SetFocus(TabbedNotebook1.hwnd());
}

void TForm1::ShowPage(int index)
{
    pageIndex_ = index;
    TabbedNotebook1.ShowPage(index);
    // Focus must not stay on a control that just became hidden.
    const HWND focus = GetFocus();
    if (focus && !IsWindowVisible(focus) && IsChild(hwnd(), focus)) {
        SetFocus(TabbedNotebook1.hwnd());
    }
}

bool TForm1::AllowPageChange(int index)
{
    // A change whose page cannot be named is not made.
    if (index < 0 || index >= PageCount) {
        return false;
    }
    bool allowChange = true;
    return Guarded([&] { TabbedNotebook1Change(index, allowChange); }) && allowChange;
}

void TForm1::SelectPage(int index)
{
    if (index != pageIndex_ && AllowPageChange(index)) {
        TabbedNotebook1.SelectTab(index);
        ShowPage(index);
        SetFocus(TabbedNotebook1.hwnd());
    }
}

bool TForm1::PreTranslateMessage(const MSG& msg)
{
    if (msg.message != WM_SYSCHAR || !(msg.hwnd == hwnd() || IsChild(hwnd(), msg.hwnd))) {
        return false;
    }
    // Our letters are all ASCII; the message carries a UTF-16 unit.
    if (msg.wParam < 0x80) {
        const char key = static_cast<char>(std::tolower(static_cast<int>(msg.wParam)));
        // The notebook's page letters come before those of the controls on its pages.
        if (const int page = TabbedNotebook1.PageOfAltLetter(key); page >= 0) {
            SelectPage(page);
            return true;
        }
        // A button's letter works while its page is shown.
        if (win32::SpeedButton* button = controls_.SpeedButtonOfAltLetter(pageIndex_, key)) {
            button->Click();
            return true;
        }
    }
    // No letter of ours: the system's default (a beep), not the dialog's
    // mnemonic search, which would find the buttons of hidden pages.
    DispatchMessageW(&msg);
    return true;
}

BenchmarkSettings TForm1::ReadSettings() const
{
    return {ComboBox1.SelectedItemText(), ComboBox2.SelectedItemText(), seBots.Value(), seTime.Value(),
            cbSound.Checked()};
}

LRESULT TForm1::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (const auto done = ActiveControl.HandleMessage(message, wParam, lParam)) {
        return *done;
    }
    switch (message) {
    case WM_TIMER:
        if (wParam == TShow.Id()) {
            Guarded([&] { TShowTimer(); });
        }
        return 0;
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED) {
            ButtonClicked(LOWORD(wParam));
        }
        return 0;
    case WM_NOTIFY:
        return NotebookNotified(*reinterpret_cast<const NMHDR*>(lParam));
    case WM_DPICHANGED:
        DpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        return 0;
    case WM_QUERYENDSESSION:
        return TRUE;
    case WM_ENDSESSION:
        if (wParam) {
            EndSession();
        }
        return 0;
    case WM_CLOSE:
        Guarded([&] { FormClose(); });
        DestroyWindow(hwnd());
        return 0;
    case WM_DESTROY:
        // A Run waiting in a modal box asks after the window when the box returns.
        platform_.SetMainWindow(nullptr);
        PostQuitMessage(0);
        return 0;
    default:
        return Default(message, wParam, lParam);
    }
}

void TForm1::ButtonClicked(int id)
{
    switch (id) {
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

LRESULT TForm1::NotebookNotified(const NMHDR& header)
{
    if (header.idFrom != IdTabbedNotebook1) {
        return 0;
    }
    switch (header.code) {
    case TCN_SELCHANGING:
        // TRUE keeps the tab row where it is.
        return AllowPageChange(TabbedNotebook1.TabAboutToBeSelected()) ? FALSE : TRUE;
    case TCN_SELCHANGE:
        ShowPage(TabbedNotebook1.SelectedTab());
        return 0;
    default:
        return 0;
    }
}

void TForm1::DpiChanged(UINT dpi, const RECT& suggested)
{
    Layout(dpi);
    SetWindowPos(hwnd(), nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- Event handlers ----

void TForm1::FormShow()
{
    const ScreenSize screen = platform_.GetScreenSize();
    ComboBox2.SetSelectedIndex(PreselectResolution(screen.width, screen.height));
}

void TForm1::FormClose()
{
    // The game may still write its settings: our entry goes back once it has
    // ended, or it would be written back after us. The game of a Tarvelo
    // that was ended before it counts as ours.
    if (platform_.GameRunning() || AdoptLeftoverGame(platform_)) {
        restoreAfterGame_ = true;
        return;
    }
    RestoreEngineConfigAtClose(platform_, SleepMs);
}

void TForm1::FinishRestoreAfterGame()
{
    platform_.WaitForGame();
    try {
        RestoreEngineConfigAtClose(platform_, SleepMs);
    } catch (const std::exception& error) {
        win32::ShowErrorReportWithoutWindow(error.what());
    }
}

void TForm1::EndSession()
{
    try {
        RestoreEngineConfigAtSessionEnd(platform_, SleepMs);
    } catch (...) {
        // Nobody is left to tell; what was not put back waits for the next close.
    }
}

void TForm1::TabbedNotebook1Change(int newTab, bool& /*allowChange*/)
{
    if (newTab != AboutPage) {
        return;
    }
    AboutLabel label(lbAbout);
    // The three stages set the text in turn; the page is still hidden, and
    // the label is measured and repainted once, when they are done (also
    // after a registry error that ends them early).
    const win32::Label::Batch batch(lbAbout);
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
    // The dialog and the question run message loops of their own, which
    // deliver a click queued before they opened (the second click of a
    // double click): that is no second Run.
    if (runInProgress_) {
        return;
    }
    runInProgress_ = true;
    const ScopeExit done([this] { runInProgress_ = false; });
    RunBenchmark(platform_, OpenDialog1, [this] { return ReadSettings(); });
}

void TForm1::TShowTimer()
{
    const FadeStep step = NextFadeStep(AlphaBlendValue.Get(), ExitRequested);
    if (step.close) {
        TShow.SetEnabled(false);
        Close();
        return;
    }
    AlphaBlendValue.Set(step.opacity);
    if (!step.timerOn) {
        TShow.SetEnabled(false);
    }
}
