#pragma once

#include <windows.h>

#include <cstdint>

#include "win32/accessible.h"
#include "win32/controls/control.h"
#include "win32/window.h"

namespace win32 {

class SpinEdit;

// The up and down arrows inside a spin edit. Holding an arrow repeats after
// 400 ms and then every 100 ms.
class SpinButton : public Window {
public:
    void Create(SpinEdit& owner, HWND edit, RECT bounds);

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    int HalfAt(int y) const;  // +1 upper, -1 lower
    void Paint(HDC dc);
    void Pressed(int y);
    void PointerMoved(LPARAM lParam);
    void Repeat();
    void Released(bool buttonUp);
    SpinEdit* owner_ = nullptr;
    int pressedHalf_ = 0;
    int hotHalf_ = 0;
    bool pointerOnPressed_ = false;
};

// An integer field with arrows that cannot be typed into: typed characters,
// cut and paste are refused with a beep. With min == max there is no bound.
class SpinEdit {
public:
    // Read as a spin button: a field whose value the arrows step.
    static constexpr LONG Role = ROLE_SYSTEM_SPINBUTTON;
    static constexpr bool TabStop = true;

    void Create(const ControlPlace& place, std::int32_t value, std::int32_t minValue,
                std::int32_t maxValue, int maxLength);
    void Place(RECT bounds, UINT dpi);  // after a DPI change
    HWND hwnd() const { return edit_; }
    // What a screen reader reads the field as, from now on.
    void DescribeForScreenReaders(const AccessibleDescription& description) { accessible_ = description; }
    std::int32_t Value() const;
    void SetValue(std::int64_t value);
    void Step(int delta);

private:
    static LRESULT CALLBACK EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                     UINT_PTR id, DWORD_PTR self);
    static LRESULT EditMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, DWORD_PTR self);
    void PlaceButton(UINT dpi);
    HWND edit_ = nullptr;
    SpinButton button_;
    std::int32_t min_ = 0;
    std::int32_t max_ = 0;
    AccessibleDescription accessible_;
};

}  // namespace win32
