#include "app/caption_room.h"

#include <algorithm>
#include <cstddef>

namespace {

// The place of the label with this id, or null.
const LayoutRect* LabelPlace(std::span<const ControlDescription> controls, std::span<const LayoutRect> places,
                             int id)
{
    for (std::size_t row = 0; row < controls.size(); ++row) {
        if (controls[row].id == id && controls[row].kind == ControlKind::Label) {
            return &places[row];
        }
    }
    return nullptr;
}

// How far the named controls of page must move right so that every caption
// on it keeps gap before its control.
int ShiftNeeded(std::span<const ControlDescription> controls, std::span<const LayoutRect> places, int gap, int page)
{
    int shift = 0;
    for (std::size_t row = 0; row < controls.size(); ++row) {
        if (controls[row].page != page || controls[row].namedBy == 0) {
            continue;
        }
        if (const LayoutRect* label = LabelPlace(controls, places, controls[row].namedBy)) {
            shift = std::max(shift, label->left + label->width + gap - places[row].left);
        }
    }
    return shift;
}

}  // namespace

void MakeRoomForCaptions(std::span<const ControlDescription> controls, std::span<LayoutRect> places, int gap,
                         int pageWidth)
{
    int pages = 0;
    for (const ControlDescription& control : controls) {
        pages = std::max(pages, control.page + 1);
    }
    for (int page = 0; page < pages; ++page) {
        const int shift = ShiftNeeded(controls, places, gap, page);
        if (shift == 0) {
            continue;
        }
        for (std::size_t row = 0; row < controls.size(); ++row) {
            if (controls[row].page != page || controls[row].namedBy == 0) {
                continue;
            }
            LayoutRect& place = places[row];
            place.left += shift;
            const int room = pageWidth - gap - place.left;
            place.width = std::max(std::min(place.width, room), place.height);
        }
    }
}
