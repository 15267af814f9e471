#pragma once
// What the program asks of the file system: the engine configuration's
// backup, patch and restore, the game's folders, the current directory.

#include <optional>
#include <string>

// Shell folder id of the user's Documents folder (CSIDL_PERSONAL).
inline constexpr int CsidlPersonal = 5;

// Method names avoid those that <windows.h> turns into macros (DeleteFile,
// CopyFile, ...), so that every translation unit sees the same class.
class FileSystem {
public:
    virtual ~FileSystem() = default;

    // Paths are ANSI (code page 1252) texts.
    virtual bool FileExists(const std::string& path) = 0;  // exists and is not a directory
    virtual bool IsReadOnly(const std::string& path) = 0;
    virtual bool CopyFileNoReplace(const std::string& from, const std::string& to) = 0;
    virtual bool RemoveFile(const std::string& path) = 0;
    virtual bool MoveFileNoReplace(const std::string& from, const std::string& to) = 0;
    virtual std::optional<std::string> ReadWholeFile(const std::string& path) = 0;
    // Writes bytes to tempPath and puts it in place of path with one replace,
    // keeping path's attributes. False leaves path untouched.
    virtual bool ReplaceFileContents(const std::string& path, const std::string& tempPath,
                                     const std::string& bytes) = 0;

    // A shell special folder ending in a backslash, or the current directory
    // (also ending in one) when the shell cannot give it.
    virtual std::string GetSpecialFolder(int csidl) = 0;
    virtual void ChangeCurrentDirectory(const std::string& path) = 0;
};
