#pragma once
// What a caption shows: a single "&" marks the letter after it as the Alt
// letter and is not drawn; "&&" is drawn as one "&". Screen readers get the
// text as shown, and the Alt letter as a shortcut.

#include <string>
#include <string_view>

// The letter after the first single "&" of a caption, in lower case; 0 if none.
char AccelCharOf(const char* caption);

std::string WithoutMnemonicMarkers(std::string_view caption);

// "Alt+" and the caption's Alt letter in upper case; "" when it has none.
std::string AltShortcutOf(std::string_view caption);
