#include "tests/ui/expected.h"

#include <windows.h>

#include <regex>

#include "tests/ui/harness.h"

namespace ui {

namespace {

std::string MachineRegistryText(const char* name)
{
    char value[256] = {};
    DWORD size = sizeof value;
    if (RegGetValueA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", name,
                     RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS) {
        return {};
    }
    return value;
}

}  // namespace

std::string StatsFolderParameters(const std::filesystem::path& documents)
{
    return "/e,\"" + ToUtf8(documents.wstring()) + "\\My Games\\Unreal Tournament 3 Demo\\UTGame\\Stats\\\"";
}

std::string AboutTextBeforeMemory()
{
    const std::string windows =
        MachineRegistryText("ProductName") + " (version " + MachineRegistryText("CurrentVersion") + ")";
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
