#pragma once
// TForm1: the main window, its controls and its event handlers.

#include <windows.h>

#include <cstdint>
#include <string>

#include "app/page_controls_win.h"
#include "run/command_line.h"
#include "win32/controls/notebook.h"
#include "win32/controls/panel.h"
#include "win32/controls/picture.h"
#include "win32/kept_focus.h"
#include "win32/layered_opacity.h"
#include "win32/timer.h"
#include "win32/unique.h"
#include "win32/win32_platform.h"
#include "win32/window.h"

// Set by Exit; switches the fade timer from fading in to fading out.
extern bool ExitRequested;

class TForm1 : public win32::Window {
public:
    explicit TForm1(win32::Win32Platform& platform) : platform_(platform) {}

    static void RegisterClasses(const win32::WindowIcons& icons);
    // Builds the window with every control, transparent, the fade timer
    // running. Throws Error when a part cannot be made.
    void CreateForm();
    // Runs FormShow, places the window and makes it visible.
    void Show();
    // Keyboard handling that comes before the dialog navigation: the Alt
    // letters of the pages and of the buttons. True when the message is done.
    bool PreTranslateMessage(const MSG& msg);
    // The window closed while the game of its last Run still ran: the
    // configuration is to be put back once the game has ended.
    bool RestoreAfterGame() const { return restoreAfterGame_; }
    // Waits for the game to end and puts the configuration back; what goes
    // wrong is shown in a box of its own, since the window is gone.
    void FinishRestoreAfterGame();
    // The session ends (log-off, shutdown): the process is ended once this
    // returns, the close handler never runs. Our entry goes back now.
    void EndSession();

    // Event handlers.
    void FormClose();
    void FormShow();
    void TabbedNotebook1Change(int newTab, bool& allowChange);
    void SpeedButton2Click();
    void SpeedButton3Click();
    void SpeedButton1Click();
    void TShowTimer();

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // What HandleMessage passes on: a button's click to its handler, the
    // notebook's page change, a new scale.
    void ButtonClicked(int id);
    LRESULT NotebookNotified(const NMHDR& header);
    void DpiChanged(UINT dpi, const RECT& suggested);

    bool CreateControls();
    void Layout(UINT dpi);  // after a change of the window's scale
    void FitToScale();
    // The window's font at its present scale, made anew only when the scale
    // has changed since.
    HFONT ScaledFont();
    void ShowPage(int index);
    // Runs the page-change handler before the tab row moves; false when the
    // change is refused or fails.
    bool AllowPageChange(int index);
    void SelectPage(int index);  // Alt letter
    BenchmarkSettings ReadSettings() const;
    // Runs a handler; an error that escapes it goes to the default error report.
    template <typename Handler>
    bool Guarded(Handler&& handler);

    win32::Win32Platform& platform_;

    win32::Timer TShow;               // the fade timer
    win32::Picture Image1;            // the banner
    win32::Panel Panel1;              // the banner's frame
    // The file name OpenDialog1 keeps: a dialog cancelled later still runs
    // the game chosen before.
    std::string OpenDialog1;
    win32::Notebook TabbedNotebook1;
    // The controls on the pages, as the description lists them; the handlers
    // reach those they use by name.
    PageControlSet controls_;
    win32::ComboBox& ComboBox1 = controls_.Get<IdComboBox1>();  // level (map and mode)
    win32::ComboBox& ComboBox2 = controls_.Get<IdComboBox2>();  // resolution
    win32::SpinEdit& seBots = controls_.Get<IdSeBots>();        // number of bots
    win32::SpinEdit& seTime = controls_.Get<IdSeTime>();        // duration in seconds
    win32::CheckBox& cbSound = controls_.Get<IdCbSound>();      // sound on or off
    win32::Label& lbAbout = controls_.Get<IdLbAbout>();         // the About text

    // The control that has the focus, or had it when the window was last
    // deactivated; the tab row when the window opens.
    win32::KeptFocus ActiveControl;

    win32::UniqueFont font_;
    UINT fontDpi_ = 0;  // the scale font_ was made for
    win32::LayeredOpacity AlphaBlendValue;  // the whole window's opacity
    UINT dpi_ = 96;
    int pageIndex_ = 0;
    bool runInProgress_ = false;
    bool restoreAfterGame_ = false;
};
