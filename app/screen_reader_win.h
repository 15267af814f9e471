#pragma once
// Names and roles of the main window's controls for screen readers.

#include "app/page_controls_win.h"

// Gives each control on the pages what a screen reader reads: the level box
// "Level", the buttons "Run", "Result", "Exit", and so on. The pages and the
// tab row read as their captions by themselves.
void DescribeControlsForScreenReaders(PageControlSet& controls);
