#pragma once
// The controls on the main window's pages: one object of its kind for each
// row of the description (app/form_description.h), made, placed and found
// through it.

#include <windows.h>

#include <array>
#include <cstddef>
#include <span>
#include <type_traits>
#include <variant>

#include "app/form_description.h"
#include "win32/controls/check_box.h"
#include "win32/controls/combo_box.h"
#include "win32/controls/label.h"
#include "win32/controls/notebook.h"
#include "win32/controls/speed_button.h"
#include "win32/controls/spin_edit.h"

// What each kind of control is, in the order of ControlKind.
using PageControl = std::variant<win32::Label, win32::ComboBox, win32::SpeedButton, win32::SpinEdit, win32::CheckBox>;
template <ControlKind Kind>
using ControlOf = std::variant_alternative_t<static_cast<std::size_t>(Kind), PageControl>;
static_assert(std::is_same_v<ControlOf<ControlKind::Label>, win32::Label> &&
              std::is_same_v<ControlOf<ControlKind::ComboBox>, win32::ComboBox> &&
              std::is_same_v<ControlOf<ControlKind::SpeedButton>, win32::SpeedButton> &&
              std::is_same_v<ControlOf<ControlKind::SpinEdit>, win32::SpinEdit> &&
              std::is_same_v<ControlOf<ControlKind::CheckBox>, win32::CheckBox>);

// Every control's place at the window's scale, in the rows' order.
using PagePlaces = std::array<RECT, PageControlCount>;

class PageControlSet {
public:
    // An object of its row's kind for each row, no window yet.
    PageControlSet();
    PageControlSet(const PageControlSet&) = delete;
    PageControlSet& operator=(const PageControlSet&) = delete;

    // The control of the row with this id, as the kind its row gives.
    template <int Id>
    ControlOf<PageControls[RowOf(Id)].kind>& Get()
    {
        static_assert(RowOf(Id) < PageControlCount, "no row of the description has this id");
        return std::get<ControlOf<PageControls[RowOf(Id)].kind>>(controls_[RowOf(Id)]);
    }

    // Makes each control on its page of the notebook, at its place, with
    // the window's font; false when one could not be made.
    bool Create(const win32::Notebook& notebook, const PagePlaces& places, HFONT font, UINT dpi);
    void Place(const PagePlaces& places, UINT dpi);
    // After a new font: what takes its height from the font is fitted again.
    void FitToFont(UINT dpi);
    HWND Window(std::size_t row) const;
    // The flat button on page whose Alt letter (lower case) this is; null when none.
    win32::SpeedButton* SpeedButtonOfAltLetter(int page, char letter);

private:
    std::array<PageControl, PageControlCount> controls_;
};
