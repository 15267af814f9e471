#include "info/about.h"

#include <charconv>

#include "core/errors.h"
#include "resources/version.h"

namespace {

// Line feed then carriage return: the label shows the pair as one break.
constexpr const char* LineBreak = "\n\r";

std::string ReadRegistryText(SystemInformation& system, const char* keyPath, const char* valueName)
{
    return RegistryText(valueName, system.QueryLocalMachineValue(keyPath, valueName));
}

std::optional<std::uint32_t> ReadRegistryDword(SystemInformation& system, const char* keyPath,
                                                const char* valueName)
{
    return RegistryDword(system.QueryLocalMachineValue(keyPath, valueName));
}

// The text of a value that is no reason to fail the line: empty where
// RegistryText would raise an error.
std::string ReadRegistryTextQuietly(SystemInformation& system, const char* keyPath, const char* valueName)
{
    const RegistryValueRaw raw = system.QueryLocalMachineValue(keyPath, valueName);
    if (!raw.dataQueryOk || (raw.type != RegSz && raw.type != RegExpandSz)) {
        return "";
    }
    return RegistryText(valueName, raw);
}

// A whole decimal number, nothing before or after it.
std::optional<std::uint32_t> DecimalNumber(const std::string& text)
{
    std::uint32_t number = 0;
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, number);
    if (text.empty() || error != std::errc{} || at != end) {
        return std::nullopt;
    }
    return number;
}

// CurrentVersion says 6.3 from Windows 8.1 on. Windows 10 and later tell the
// truth in three other values: major.minor.build, and the build on its own.
// Nothing where one of them is missing or odd (Windows 7, 8.1); they raise
// no error, so an odd one leaves the line as it was before Windows 10.
struct ModernVersion {
    std::string text;
    std::uint32_t build = 0;
};

std::optional<ModernVersion> ReadModernVersion(SystemInformation& system, const char* key)
{
    const auto major = ReadRegistryDword(system, key, "CurrentMajorVersionNumber");
    if (!major) {
        return std::nullopt;
    }
    const auto minor = ReadRegistryDword(system, key, "CurrentMinorVersionNumber");
    const auto build = DecimalNumber(ReadRegistryTextQuietly(system, key, "CurrentBuildNumber"));
    if (!minor || !build) {
        return std::nullopt;
    }
    return ModernVersion{std::to_string(*major) + "." + std::to_string(*minor) + "." + std::to_string(*build),
                         *build};
}

// Windows 11 is the first build with this number; its registry still calls
// it "Windows 10".
constexpr std::uint32_t FirstWindows11Build = 22000;

// Whether the name's word ends at this place: at its end, or at a character
// that is no letter or digit. Bytes above 127 belong to letters (UTF-8).
bool WordEndsAt(const std::string& name, std::size_t at)
{
    if (at == name.size()) {
        return true;
    }
    const auto c = static_cast<unsigned char>(name[at]);
    const bool digit = c >= '0' && c <= '9';
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c > 127;
    return !digit && !letter;
}

// "Windows 10" as a whole word in name becomes "Windows 11", the rest kept.
// A name Windows never writes ("Windows 100", "Windows 10Pro") stays as it is.
std::string NamedWindows11(std::string name)
{
    const std::string ten = "Windows 10";
    for (auto at = name.find(ten); at != std::string::npos; at = name.find(ten, at + 1)) {
        const auto after = at + ten.size();
        if (WordEndsAt(name, after)) {
            name[after - 1] = '1';
            break;
        }
    }
    return name;
}

}  // namespace

std::string FormatFileVersion(const std::optional<FileVersionNumbers>& numbers)
{
    if (!numbers) {
        return "0";
    }
    const auto& n = *numbers;
    return std::to_string(n[0]) + "." + std::to_string(n[1]) + "." + std::to_string(n[2]) + "." +
           std::to_string(n[3]);
}

std::string FormatMegabytes(std::uint64_t bytes)
{
    // Integer rounding: printf's "%.0f" would round exact halves to even.
    constexpr std::uint64_t megabyte = 1024 * 1024;
    const std::uint64_t whole = bytes / megabyte + (bytes % megabyte >= megabyte / 2 ? 1 : 0);
    return std::to_string(whole) + " MB";
}

std::string RegistryText(const std::string& valueName, const RegistryValueRaw& raw)
{
    if (!raw.sizeQueryOk || raw.size == 0) {
        return "";
    }
    if (!raw.dataQueryOk) {
        throw ERegistryException("Failed to get data for '" + valueName + "'");
    }
    if (raw.type != RegSz && raw.type != RegExpandSz) {
        throw ERegistryException("Invalid data type for '" + valueName + "'");
    }
    // Environment references in an expandable string stay as written.
    return raw.data.substr(0, raw.data.find('\0'));
}

std::optional<std::uint32_t> RegistryDword(const RegistryValueRaw& raw)
{
    if (!raw.sizeQueryOk || !raw.dataQueryOk || raw.type != RegDword || raw.data.size() != 4) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = value << 8 | static_cast<unsigned char>(raw.data[static_cast<std::size_t>(i)]);
    }
    return value;
}

std::string GetFileVersionText(SystemInformation& system, const std::string& fileName)
{
    return FormatFileVersion(system.GetFileVersion(fileName));
}

std::string GetWindowsVersionText(SystemInformation& system)
{
    std::string name;
    std::string version;
    switch (system.GetWindowsPlatformId()) {
    case PlatformWin32s:
        name = "Windows 3.1";
        break;
    case PlatformWin32Windows: {
        const char* key = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
        name = ReadRegistryText(system, key, "ProductName");
        version = ReadRegistryText(system, key, "VersionNumber");
        break;
    }
    case PlatformWin32Nt: {
        const char* key = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
        name = ReadRegistryText(system, key, "ProductName");
        version = ReadRegistryText(system, key, "CurrentVersion");
        if (const auto modern = ReadModernVersion(system, key)) {
            version = modern->text;
            if (modern->build >= FirstWindows11Build) {
                name = NamedWindows11(name);
            }
        }
        break;
    }
    default:
        break;
    }
    return name + " (version " + version + ")";
}

void UpdateAboutText(SystemInformation& system, TextControl& label)
{
    // One memory reading, taken before anything else, gives both figures.
    const MemoryStatus memory = system.GetMemoryStatus();
    const std::string fileVersion = GetFileVersionText(system, system.GetModulePath());

    // Stage 1 replaces the caption, so repeated visits start afresh.
    label.SetText("Version " + fileVersion + " - October 2007" + LineBreak +
                  "Author: Brannoc && Kessaly" + LineBreak +  // the label shows "&&" as "&"
                  "e-mail: " TARVELO_CONTACT + LineBreak + LineBreak);

    // Stage 2: a registry error escapes here and leaves the first four lines.
    std::string text = label.GetText();
    text += GetWindowsVersionText(system);
    text += LineBreak;
    label.SetText(text);

    text = label.GetText();
    // Some systems report more available than total memory (a 32-bit process
    // under emulation saw 24.8 GB of 3.8 GB): nothing is in use then, rather
    // than a wrapped-around figure.
    const std::uint64_t inUse =
        memory.availPhys > memory.totalPhys ? 0 : memory.totalPhys - memory.availPhys;
    const std::string used = FormatMegabytes(inUse);
    const std::string total = FormatMegabytes(memory.totalPhys);
    label.SetText(text + "Memory: " + used + " / " + total);
}
