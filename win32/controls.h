#pragma once
// The window's controls. Custom ones (label, speed button, spin button, panel,
// picture, page) are Window objects; standard ones are created and reached
// through small functions. The parent window destroys every control.

#include <windows.h>

#include <cstdint>
#include <string>

#include "win32/unique.h"
#include "win32/window.h"

namespace win32 {

void RegisterControlClasses();

// Where a control goes and what it is called; bounds already scaled.
struct ControlPlace {
    HWND parent;
    int id;
    RECT bounds;
};

// A static text that sizes itself to its caption (every line, one break for
// CR, LF, CR LF or LF CR) and shows "&&" as "&".
class Label : public Window {
public:
    void Create(const ControlPlace& place, const char* caption);
    std::string Text() const;
    void SetText(const std::string& text);

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void AutoSize();
    HFONT font_ = nullptr;
};

// A flat button: its border shows only while the pointer is over it, and it
// never takes the focus. A click (or BM_CLICK) sends BN_CLICKED to the parent.
class SpeedButton : public Window {
public:
    void Create(const ControlPlace& place, const char* caption);

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Paint(HDC dc);
    void SetHot(bool hot);
    bool PointerInside(LPARAM lParam) const;
    HFONT font_ = nullptr;
    bool hot_ = false;
    bool pressed_ = false;   // mouse button held down on the button
    bool pushedIn_ = false;  // held down and the pointer inside
};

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
    SpinEdit* owner_ = nullptr;
    int pressedHalf_ = 0;
    int hotHalf_ = 0;
    bool pointerOnPressed_ = false;
};

// An integer field with arrows that cannot be typed into: typed characters,
// cut and paste are refused with a beep. With min == max there is no bound.
class SpinEdit {
public:
    void Create(const ControlPlace& place, std::int32_t value, std::int32_t minValue,
                std::int32_t maxValue, int maxLength);
    void Layout(RECT bounds, UINT dpi);  // after a DPI change
    HWND hwnd() const { return edit_; }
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
};

// Editable drop-down list whose typing completes to the first item that starts
// with what was typed.
HWND CreateComboBox(const ControlPlace& place, const char* const* items, int count,
                    int selected, UINT dpi);
// The text of the selected item, or "" when none is selected.
std::string SelectedItemText(HWND combo);

HWND CreateCheckBox(const ControlPlace& place);

// A frame with a raised bevel one (scaled) pixel wide.
class Panel : public Window {
public:
    void Create(const ControlPlace& place);
    void SetBevelWidth(int width) { bevel_ = width; }

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    int bevel_ = 1;
};

// Shows a bitmap at its top-left corner; the rest shows the parent's colour.
class Picture : public Window {
public:
    void Create(const ControlPlace& place);
    void SetBitmap(UniqueBitmap bitmap, SIZE size);
    // The parent panel's bottom bevel line crosses this control's area.
    void SetBevelRow(int row, int height)
    {
        bevelRow_ = row;
        bevelHeight_ = height;
    }

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    UniqueBitmap bitmap_;
    SIZE size_{};
    int bevelRow_ = -1;
    int bevelHeight_ = 1;
};

// The tab row of a notebook: every switch is announced to the parent with
// TCN_SELCHANGING before the row moves, and is not made when the parent
// refuses. The control does not say which tab it is about to select; Tab()
// names it during the announcement. A click on a tab is the control's own;
// the arrow keys are handled here, because the control moves its selection on
// an arrow key even when the parent refuses.
class TabRow {
public:
    void Attach(HWND tabControl);
    // The tab about to be selected, while TCN_SELCHANGING is sent; else -1.
    int Tab() const { return tab_; }

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                 UINT_PTR id, DWORD_PTR self);
    void SwitchTo(HWND hwnd, int tab);
    int tab_ = -1;
};

// A notebook page: holds controls and passes their notifications on to the
// top-level window, which owns the handlers.
class Page : public Window {
public:
    void Create(const ControlPlace& place);

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
};

}  // namespace win32
