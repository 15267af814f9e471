#pragma once
// A periodic WM_TIMER on a window, switched on and off like a component:
// switching it on when it is on changes nothing.

#include <windows.h>

#include "core/errors.h"

namespace win32 {

class Timer {
public:
    void Attach(HWND hwnd, UINT_PTR id, UINT intervalMs)
    {
        hwnd_ = hwnd;
        id_ = id;
        interval_ = intervalMs;
    }
    UINT_PTR Id() const { return id_; }

    void SetEnabled(bool enabled)
    {
        if (enabled == enabled_) {
            return;
        }
        enabled_ = enabled;
        if (!enabled) {
            KillTimer(hwnd_, id_);
        } else if (!SetTimer(hwnd_, id_, interval_, nullptr)) {
            // Counts as on without ticking, as the component it stands for does.
            throw Error("Not enough timers available");
        }
    }

private:
    HWND hwnd_ = nullptr;
    UINT_PTR id_ = 0;
    UINT interval_ = 0;
    bool enabled_ = false;
};

}  // namespace win32
