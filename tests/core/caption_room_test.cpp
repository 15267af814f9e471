#include <doctest.h>

#include <array>
#include <cstddef>
#include <map>
#include <string>

#include "app/caption_room.h"
#include "app/form_description.h"

namespace {

using Places = std::array<LayoutRect, PageControlCount>;

// The description's places at 96 DPI, each label as wide as its caption is
// in some font (the table's own width where none is given).
Places WithCaptionWidths(const std::map<int, int>& widthById)
{
    Places places{};
    for (std::size_t row = 0; row < PageControlCount; ++row) {
        places[row] = PageControls[row].place;
        if (const auto width = widthById.find(PageControls[row].id); width != widthById.end()) {
            places[row].width = width->second;
        }
    }
    return places;
}

std::string Describe(const LayoutRect& r)
{
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ") " + std::to_string(r.width) + "x" +
           std::to_string(r.height);
}

constexpr int PageWidth = 313;

}  // namespace

TEST_CASE("the least space between a caption and its control is the 4 pixels after \"Time in sec\"")
{
    CHECK(CaptionGap(PageControls) == 4);
}

TEST_CASE("room for captions: the fields of a page move right together, just far enough, only where a caption "
          "needs it")
{
    struct Case {
        const char* name;
        std::map<int, int> widths;
        std::map<int, int> leftById;  // the named controls' new left edges; every other control stays
    };
    const Case cases[] = {
        {"Windows' own Tahoma at 96 DPI (the table's widths)", {}, {}},
        {"a narrower font", {{IdLbLevel, 20}, {IdLabel2, 40}, {IdLbAufloesung, 30}}, {}},
        {"\"Time in sec\" ending exactly 4 pixels before its field", {{IdLabel2, 52}}, {}},
        {"\"Resolution\" ending exactly 4 pixels before its box", {{IdLbAufloesung, 52}}, {}},
        // Wine's Tahoma: "Time in sec" 60 pixels, ending 8 after the field's left edge less the gap.
        {"\"Time in sec\" 8 pixels too wide", {{IdLabel2, 60}}, {{IdSeBots, 112}, {IdSeTime, 112}}},
        {"\"Bots\" and \"Time in sec\" too wide, the wider counts",
         {{IdLabel1, 58}, {IdLabel2, 55}},
         {{IdSeBots, 110}, {IdSeTime, 110}}},
        // The check box stands 2 pixels right of the box above it, and still does.
        {"\"Sound\" too wide", {{IdLabel3, 60}}, {{IdComboBox2, 110}, {IdCbSound, 112}}},
        {"\"Level\" too wide, one field on its page", {{IdLbLevel, 53}}, {{IdComboBox1, 105}}},
        {"one page's caption moves nothing on another", {{IdLabel2, 61}, {IdLbAufloesung, 53}},
         {{IdSeBots, 113}, {IdSeTime, 113}, {IdComboBox2, 105}, {IdCbSound, 107}}},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        Places places = WithCaptionWidths(c.widths);
        const Places before = places;
        MakeRoomForCaptions(PageControls, places, 4, PageWidth);
        for (std::size_t row = 0; row < PageControlCount; ++row) {
            CAPTURE(PageControls[row].name);
            LayoutRect expected = before[row];
            if (const auto left = c.leftById.find(PageControls[row].id); left != c.leftById.end()) {
                expected.left = left->second;
            }
            CHECK(Describe(places[row]) == Describe(expected));
        }
    }
}

TEST_CASE("room for captions: a field pushed to the page's edge is narrowed to end a gap before it, no further "
          "than to a square")
{
    // "Time in sec" ending at 48 + 150: the fields would start at 202 and,
    // 145 wide, end past the page's 313 pixels.
    Places places = WithCaptionWidths({{IdLabel2, 150}});
    MakeRoomForCaptions(PageControls, places, 4, PageWidth);
    for (int id : {IdSeBots, IdSeTime}) {
        CAPTURE(id);
        const LayoutRect& field = places[RowOf(id)];
        CHECK(field.left == 202);
        CHECK(field.left + field.width == PageWidth - 4);
    }

    // A caption that leaves no room at all: the field keeps its height as
    // its width, whatever the page's edge says.
    places = WithCaptionWidths({{IdLabel2, 300}});
    MakeRoomForCaptions(PageControls, places, 4, PageWidth);
    CHECK(places[RowOf(IdSeTime)].left == 352);
    CHECK(places[RowOf(IdSeTime)].width == 22);
}

TEST_CASE("room for captions at a larger scale: the gap and the page's width come scaled")
{
    // At 144 DPI: the fields at 156, "Time in sec" at 72 and 87 pixels wide
    // in Wine's Tahoma, the gap 6.
    Places places{};
    for (std::size_t row = 0; row < PageControlCount; ++row) {
        const LayoutRect& p = PageControls[row].place;
        places[row] = {p.left * 3 / 2, p.top * 3 / 2, p.width * 3 / 2, p.height * 3 / 2};
    }
    places[RowOf(IdLabel2)].width = 87;
    MakeRoomForCaptions(PageControls, places, 6, PageWidth * 3 / 2);
    CHECK(places[RowOf(IdSeBots)].left == 165);
    CHECK(places[RowOf(IdSeTime)].left == 165);
    CHECK(places[RowOf(IdComboBox1)].left == 156);
    CHECK(places[RowOf(IdComboBox2)].left == 156);
}
