#include "app/page_controls_win.h"

#include "core/mnemonic.h"
#include "win32/dpi.h"

namespace {

template <typename... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};

HWND WindowOf(const PageControl& control)
{
    return std::visit([](const auto& each) { return each.hwnd(); }, control);
}

}  // namespace

PageControlSet::PageControlSet()
{
    for (std::size_t row = 0; row < PageControlCount; ++row) {
        PageControl& control = controls_[row];
        switch (PageControls[row].kind) {
        case ControlKind::Label: control.emplace<win32::Label>(); break;
        case ControlKind::ComboBox: control.emplace<win32::ComboBox>(); break;
        case ControlKind::SpeedButton: control.emplace<win32::SpeedButton>(); break;
        case ControlKind::SpinEdit: control.emplace<win32::SpinEdit>(); break;
        case ControlKind::CheckBox: control.emplace<win32::CheckBox>(); break;
        }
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
        made = made && WindowOf(controls_[row]) != nullptr;
    }
    return made;
}

void PageControlSet::Place(const PagePlaces& places, UINT dpi)
{
    for (std::size_t row = 0; row < PageControlCount; ++row) {
        const RECT& r = places[row];
        std::visit(Overloaded{
                       // A label keeps the size its caption takes.
                       [&](win32::Label& c) {
                           SetWindowPos(c.hwnd(), nullptr, r.left, r.top, 0, 0,
                                        SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
                       },
                       [&](win32::ComboBox& c) { c.Place(r, dpi); },
                       [&](win32::SpinEdit& c) { c.Layout(r, dpi); },
                       [&](auto& c) { win32::SetBounds(c.hwnd(), r); },
                   },
                   controls_[row]);
    }
}

void PageControlSet::FitToFont(UINT dpi)
{
    for (std::size_t row = 0; row < PageControlCount; ++row) {
        if (auto* combo = std::get_if<win32::ComboBox>(&controls_[row])) {
            combo->FitClosedHeight(win32::Scale(PageControls[row].place.height, dpi));
        }
    }
}

HWND PageControlSet::Window(std::size_t row) const { return WindowOf(controls_[row]); }

win32::SpeedButton* PageControlSet::SpeedButtonOfAltLetter(int page, char letter)
{
    for (std::size_t row = 0; row < PageControlCount; ++row) {
        auto* button = std::get_if<win32::SpeedButton>(&controls_[row]);
        if (button && PageControls[row].page == page && letter == AccelCharOf(PageControls[row].caption)) {
            return button;
        }
    }
    return nullptr;
}
