#pragma once
// File operations on ANSI paths, as the engine configuration needs them.

#include <optional>
#include <string>

namespace win32 {

bool FileExists(const std::string& path);  // exists and is not a directory
bool IsReadOnly(const std::string& path);
bool CopyFileNoReplace(const std::string& from, const std::string& to);
bool RemoveFile(const std::string& path);
bool MoveFileNoReplace(const std::string& from, const std::string& to);
std::optional<std::string> ReadWholeFile(const std::string& path);
// Writes bytes to tempPath, then replaces path with it in one step (ReplaceFileA),
// keeping path's attributes. On failure path is untouched and tempPath removed.
bool ReplaceFileContents(const std::string& path, const std::string& tempPath,
                         const std::string& bytes);

// SHGetFolderPathA (from SHFolder.dll) with SHGFP_TYPE_CURRENT; anything but
// S_OK gives the current directory. Always ends in a backslash.
std::string GetSpecialFolder(int csidl);

}  // namespace win32
