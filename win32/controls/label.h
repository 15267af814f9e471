#pragma once

#include <windows.h>

#include <string>

#include "win32/controls/control.h"
#include "win32/window.h"

namespace win32 {

// A static text that sizes itself to its caption (every line, one break for
// CR, LF, CR LF or LF CR) and shows "&&" as "&".
class Label : public Window {
public:
    // Made at the size its caption takes in place.font, so that nothing
    // moves it afterwards.
    void Create(const ControlPlace& place, const char* caption);
    std::string Text() const;
    void SetText(const std::string& text);
    // The size a label with this caption takes in font.
    static SIZE CaptionSize(HFONT font, const std::string& caption);

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void AutoSize();
    HFONT font_ = nullptr;
};

}  // namespace win32
