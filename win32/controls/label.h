#pragma once

#include <windows.h>

#include <string>

#include "win32/accessible.h"
#include "win32/controls/control.h"
#include "win32/window.h"

namespace win32 {

// A static text that sizes itself to its caption (every line, one break for
// CR, LF, CR LF or LF CR) and shows "&&" as "&".
class Label : public Window {
public:
    // Made at the size its caption takes in place.font, so that nothing
    // moves it afterwards.
    static constexpr LONG Role = ROLE_SYSTEM_STATICTEXT;
    static constexpr bool TabStop = false;

    void Create(const ControlPlace& place, const char* caption);
    // Moved only: a label keeps the size its caption takes.
    void Place(RECT bounds, UINT dpi);
    std::string Text() const;
    // What a screen reader reads it as, from now on.
    void DescribeForScreenReaders(const AccessibleDescription& description) { accessible_ = description; }
    void SetText(const std::string& text);
    // The size a label with this caption takes in font.
    static SIZE CaptionSize(HFONT font, const std::string& caption);

    // While one lives, texts set on the label are kept but neither measured
    // nor repainted: the label is sized and repainted once, at its end.
    class Batch {
    public:
        explicit Batch(Label& label) : label_(label) { label_.batched_ = true; }
        ~Batch() { label_.EndBatch(); }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        Label& label_;
    };

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void AutoSize();
    void EndBatch();
    HFONT font_ = nullptr;
    AccessibleDescription accessible_;
    bool batched_ = false;
    bool changedInBatch_ = false;
};

}  // namespace win32
