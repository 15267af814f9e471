#pragma once
// Names and roles of the main window's controls for screen readers.

#include <windows.h>

// Gives each control of the form (found by its id) what a screen reader
// reads: the level box "Level", the buttons "Run", "Result", "Exit", the tabs
// by their captions, and so on.
void DescribeControlsForScreenReaders(HWND form);
