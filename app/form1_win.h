#pragma once
// TForm1: the main window, its controls and its event handlers.

#include <windows.h>

#include <cstdint>
#include <string>

#include "run/command_line.h"
#include "win32/controls.h"
#include "win32/timer.h"
#include "win32/unique.h"
#include "win32/win32_platform.h"
#include "win32/window.h"

// Set by Exit; switches the fade timer from fading in to fading out.
extern bool ExitRequested;

class TForm1 : public win32::Window {
public:
    explicit TForm1(win32::Win32Platform& platform) : platform_(platform) {}

    static void RegisterClasses(HICON icon);
    // Builds the window with every control, transparent, the fade timer running.
    bool CreateForm();
    // Runs FormShow, places the window and makes it visible.
    void Show();
    // Keyboard handling that comes before the dialog navigation: the Alt
    // letters of the pages and of the buttons. True when the message is done.
    bool PreTranslateMessage(const MSG& msg);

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
    struct OpenDialogState {
        std::string FileName;  // kept for the program's life
    };

    void CreateControls();
    void Layout(UINT dpi);  // after a change of the window's scale
    void FitToScale();
    void ApplyFont();
    void ShowPage(int index);
    bool ChangePage(int index);  // the page-change handler, then the page shown if allowed
    void SelectPage(int index);  // Alt letter
    void OnTabSelected();        // mouse or arrow keys on the tab row
    void Close();
    BenchmarkSettings ReadSettings() const;
    std::uint8_t AlphaBlendValue() const;
    void SetAlphaBlendValue(std::uint8_t value);
    // Runs a handler; an error that escapes it goes to the default error report.
    template <typename Handler>
    bool Guarded(Handler&& handler);

    win32::Win32Platform& platform_;

    win32::Timer TShow;
    win32::Picture Image1;
    win32::Panel Panel1;
    OpenDialogState OpenDialog1;
    HWND TabbedNotebook1 = nullptr;
    win32::Page pages_[4];
    win32::SpeedButton SpeedButton1;
    win32::SpeedButton SpeedButton2;
    win32::SpeedButton SpeedButton3;
    HWND ComboBox1 = nullptr;
    win32::Label lbLevel;
    win32::Label LbAufloesung;
    HWND ComboBox2 = nullptr;
    win32::SpinEdit seBots;
    win32::Label Label1;
    win32::Label Label2;
    win32::SpinEdit seTime;
    HWND cbSound = nullptr;
    win32::Label Label3;
    win32::Label lbAbout;

    win32::UniqueFont font_;
    UINT dpi_ = 96;
    int pageIndex_ = 0;
    std::uint8_t alphaBlendValue_ = 0;  // only where the window has no opacity of its own
    bool layered_ = true;
};
