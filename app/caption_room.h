#pragma once
// Room for the captions. The description's places were drawn for Windows'
// own Tahoma at 96 DPI; the font a window really gets can be wider (Wine's
// Tahoma, a substitute where Tahoma is missing, the rounding of a larger
// scale). Where a label's caption would then run into the control it names,
// the controls that the labels of that page name move right together, just
// far enough; everywhere else every control keeps its place.

#include <span>

#include "app/form_description.h"

// The least space the description leaves between a label's caption and the
// control the label names, at 96 DPI ("Time in sec" ends 4 pixels before
// its field): what a wider caption keeps too.
constexpr int CaptionGap(std::span<const ControlDescription> controls)
{
    int gap = -1;
    for (const ControlDescription& control : controls) {
        for (const ControlDescription& label : controls) {
            if (control.namedBy != 0 && label.id == control.namedBy) {
                const int space = control.place.left - (label.place.left + label.place.width);
                gap = gap < 0 || space < gap ? space : gap;
            }
        }
    }
    return gap < 0 ? 0 : gap;
}

// places: each control's place in its page at the window's scale, in the
// order of controls, as the description puts it, except that a label has
// the size its caption takes in the window's font. gap and pageWidth are at
// the window's scale too.
//
// On each page, the controls that labels name form a column. When a label's
// caption, with gap after it, reaches past the control it names, the whole
// column moves right by the most that any label of the page needs, so that
// the fields stay aligned. A moved control that would then reach past the
// page's right edge (less gap) ends there instead, narrowed, but never
// narrower than it is high.
void MakeRoomForCaptions(std::span<const ControlDescription> controls, std::span<LayoutRect> places, int gap,
                         int pageWidth);
