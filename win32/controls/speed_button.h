#pragma once

#include <windows.h>

#include <string>

#include "win32/accessible.h"
#include "win32/controls/control.h"
#include "win32/window.h"

namespace win32 {

// A flat button: its border shows only while the pointer is over it, and it
// never takes the focus. A click (or BM_CLICK) sends BN_CLICKED to the parent.
class SpeedButton : public Window {
public:
    static constexpr LONG Role = ROLE_SYSTEM_PUSHBUTTON;
    static constexpr bool TabStop = false;

    void Create(const ControlPlace& place, const char* caption);
    void Place(RECT bounds, UINT /*dpi*/) { SetBounds(hwnd(), bounds); }
    // As if clicked: BN_CLICKED to the parent.
    void Click() { SendMessageW(hwnd(), BM_CLICK, 0, 0); }
    // What a screen reader reads it as, from now on.
    void DescribeForScreenReaders(const AccessibleDescription& description) { accessible_ = description; }

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Paint(HDC dc);
    void SetHot(bool hot);
    bool PointerInside(LPARAM lParam) const;
    void PointerMoved(LPARAM lParam);
    void Pressed();
    void Released(LPARAM lParam);
    HFONT font_ = nullptr;
    AccessibleDescription accessible_;
    bool hot_ = false;
    bool pressed_ = false;   // mouse button held down on the button
    bool pushedIn_ = false;  // held down and the pointer inside
};

}  // namespace win32
