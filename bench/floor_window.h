#pragma once
// Tarvelo's window made of standard controls and nothing of its own, from
// Tarvelo's own description of it (app/form_description.h), so that it has
// the same kinds and numbers of windows: a hidden application window; a
// layered main window at opacity 0 with a 15 ms timer; a panel with a
// 319 x 159 picture; a tab control with its tabs and pages; and each page
// control as the nearest standard control (a label as a static text, a combo
// box as an editable drop-down combo box with its items, a flat button as a
// button, a spin edit as an edit box with an up-down control, a check box as
// a check box), each in one call, with one Tahoma font, at the table's places
// and with the table's ids; no picture decoded, no text measured, no
// controls of its own classes. The floor shows it; the bare program does the
// Run's and the About page's work in it.

#include <windows.h>

#include "app/form_description.h"

struct FloorWindow {
    HWND main = nullptr;
    HWND tabs = nullptr;
    HWND pages[PageCount] = {};
};

// Made hidden, page 0 shown. The main window and the hidden application
// window are of class className with mainProcedure; the pages have
// pageProcedure, which gets the notifications of the controls on them.
// Nothing in main when the window could not be made.
FloorWindow CreateFloorWindow(HINSTANCE instance, const char* className, WNDPROC mainProcedure,
                              WNDPROC pageProcedure);

// Shows it as Tarvelo shows its window: shown normally, the tab row
// focused, painted.
void ShowFloorWindow(const FloorWindow& window);
