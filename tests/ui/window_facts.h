#pragma once
// The main window as the user sees it, written down once for every test that
// looks at it: the frame, the pages and their letters, and each control with
// its page, class, caption, the name and role a screen reader reads, its
// place at 96 DPI, its Tab position and the label that names it. The
// window, caption, screen-reader, keyboard and layout tests draw from here.
//
// Written by hand from what the window shows and promises, never read from
// the program's own description (app/): the tests judge that description.

#include <windows.h>
#include <oleacc.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "win32/controls/class_names.h"

namespace ui {

// The frame, at 96 DPI: the client area, the banner panel at its top, the
// notebook below it and the pages' area inside the notebook.
struct FrameFact {
    int clientWidth, clientHeight;
    int panelLeft, panelTop;
    int notebookLeft, notebookTop;
    int pageLeft, pageTop;  // in the notebook
};
inline constexpr FrameFact Frame{321, 296, 0, 0, 0, 161, 4, 24};

struct PageFact {
    int id;                // the page's window
    const char* caption;   // its tab's caption; "&" marks the Alt letter
    const char* name;      // what a screen reader reads for the tab and the page
    const char* shortcut;  // ... and as the tab's shortcut
};

inline constexpr PageFact Pages[] = {
    {110, "&Global", "Global", "Alt+G"},
    {111, "&Software Settings", "Software Settings", "Alt+S"},
    {112, "&Hardware Settings", "Hardware Settings", "Alt+H"},
    {113, "&About", "About", "Alt+A"},
};
inline constexpr int PageCount = static_cast<int>(std::size(Pages));
// The page whose text is built each time it shows.
inline constexpr int AboutPage = 3;

enum class Parent { Form, Panel, Page };
// Labels take the size of their caption, combo boxes the height of their font.
enum class Sizing { Fixed, ByText, ByFont };

struct Place96 {
    int left, top, width, height;
};

struct ControlFact {
    const char* control;  // the window's own name for it
    int id;
    const char* what;  // how the tests' messages call it
    int page;          // -1: part of the frame
    Parent parent;
    const char* className;
    const char* text;  // its window text at the start; null: the screen decides, or no fixed text
    Place96 place;     // in its parent
    Sizing size;
    // What a screen reader reads: its name (null: a label's own caption, the
    // caption of the label that names a field, else nothing of ours; see
    // ReaderName), role and shortcut. A field reads its text as its value,
    // anything else nothing.
    const char* name;
    LONG role;
    const char* shortcut;
    int tabOrder;  // its place among the tab stops of its page; -1: Tab passes it by
    int namedBy;   // the label whose caption names it; 0: none
};

inline constexpr LONG StaticText = ROLE_SYSTEM_STATICTEXT;
inline constexpr int NoTab = -1;

inline constexpr ControlFact Controls[] = {
    // The frame.
    {"Panel1", 100, "the banner panel", -1, Parent::Form, TARVELO_PANEL_CLASS, nullptr, {0, 0, 321, 161},
     Sizing::Fixed, nullptr, 0, nullptr, NoTab, 0},
    {"Image1", 101, "the banner", -1, Parent::Panel, TARVELO_IMAGE_CLASS, nullptr, {1, 1, 319, 161}, Sizing::Fixed,
     nullptr, 0, nullptr, NoTab, 0},
    {"TabbedNotebook1", 102, "the tab row", -1, Parent::Form, "SysTabControl32", nullptr, {0, 161, 321, 135},
     Sizing::Fixed, "", ROLE_SYSTEM_PAGETABLIST, "", NoTab, 0},
    // "&Global"
    {"lbLevel", 200, "the level label", 0, Parent::Page, TARVELO_LABEL_CLASS, "Level", {48, 12, 25, 13},
     Sizing::ByText, nullptr, StaticText, "", NoTab, 0},
    {"ComboBox1", 201, "the level box", 0, Parent::Page, "ComboBox", "DM-HeatRay_bot", {104, 9, 145, 21},
     Sizing::ByFont, nullptr, ROLE_SYSTEM_COMBOBOX, "", 0, 200},
    {"SpeedButton1", 202, "Run", 0, Parent::Page, TARVELO_SPEEDBUTTON_CLASS, "&Run", {32, 54, 80, 37}, Sizing::Fixed,
     "Run", ROLE_SYSTEM_PUSHBUTTON, "Alt+R", NoTab, 0},
    // Alt+S is the Software page's.
    {"SpeedButton2", 203, "Result", 0, Parent::Page, TARVELO_SPEEDBUTTON_CLASS, "Re&sult", {118, 54, 80, 37},
     Sizing::Fixed, "Result", ROLE_SYSTEM_PUSHBUTTON, "", NoTab, 0},
    {"SpeedButton3", 204, "Exit", 0, Parent::Page, TARVELO_SPEEDBUTTON_CLASS, "&Exit", {204, 54, 80, 37},
     Sizing::Fixed, "Exit", ROLE_SYSTEM_PUSHBUTTON, "Alt+E", NoTab, 0},
    // "&Software Settings"
    {"Label1", 210, "the bots label", 1, Parent::Page, TARVELO_LABEL_CLASS, "Bots", {48, 12, 21, 13}, Sizing::ByText,
     nullptr, StaticText, "", NoTab, 0},
    {"seBots", 211, "the bots field", 1, Parent::Page, "Edit", "12", {104, 9, 145, 22}, Sizing::Fixed, nullptr,
     ROLE_SYSTEM_SPINBUTTON, "", 0, 210},
    {"Label2", 212, "the time label", 1, Parent::Page, TARVELO_LABEL_CLASS, "Time in sec", {48, 35, 52, 13},
     Sizing::ByText, nullptr, StaticText, "", NoTab, 0},
    {"seTime", 213, "the time field", 1, Parent::Page, "Edit", "60", {104, 32, 145, 22}, Sizing::Fixed, nullptr,
     ROLE_SYSTEM_SPINBUTTON, "", 1, 212},
    // "&Hardware Settings"
    {"LbAufloesung", 220, "the resolution label", 2, Parent::Page, TARVELO_LABEL_CLASS, "Resolution",
     {48, 12, 50, 13}, Sizing::ByText, nullptr, StaticText, "", NoTab, 0},
    {"ComboBox2", 221, "the resolution box", 2, Parent::Page, "ComboBox", nullptr, {104, 9, 145, 21}, Sizing::ByFont,
     nullptr, ROLE_SYSTEM_COMBOBOX, "", 0, 220},
    {"Label3", 222, "the sound label", 2, Parent::Page, TARVELO_LABEL_CLASS, "Sound", {48, 35, 30, 13},
     Sizing::ByText, nullptr, StaticText, "", NoTab, 0},
    {"cbSound", 223, "the sound check box", 2, Parent::Page, "Button", "", {106, 37, 97, 17}, Sizing::Fixed, nullptr,
     ROLE_SYSTEM_CHECKBUTTON, "", 1, 222},
    // "&About": empty until the page first shows.
    {"lbAbout", 230, "the About text", AboutPage, Parent::Page, TARVELO_LABEL_CLASS, "", {48, 12, 3, 13},
     Sizing::ByText, nullptr, StaticText, "", NoTab, 0},
};

// --- Read from the table -------------------------------------------------------

inline const ControlFact& FactOf(int id)
{
    const auto* fact = std::find_if(std::begin(Controls), std::end(Controls), [id](const ControlFact& c) { return c.id == id; });
    return fact != std::end(Controls) ? *fact : Controls[0];
}

// What the tests' messages call a control; "no control" for 0.
inline std::string WhatIs(int id)
{
    if (id == 0) return "no control";
    for (const ControlFact& c : Controls) {
        if (c.id == id) return c.what;
    }
    return "another window";
}

inline std::vector<ControlFact> ControlsOnPage(int page)
{
    std::vector<ControlFact> controls;
    std::copy_if(std::begin(Controls), std::end(Controls), std::back_inserter(controls),
                 [page](const ControlFact& c) { return c.page == page; });
    return controls;
}

// The tab stops of a page in their Tab order.
inline std::vector<ControlFact> TabStopsOnPage(int page)
{
    std::vector<ControlFact> stops;
    for (const ControlFact& c : ControlsOnPage(page)) {
        if (c.tabOrder != NoTab) stops.push_back(c);
    }
    std::sort(stops.begin(), stops.end(), [](const ControlFact& a, const ControlFact& b) { return a.tabOrder < b.tabOrder; });
    return stops;
}

inline bool IsLabel(const ControlFact& c) { return std::strcmp(c.className, TARVELO_LABEL_CLASS) == 0; }
inline bool IsCheckBox(const ControlFact& c) { return std::strcmp(c.className, "Button") == 0; }

// The name a screen reader reads for a control: a label reads its caption,
// a field the caption of the label that names it; null: nothing of ours.
inline const char* ReaderName(const ControlFact& c)
{
    if (c.name != nullptr) return c.name;
    if (c.namedBy != 0) return FactOf(c.namedBy).text;
    return IsLabel(c) ? c.text : nullptr;
}

}  // namespace ui
