/*
 * Keeps one variant for each row of the PageControls table and passes each operation on to the
 * control class it holds. The constructor settles the kinds; Create then makes the windows, and
 * placing, fitting and lookups work on the same objects. The row index ties everything together:
 * controls_, PageControls and the places passed in must share one order.
 */
#include "app/page_controls_win.h"

#include "core/mnemonic.h"
#include "win32/dpi.h"

namespace {

// Joins the lambdas' call operators into one overload set, so std::visit picks the lambda by
// control class.
template <typename... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};

HWND WindowOf(const PageControl& control)
{
    return std::visit([](const auto& each) { return each.hwnd(); }, control);
}

// Makes control an object of the class of this kind, no window yet.
template <std::size_t... Index>
void EmplaceKind(PageControl& control, ControlKind kind, std::index_sequence<Index...>)
{
    ((static_cast<std::size_t>(kind) == Index ? (control.emplace<Index>(), 0) : 0), ...);
}

}  // namespace

PageControlSet::PageControlSet()
{
    for (std::size_t row = 0; row < PageControlCount; ++row) {
        // emplace needs an index known at compile time, so each is tried against the row's kind: a
        // ComboBox row matches index 1 alone.
        EmplaceKind(controls_[row], PageControls[row].kind, std::make_index_sequence<std::variant_size_v<PageControl>>{});
    }
}

bool PageControlSet::Create(const win32::Notebook& notebook, const PagePlaces& places, HFONT font, UINT dpi)
{
    bool made = true;
    for (std::size_t row = 0; row < PageControlCount; ++row) {
        const ControlDescription& d = PageControls[row];
        const win32::ControlPlace place{notebook.Page(d.page), d.id, places[row], font};
        std::visit(Overloaded{
                       [&](win32::Label& c) { c.Create(place, d.caption); },
                       [&](win32::ComboBox& c) { c.Create(place, d.items, d.selected, dpi); },
                       [&](win32::SpeedButton& c) { c.Create(place, d.caption); },
                       [&](win32::SpinEdit& c) {
                           c.Create(place, d.spin.value, d.spin.minValue, d.spin.maxValue, d.spin.maxLength);
                       },
                       [&](win32::CheckBox& c) { c.Create(place); },
                   },
                   controls_[row]);
        // A failure is remembered, but the remaining rows are still made.
        made = made && WindowOf(controls_[row]) != nullptr;
    }
    return made;
}

void PageControlSet::Place(const PagePlaces& places, UINT dpi)
{
    for (std::size_t row = 0; row < PageControlCount; ++row) {
        std::visit([&](auto& control) { control.Place(places[row], dpi); }, controls_[row]);
    }
}

void PageControlSet::FitToFont(UINT dpi)
{
    for (std::size_t row = 0; row < PageControlCount; ++row) {
        // Other kinds give null here and keep their height.
        if (auto* combo = std::get_if<win32::ComboBox>(&controls_[row])) {
            combo->FitClosedHeight(win32::Scale(PageControls[row].place.height, dpi));
        }
    }
}

HWND PageControlSet::WindowWithId(int id) const
{
    const std::size_t row = RowOf(id);
    // An id without a row gives an index outside controls_, so it is checked before use.
    return row < PageControlCount ? WindowOf(controls_[row]) : nullptr;
}

void PageControlSet::DescribeForScreenReaders(std::size_t row, const win32::AccessibleDescription& description)
{
    std::visit([&](auto& control) { control.DescribeForScreenReaders(description); }, controls_[row]);
}

win32::SpeedButton* PageControlSet::SpeedButtonOfAltLetter(int page, char letter)
{
    for (std::size_t row = 0; row < PageControlCount; ++row) {
        auto* button = std::get_if<win32::SpeedButton>(&controls_[row]);
        // AccelCharOf returns lower case, so an upper-case letter would find nothing.
        if (button && PageControls[row].page == page && letter == AccelCharOf(PageControls[row].caption)) {
            return button;
        }
    }
    return nullptr;
}
