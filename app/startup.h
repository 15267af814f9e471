#pragma once
// Start-up's first step after the libraries: the main window is made with
// every part. A part that cannot be made ends the program before any window
// shows, with the report of the error.

#include "core/user_interface.h"

// The main window as start-up makes it.
class StartupWindow {
public:
    virtual ~StartupWindow() = default;
    // Makes the window with every control and the running fade timer, not yet
    // visible. Throws when a part cannot be made.
    virtual void Create() = 0;
    // Takes away whatever Create made, without showing anything.
    virtual void Destroy() = 0;
};

// True when the window was made. Otherwise what was made is gone again, the
// error's report has been shown, and the program is to end with exit code 1.
bool CreateMainWindow(StartupWindow& window, UserInterface& ui);
