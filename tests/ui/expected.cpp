#include "tests/ui/expected.h"

#include <windows.h>

#include <regex>

#include "tests/ui/harness.h"

namespace ui {

namespace {

constexpr const char* WindowsNtKey = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

std::string MachineRegistryText(const char* name)
{
    char value[256] = {};
    DWORD size = sizeof value;
    if (RegGetValueA(HKEY_LOCAL_MACHINE, WindowsNtKey, name, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS) {
        return {};
    }
    return value;
}

std::optional<DWORD> MachineRegistryNumber(const char* name)
{
    DWORD value = 0;
    DWORD size = sizeof value;
    if (RegGetValueA(HKEY_LOCAL_MACHINE, WindowsNtKey, name, RRF_RT_REG_DWORD, nullptr, &value, &size) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    return value;
}

// The Windows line as the About page builds it from this prefix's registry:
// major.minor.build where the three are there, and Windows 11 named so.
std::string WindowsLine()
{
    std::string name = MachineRegistryText("ProductName");
    std::string version = MachineRegistryText("CurrentVersion");
    const auto major = MachineRegistryNumber("CurrentMajorVersionNumber");
    const auto minor = MachineRegistryNumber("CurrentMinorVersionNumber");
    const std::string build = MachineRegistryText("CurrentBuildNumber");
    if (major && minor && std::regex_match(build, std::regex("[0-9]{1,9}"))) {
        version = std::to_string(*major) + "." + std::to_string(*minor) + "." + std::to_string(std::stoul(build));
        if (std::stoul(build) >= 22000) {
            name = std::regex_replace(name, std::regex("Windows 10(?![0-9])"), "Windows 11",
                                      std::regex_constants::format_first_only);
        }
    }
    return name + " (version " + version + ")";
}

}  // namespace

std::string StatsFolderParameters(const std::filesystem::path& documents)
{
    return "/e,\"" + ToUtf8(documents.wstring()) + "\\My Games\\Unreal Tournament 3 Demo\\UTGame\\Stats\\\"";
}

std::string AboutTextBeforeMemory()
{
    const std::string windows = WindowsLine();
    return "Version 0.2.0.35 - October 2007\n\r"
           "Author: Brannoc && Kessaly\n\r"
           "e-mail: tarvelo@example.org\n\r"
           "\n\r" +
           windows + "\n\r";
}

std::optional<MemoryFigures> ParseMemoryLine(const std::string& line)
{
    std::smatch memory;
    if (!std::regex_match(line, memory, std::regex("Memory: ([0-9]+) MB / ([0-9]+) MB"))) return std::nullopt;
    return MemoryFigures{std::stoull(memory[1]), std::stoull(memory[2])};
}

}  // namespace ui
