#pragma once
// What the program asks of the file system: the engine configuration's
// backup, patch and restore, the game's folders, the current directory.

#include <optional>
#include <string>

// Shell folder id of the user's Documents folder (CSIDL_PERSONAL).
inline constexpr int CsidlPersonal = 5;

// Method names avoid those that <windows.h> turns into macros (DeleteFile,
// CopyFile, GetCurrentDirectory ...), so that every translation unit sees the
// same class.
class FileSystem {
public:
    virtual ~FileSystem() = default;

    // Paths are UTF-8 and may be longer than MAX_PATH.
    virtual bool FileExists(const std::string& path) = 0;  // exists and is not a directory
    virtual bool FolderExists(const std::string& path) = 0;
    virtual bool IsReadOnly(const std::string& path) = 0;
    // Only for files of our own (the journal, our backup, temporary files),
    // which a user or a copy tool may have marked so.
    virtual bool ClearReadOnly(const std::string& path) = 0;
    virtual bool CopyFileNoReplace(const std::string& from, const std::string& to) = 0;
    virtual bool RemoveFile(const std::string& path) = 0;
    virtual bool MoveFileNoReplace(const std::string& from, const std::string& to) = 0;
    // Puts `from` in place of `to` in one step (a rename), whether or not
    // `to` exists, and on disk before it returns. False leaves both as they
    // were: also when another program holds `to` open, whatever it shares.
    virtual bool MoveFileReplacing(const std::string& from, const std::string& to) = 0;
    virtual std::optional<std::string> ReadWholeFile(const std::string& path) = 0;
    // Makes a file that is not there yet with these bytes, on disk before it
    // returns. False when path is taken or cannot be written; nothing is left
    // there then.
    virtual bool CreateNewFile(const std::string& path, const std::string& bytes) = 0;
    // Writes bytes to tempPath, flushed, and puts it in place of path with
    // one replacing rename, keeping path's attributes. False leaves path
    // untouched and tempPath removed: also when another program holds path
    // open, whatever it shares.
    virtual bool ReplaceFileContents(const std::string& path, const std::string& tempPath,
                                     const std::string& bytes) = 0;
    // Writes bytes over an existing file through one handle that shares
    // everything, cuts it there and flushes it: the only write a file held
    // open with write sharing allows. Not atomic: false (a holder that does
    // not share writing, a full drive) may leave the file torn, and so may a
    // crash meanwhile.
    virtual bool OverwriteInPlace(const std::string& path, const std::string& bytes) = 0;
    // The system's reason why the last file operation above failed, as one
    // sentence for a message ("There is not enough space on the disk.").
    virtual std::string FailureReason() = 0;
    // The file that path names once every link on the way is followed (a
    // symbolic link's target, a folder reached through a junction); path
    // itself when it names no file or cannot be followed.
    virtual std::string FinalPath(const std::string& path) = 0;

    // A shell special folder ending in a backslash, or the current directory
    // (also ending in one) when the shell cannot give it.
    virtual std::string GetSpecialFolder(int csidl) = 0;
    virtual std::string CurrentFolder() = 0;  // ends in a backslash
    virtual void ChangeCurrentDirectory(const std::string& path) = 0;
};
