#pragma once
// The main window's stored description: its frame (banner panel, notebook,
// pages) and every control on the pages, each with its page, its place at
// 96 DPI, its caption or items, the label that names it for screen readers
// and its Tab position. The form creates, places, re-places and describes its
// controls from this alone; the benchmark's floor builds its window from it.
// Plain data: the window's plain logic and its native tests read it too.

#include <cstddef>
#include <cstdint>
#include <span>

#include "app/control_ids.h"
#include "app/lists.h"

struct LayoutRect {
    int left, top, width, height;
};

// The frame. Page controls are relative to their page; the pages' area
// starts at (4, 24) in the notebook.
namespace layout {
inline constexpr int ClientWidth = 321;
inline constexpr int ClientHeight = 296;
inline constexpr LayoutRect Panel1{0, 0, 321, 161};
inline constexpr LayoutRect Image1{1, 1, 319, 161};  // in Panel1
inline constexpr int PanelBevel = 1;
inline constexpr LayoutRect TabbedNotebook1{0, 161, 321, 135};
inline constexpr LayoutRect Page{4, 24, 313, 107};  // in the notebook
inline constexpr int FontHeight = -11;              // Tahoma, 8 pt
inline constexpr int BannerWidth = 400;
inline constexpr int BannerHeight = 200;
}  // namespace layout

inline constexpr int PageCount = 4;
inline constexpr int AboutPage = 3;  // its text is rebuilt each time it is about to show
inline constexpr const char* PageCaptions[PageCount] = {"&Global", "&Software Settings",
                                                        "&Hardware Settings", "&About"};

enum class ControlKind { Label, ComboBox, SpeedButton, SpinEdit, CheckBox };

struct SpinSettings {
    std::int32_t value = 0;
    std::int32_t minValue = 0;  // equal bounds: no bound at all
    std::int32_t maxValue = 0;
    int maxLength = 0;  // characters; 0: no limit
};

struct ControlDescription {
    const char* name;  // what the form calls it
    ControlKind kind;
    int page;
    int id;
    LayoutRect place;  // at 96 DPI, in its page
    const char* caption = nullptr;              // labels and buttons; "&" marks the Alt letter
    std::span<const char* const> items = {};   // combo boxes
    int selected = -1;                          // combo boxes: the item selected at the start
    SpinSettings spin = {};                     // spin edits
    int namedBy = 0;    // the label whose caption names it for screen readers; 0: its own caption
    int tabOrder = -1;  // its place among the tab stops of its page; -1: not a tab stop
};

namespace description {
constexpr ControlDescription Label(const char* name, int page, int id, LayoutRect place, const char* caption)
{
    return {name, ControlKind::Label, page, id, place, caption};
}
// Flat, never focused: pressed with the mouse or the Alt letter.
constexpr ControlDescription SpeedButton(const char* name, int page, int id, LayoutRect place, const char* caption)
{
    return {name, ControlKind::SpeedButton, page, id, place, caption};
}
constexpr ControlDescription ComboBox(const char* name, int page, int id, LayoutRect place,
                                      std::span<const char* const> items, int selected, int namedBy, int tabOrder)
{
    return {name, ControlKind::ComboBox, page, id, place, nullptr, items, selected, {}, namedBy, tabOrder};
}
constexpr ControlDescription SpinEdit(const char* name, int page, int id, LayoutRect place, SpinSettings spin,
                                      int namedBy, int tabOrder)
{
    return {name, ControlKind::SpinEdit, page, id, place, nullptr, {}, -1, spin, namedBy, tabOrder};
}
// Without a caption of its own: the label beside it names it.
constexpr ControlDescription CheckBox(const char* name, int page, int id, LayoutRect place, int namedBy,
                                      int tabOrder)
{
    return {name, ControlKind::CheckBox, page, id, place, nullptr, {}, -1, {}, namedBy, tabOrder};
}
}  // namespace description

// In the order they are made: each label just before the control it names,
// so that screen readers and the Tab order see them in that order.
inline constexpr ControlDescription PageControls[] = {
    // Page 0, "&Global"
    description::Label("lbLevel", 0, IdLbLevel, {48, 12, 25, 13}, "Level"),
    description::ComboBox("ComboBox1", 0, IdComboBox1, {104, 9, 145, 21}, LevelItems, DefaultLevelIndex,
                          IdLbLevel, 0),
    description::SpeedButton("SpeedButton1", 0, IdSpeedButton1, {32, 54, 80, 37}, "&Run"),
    description::SpeedButton("SpeedButton2", 0, IdSpeedButton2, {118, 54, 80, 37}, "Re&sult"),
    description::SpeedButton("SpeedButton3", 0, IdSpeedButton3, {204, 54, 80, 37}, "&Exit"),
    // Page 1, "&Software Settings"
    description::Label("Label1", 1, IdLabel1, {48, 12, 21, 13}, "Bots"),
    description::SpinEdit("seBots", 1, IdSeBots, {104, 9, 145, 22}, {12, 0, 0, 0}, IdLabel1, 0),
    description::Label("Label2", 1, IdLabel2, {48, 35, 52, 13}, "Time in sec"),
    description::SpinEdit("seTime", 1, IdSeTime, {104, 32, 145, 22}, {60, 0, 200, 3}, IdLabel2, 1),
    // Page 2, "&Hardware Settings"
    description::Label("LbAufloesung", 2, IdLbAufloesung, {48, 12, 50, 13}, "Resolution"),
    description::ComboBox("ComboBox2", 2, IdComboBox2, {104, 9, 145, 21}, ResolutionItems,
                          FallbackResolutionIndex, IdLbAufloesung, 0),
    description::Label("Label3", 2, IdLabel3, {48, 35, 30, 13}, "Sound"),
    description::CheckBox("cbSound", 2, IdCbSound, {106, 37, 97, 17}, IdLabel3, 1),
    // Page 3, "&About": filled when the page is about to show
    description::Label("lbAbout", AboutPage, IdLbAbout, {48, 12, 3, 13}, ""),
};

inline constexpr std::size_t PageControlCount = std::size(PageControls);

// The row of the control with this id; PageControlCount when there is none.
constexpr std::size_t RowOf(int id)
{
    std::size_t row = 0;
    while (row < PageControlCount && PageControls[row].id != id) {
        ++row;
    }
    return row;
}

// The window's Tab order is the order its controls are made in: each page's
// tab stops stand in the table in their Tab order, 0, 1, 2 ..., and only the
// kinds that take the focus (the classes of app/page_controls_win.h say
// which) are tab stops.
constexpr bool TabOrderFollowsTable(bool (*takesFocus)(ControlKind))
{
    for (int page = 0; page < PageCount; ++page) {
        int next = 0;
        for (const ControlDescription& control : PageControls) {
            const bool focusable = takesFocus(control.kind);
            if (control.page != page) {
                continue;
            }
            if (focusable != (control.tabOrder >= 0) || (focusable && control.tabOrder != next++)) {
                return false;
            }
        }
    }
    return true;
}

// Every control that a label names is named by a label on its own page that
// comes before it.
constexpr bool NamesComeFromLabelsBefore()
{
    for (std::size_t row = 0; row < PageControlCount; ++row) {
        const int label = PageControls[row].namedBy;
        if (label == 0) {
            continue;
        }
        const std::size_t at = RowOf(label);
        if (at >= row || PageControls[at].kind != ControlKind::Label ||
            PageControls[at].page != PageControls[row].page) {
            return false;
        }
    }
    return true;
}
static_assert(NamesComeFromLabelsBefore(), "a control is named by a label before it on its page");
