#pragma once
// Start-up after the libraries: the main window is made with every part, then
// shown and run. A part that cannot be made ends the program before any
// window shows, with the report of the error.

#include "app/platform.h"

// The main window as start-up drives it.
class StartupWindow {
public:
    virtual ~StartupWindow() = default;
    // Makes the window with every control and the running fade timer, not yet
    // visible. Throws when a part cannot be made.
    virtual void Create() = 0;
    // Takes away whatever Create made, without showing anything.
    virtual void Destroy() = 0;
    // Shows the window and dispatches messages until it has closed; returns
    // the process's exit code.
    virtual int ShowAndRun() = 0;
};

// Returns the process's exit code.
int RunApplication(StartupWindow& window, Platform& platform);
