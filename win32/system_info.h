#pragma once
// What the About page reads from the system: memory, the module's path and
// version, the platform id and registry values. Names and texts are UTF-8 on
// our side and go through the W functions.

#include <windows.h>

#include <optional>
#include <string>

#include "core/system_information.h"

namespace win32 {

MemoryStatus GetMemoryStatus();  // GlobalMemoryStatusEx
// GetModuleFileNameW of a module, the running exe unless given, whatever the
// path's length.
std::string GetModulePath(HMODULE module = nullptr);
// The fixed file info's file version; nullopt when the file has none.
std::optional<FileVersionNumbers> GetFileVersion(const std::string& fileName);
std::uint32_t GetWindowsPlatformId();  // GetVersionExA's dwPlatformId
// Opens root\keyPath for reading and queries one value twice (size, then
// data). The data of a REG_SZ or REG_EXPAND_SZ value comes back as UTF-8,
// that of any other type as the registry holds it.
RegistryValueRaw QueryRegistryValue(HKEY root, const std::string& keyPath,
                                    const std::string& valueName);

}  // namespace win32
