#pragma once
// File operations on UTF-8 paths, as the engine configuration needs them,
// through the wide functions: a full path of any length ("\\?\" is put
// before it) and any user name work.

#include <optional>
#include <string>

namespace win32 {

bool FileExists(const std::string& path);  // exists and is not a directory
bool FolderExists(const std::string& path);
bool IsReadOnly(const std::string& path);
bool ClearReadOnly(const std::string& path);
bool CopyFileNoReplace(const std::string& from, const std::string& to);
bool RemoveFile(const std::string& path);
bool MoveFileNoReplace(const std::string& from, const std::string& to);
// MoveFileExW with MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH; a
// read-only file in the way is refused.
bool MoveFileReplacing(const std::string& from, const std::string& to);
// The bytes written over an existing file through a handle that shares
// everything, the file cut there and flushed. Not atomic.
bool OverwriteInPlace(const std::string& path, const std::string& bytes);
std::optional<std::string> ReadWholeFile(const std::string& path);
// CREATE_NEW, the bytes written and flushed; on failure nothing is left.
bool CreateNewFile(const std::string& path, const std::string& bytes);
// Writes bytes to tempPath and flushes them, then puts it in place of path in
// one step (a replacing rename), keeping path's attributes. On failure path is
// untouched and tempPath removed (also when another program holds path open).
bool ReplaceFileContents(const std::string& path, const std::string& tempPath,
                         const std::string& bytes);
// The system error code of the last of these functions that failed on this
// thread.
unsigned long LastFailure();
// GetFinalPathNameByHandleW without its "\\?\"; path itself when it names no
// file.
std::string FinalPath(const std::string& path);

// The Documents folder (CSIDL_PERSONAL) from SHGetKnownFolderPath where
// Windows has it (any length), other folders and the fallback from
// SHGetFolderPathW (from SHFolder.dll) with SHGFP_TYPE_CURRENT; when neither
// gives it, the current directory. Made a whole, normalised path
// (GetFullPathNameW); always ends in a backslash.
std::string GetSpecialFolder(int csidl);
std::string CurrentFolder();  // ends in a backslash
bool ChangeCurrentDirectory(const std::string& path);

}  // namespace win32
