#pragma once
// The controls on the main window's pages: one object of its kind for each
// row of the description (app/form_description.h), made, placed and found
// through it.

#include <windows.h>

#include <array>
#include <cstddef>
#include <span>
#include <type_traits>
#include <utility>
#include <variant>

#include "app/form_description.h"
#include "win32/controls/check_box.h"
#include "win32/controls/combo_box.h"
#include "win32/controls/label.h"
#include "win32/controls/notebook.h"
#include "win32/controls/speed_button.h"
#include "win32/controls/spin_edit.h"

// What each kind of control is, in the order of ControlKind. Each class says
// itself what a screen reader reads it as, whether Tab stops at it and how
// it is placed again (win32/controls/control.h); how each is made from its
// row is in PageControlSet::Create.
using PageControl = std::variant<win32::Label, win32::ComboBox, win32::SpeedButton, win32::SpinEdit, win32::CheckBox>;
template <ControlKind Kind>
using ControlOf = std::variant_alternative_t<static_cast<std::size_t>(Kind), PageControl>;

namespace page_controls_detail {
template <std::size_t... Index>
constexpr LONG RoleOf(ControlKind kind, std::index_sequence<Index...>)
{
    LONG role = 0;
    ((static_cast<std::size_t>(kind) == Index ? role = std::variant_alternative_t<Index, PageControl>::Role : 0), ...);
    return role;
}
template <std::size_t... Index>
constexpr bool IsTabStop(ControlKind kind, std::index_sequence<Index...>)
{
    return ((static_cast<std::size_t>(kind) == Index && std::variant_alternative_t<Index, PageControl>::TabStop) || ...);
}
}  // namespace page_controls_detail

// What a screen reader reads a control of this kind as.
constexpr LONG RoleOf(ControlKind kind)
{
    return page_controls_detail::RoleOf(kind, std::make_index_sequence<std::variant_size_v<PageControl>>{});
}
// Whether the Tab key stops at a control of this kind.
constexpr bool IsTabStop(ControlKind kind)
{
    return page_controls_detail::IsTabStop(kind, std::make_index_sequence<std::variant_size_v<PageControl>>{});
}
static_assert(TabOrderFollowsTable(IsTabStop), "each page's tab stops must stand in the table in their Tab order");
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
    // The window of the control with this id; null when there is none.
    HWND WindowWithId(int id) const;
    // What a screen reader reads the control of this row as, from now on.
    void DescribeForScreenReaders(std::size_t row, const win32::AccessibleDescription& description);
    // The flat button on page whose Alt letter (lower case) this is; null when none.
    win32::SpeedButton* SpeedButtonOfAltLetter(int page, char letter);

private:
    std::array<PageControl, PageControlCount> controls_;
};
