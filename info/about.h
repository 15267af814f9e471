#pragma once
// The About page's text: version, authors, contact, Windows and memory.

#include <string>

#include "app/platform.h"

// The caption of the About label, as the page needs it: set, and read back.
class TextControl {
public:
    virtual ~TextControl() = default;
    virtual std::string GetText() = 0;
    virtual void SetText(const std::string& text) = 0;
};

// Rebuilds the label's text; called when the About page is about to be shown.
// Throws ERegistryException when a registry value is not a readable text.
void UpdateAboutText(Platform& platform, TextControl& label);

std::string GetFileVersionText(Platform& platform, const std::string& fileName);
std::string GetWindowsVersionText(Platform& platform);
