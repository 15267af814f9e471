#pragma once
// The application's title: the task-bar entry, the main window's caption and
// the caption of every error report.

inline constexpr const char* ApplicationTitle = "Tarvelo";
