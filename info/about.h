#pragma once
// The About page's text: version, authors, contact, Windows and memory.

#include <string>

#include "core/system_information.h"

// The caption of the About label, as the page needs it: set, and read back.
class TextControl {
public:
    virtual ~TextControl() = default;
    virtual std::string GetText() = 0;
    virtual void SetText(const std::string& text) = 0;
};

// Rebuilds the label's text; called when the About page is about to be shown.
// Throws ERegistryException when a registry value is not a readable text.
void UpdateAboutText(SystemInformation& system, TextControl& label);

std::string GetFileVersionText(SystemInformation& system, const std::string& fileName);
// "<name> (version <version>)". On NT the name is ProductName; the version is
// CurrentMajorVersionNumber.CurrentMinorVersionNumber.CurrentBuildNumber
// where the registry has all three (two numbers and a build that is a
// decimal number), else CurrentVersion as before Windows 10; from build 22000
// on, a name that says "Windows 10" (as a whole word) says "Windows 11".
std::string GetWindowsVersionText(SystemInformation& system);

// The pieces of the text, exposed for the tests.

// "%d.%d.%d.%d" of the four numbers, or "0" when the file has no version.
std::string FormatFileVersion(const std::optional<FileVersionNumbers>& numbers);
// A byte count as whole megabytes, "%.0f MB" with exact halves rounded up.
std::string FormatMegabytes(std::uint64_t bytes);
// The text of one registry value as the Windows line reads it: empty when the
// value is missing or empty; throws ERegistryException when the data could not
// be read or is not a string.
std::string RegistryText(const std::string& valueName, const RegistryValueRaw& raw);
// The number of a REG_DWORD value; nothing when it is missing, unreadable or
// of another type or size.
std::optional<std::uint32_t> RegistryDword(const RegistryValueRaw& raw);
