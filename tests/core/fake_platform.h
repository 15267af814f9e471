#pragma once
// A Platform for the native tests: an in-memory file system, scripted answers
// for the dialogs and the system values, and a log of every call in order.

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/platform.h"

// The process ends here: thrown by the fake after the file change it was
// told to end at. Derived from nothing the program catches.
struct Crash {};

class FakePlatform : public Platform {
public:
    // The in-memory disk. Paths are compared as given.
    std::map<std::string, std::string> files;
    std::set<std::string> directories;
    std::set<std::string> readOnly;
    std::set<std::string> failCopy;     // copies to these targets fail
    std::set<std::string> failReplace;  // replaces of these paths fail
    std::set<std::string> failCreate;   // new files at these paths fail
    // Files another program holds open without delete sharing, as Windows
    // treats them: with read sharing they can still be read and copied; no
    // holder lets them be moved, replaced by a rename or deleted. One that
    // shares everything (sync clients) lets them be read and written in place.
    enum class Hold { ReadShared, Exclusive, FullShare };
    std::map<std::string, Hold> held;
    // Symbolic links: the link's path and the path it points to.
    std::map<std::string, std::string> links;
    // Writes in place to these paths that make them longer stop half way,
    // as on a full drive.
    std::set<std::string> shortWrites;
    // Folders that cannot be reached (a share gone): nothing under them is there.
    std::set<std::string> unreachable;

    // Crash points: every change to the disk counts one. With endAfter set,
    // the process ends (Crash is thrown) right after change number endAfter
    // (from 0); with tear set too, that change is a write that lands only in
    // part: a new file keeps the first half of its bytes, a write in place
    // the first half of the new bytes before the rest of the old.
    std::optional<int> endAfter;
    bool tear = false;
    int changes = 0;
    // The changes that can be torn, by number: a test visits each such point twice.
    std::set<int> tearable;

    std::string documents = "C:\\Users\\Gamer\\Documents\\";
    std::string currentDirectory = "C:\\Games\\UT3\\";

    ScreenSize screen{1024, 768};

    // Scripted open dialog: the path chosen, or empty for a cancel.
    std::string dialogChoice;
    int messageBoxAnswer = IdYes;
    // What happens while a modal box is open (the window closing, say).
    std::function<void()> whileDialogOpen;
    std::function<void()> whileMessageBoxOpen;
    bool mainWindowExists = true;
    // The game: whether the last one started still runs, and the reason a
    // start fails with ("" for none).
    bool gameRunning = false;
    std::string startFailure;
    // What the system tells of the next game started (nothing: it gave no
    // process), and the processes that run, which AdoptGame looks among.
    std::optional<GameProcess> nextGame = GameProcess{4242, 133484502000000000, "C:\\Games\\UT3\\UT3Demo.exe"};
    std::optional<GameProcess> startedGame;
    std::vector<GameProcess> processes;

    MemoryStatus memory{};
    std::string moduleFileName = "C:\\Tools\\Tarvelo.exe";
    std::optional<FileVersionNumbers> fileVersion;
    std::uint32_t platformId = PlatformWin32Nt;
    std::map<std::string, RegistryValueRaw> registry;  // "key|name" -> value

    std::vector<std::string> calls;

    bool FileExists(const std::string& path) override
    {
        log("FileExists " + path);
        return !Unreachable(path) && files.count(Follow(path)) != 0;
    }
    bool FolderExists(const std::string& path) override
    {
        log("FolderExists " + path);
        if (Unreachable(path)) {
            return false;
        }
        const auto under = [&](const std::string& p) { return p.rfind(path + "\\", 0) == 0; };
        return directories.count(path) != 0 || std::any_of(files.begin(), files.end(), [&](const auto& f) {
                   return under(f.first);
               }) || std::any_of(directories.begin(), directories.end(), under);
    }
    bool IsReadOnly(const std::string& path) override { return readOnly.count(Follow(path)) != 0; }
    bool ClearReadOnly(const std::string& path) override
    {
        log("ClearReadOnly " + path);
        if (!files.count(path)) {
            return Fail("The system cannot find the file specified.");
        }
        readOnly.erase(path);
        Changed();
        return true;
    }
    bool CopyFileNoReplace(const std::string& from, const std::string& to) override
    {
        log("CopyFile " + from + " -> " + to);
        const std::string source = Follow(from);
        if (failCopy.count(to) || !files.count(source) || IsHeld(source, Hold::Exclusive) || Taken(to)) {
            return Fail("Access is denied.");
        }
        files[to] = files[source];
        Changed();
        return true;
    }
    bool RemoveFile(const std::string& path) override
    {
        log("DeleteFile " + path);
        if (!files.count(path) || readOnly.count(path) || held.count(path)) {
            return Fail("The process cannot access the file because it is being used by another process.");
        }
        files.erase(path);
        Changed();
        return true;
    }
    bool MoveFileNoReplace(const std::string& from, const std::string& to) override
    {
        log("MoveFile " + from + " -> " + to);
        if (!files.count(from) || held.count(from) || Taken(to) || Unreachable(to)) {
            return Fail("Cannot create a file when that file already exists.");
        }
        Move(from, to);
        Changed();
        return true;
    }
    bool MoveFileReplacing(const std::string& from, const std::string& to) override
    {
        log("MoveFileReplacing " + from + " -> " + to);
        // A link in the way would be replaced by the file itself, as on Windows.
        if (!files.count(from) || held.count(from) || held.count(to) || directories.count(to) ||
            readOnly.count(to)) {
            return Fail("Access is denied.");
        }
        links.erase(to);
        Move(from, to);
        Changed();
        return true;
    }
    bool CreateNewFile(const std::string& path, const std::string& bytes) override
    {
        log("CreateNewFile " + path);
        if (failCreate.count(path) || Taken(path) || Unreachable(path)) {
            return Fail("The file exists.");
        }
        if (Tearing()) {
            files[path] = bytes.substr(0, bytes.size() / 2);
            throw Crash{};
        }
        files[path] = bytes;
        Changed();
        return true;
    }
    std::optional<std::string> ReadWholeFile(const std::string& path) override
    {
        log("ReadFile " + path);
        const auto it = files.find(Follow(path));
        if (it == files.end() || IsHeld(it->first, Hold::Exclusive) || Unreachable(path)) {
            Fail("The process cannot access the file because it is being used by another process.");
            return std::nullopt;
        }
        return it->second;
    }
    bool ReplaceFileContents(const std::string& path, const std::string& tempPath,
                             const std::string& bytes) override
    {
        log("ReplaceFile " + path + " via " + tempPath);
        // The new content is written under tempPath first: a directory of
        // that name, or a file there that is held, leaves it nowhere to go.
        // The replace uses the file up. A link at path is replaced too. A
        // read-only file refuses it, as on Windows.
        if (failReplace.count(path) || !files.count(path) || readOnly.count(path) || directories.count(tempPath) ||
            held.count(tempPath) || Unreachable(path)) {
            return Fail("Access is denied.");
        }
        // The new bytes under tempPath first, flushed; then the rename.
        if (Tearing()) {
            files[tempPath] = bytes.substr(0, bytes.size() / 2);
            throw Crash{};
        }
        files[tempPath] = bytes;
        Changed();
        if (held.count(path)) {
            files.erase(tempPath);
            Changed();
            return Fail("The process cannot access the file because it is being used by another process.");
        }
        links.erase(path);
        files[path] = bytes;
        files.erase(tempPath);
        Changed();
        return true;
    }
    bool OverwriteInPlace(const std::string& path, const std::string& bytes) override
    {
        log("OverwriteInPlace " + path);
        const std::string target = Follow(path);
        if (!files.count(target) || IsHeld(target, Hold::Exclusive) || IsHeld(target, Hold::ReadShared) ||
            failReplace.count(path) || Unreachable(path)) {
            return Fail("The process cannot access the file because it is being used by another process.");
        }
        std::string& file = files[target];
        const std::string half = bytes.substr(0, bytes.size() / 2);
        if (Tearing()) {
            file = half + (file.size() > half.size() ? file.substr(half.size()) : "");
            throw Crash{};
        }
        if (shortWrites.count(target) && bytes.size() > file.size()) {
            file = half + (file.size() > half.size() ? file.substr(half.size()) : "");
            Changed();
            return Fail("There is not enough space on the disk.");
        }
        file = bytes;
        Changed();
        return true;
    }
    std::string FailureReason() override { return lastFailure; }
    std::string FinalPath(const std::string& path) override
    {
        log("FinalPath " + path);
        return files.count(Follow(path)) ? Follow(path) : path;
    }
    std::string GetSpecialFolder(int csidl) override
    {
        log("GetSpecialFolder " + std::to_string(csidl));
        return documents;
    }
    std::string CurrentFolder() override { return currentDirectory; }
    void ChangeCurrentDirectory(const std::string& path) override
    {
        log("SetCurrentDirectory " + path);
        currentDirectory = path;
    }
    ScreenSize GetScreenSize() override
    {
        log("GetScreenSize");
        return screen;
    }
    bool ExecuteOpenDialog(std::string& fileName) override
    {
        log("OpenDialog " + fileName);
        if (whileDialogOpen) {
            whileDialogOpen();
        }
        if (dialogChoice.empty()) {
            return false;
        }
        fileName = dialogChoice;
        return true;
    }
    int ShowMessageBox(const std::string& text, const std::string& caption, unsigned style) override
    {
        log("MessageBox " + text + "|" + caption + "|" + std::to_string(style));
        if (whileMessageBoxOpen) {
            whileMessageBoxOpen();
        }
        return messageBoxAnswer;
    }
    bool MainWindowExists() override { return mainWindowExists; }
    void ShellExecuteRequest(ShellOwner owner, const char* verb, const std::string& file,
                      const std::string& parameters, int showCommand) override
    {
        log(std::string("ShellExecute ") + (owner == ShellOwner::Application ? "app" : "main") +
            "|" + (verb ? verb : "(null)") + "|" + file + "|" + parameters + "|" +
            std::to_string(showCommand));
    }
    std::string StartGame(const std::string& file, const std::string& parameters) override
    {
        log("StartGame " + file + "|" + parameters);
        gameRunning = startFailure.empty();
        startedGame = gameRunning ? nextGame : std::nullopt;
        if (gameRunning) {
            Changed();  // the game runs from here on, whatever follows
        }
        return startFailure;
    }
    bool GameRunning() override { return gameRunning; }
    bool AdoptGameStartedSince(const std::string& path, std::uint64_t notBefore) override
    {
        log("AdoptGameStartedSince " + path);
        for (const auto& p : processes) {
            if (p.path == path && p.created >= notBefore) {
                gameRunning = true;
                startedGame = p;
                return true;
            }
        }
        return false;
    }
    std::uint64_t now = 133484501000000000;
    std::uint64_t Now() override { return now; }
    std::optional<GameProcess> StartedGame() override { return startedGame; }
    bool AdoptGame(const GameProcess& game) override
    {
        log("AdoptGame " + std::to_string(game.id));
        for (const auto& p : processes) {
            if (p.id == game.id && p.created == game.created && p.path == game.path) {
                gameRunning = true;
                startedGame = game;
                return true;
            }
        }
        return false;
    }
    void PlayRefusalSound() override { log("PlayRefusalSound"); }
    MemoryStatus GetMemoryStatus() override
    {
        log("GetMemoryStatus");
        return memory;
    }
    std::string GetModulePath() override
    {
        log("GetModulePath");
        return moduleFileName;
    }
    std::optional<FileVersionNumbers> GetFileVersion(const std::string& fileName) override
    {
        log("GetFileVersion " + fileName);
        return fileVersion;
    }
    std::uint32_t GetWindowsPlatformId() override
    {
        log("GetWindowsPlatformId");
        return platformId;
    }
    RegistryValueRaw QueryLocalMachineValue(const std::string& keyPath,
                                            const std::string& valueName) override
    {
        log("Registry " + keyPath + "|" + valueName);
        const auto it = registry.find(keyPath + "|" + valueName);
        return it == registry.end() ? RegistryValueRaw{} : it->second;
    }

    // The calls whose log line starts with prefix, in order.
    std::vector<std::string> CallsStartingWith(const std::string& prefix) const
    {
        std::vector<std::string> out;
        for (const auto& c : calls) {
            if (c.rfind(prefix, 0) == 0) {
                out.push_back(c);
            }
        }
        return out;
    }

private:
    std::string lastFailure;

    void log(std::string line) { calls.push_back(std::move(line)); }
    bool Fail(const std::string& reason)
    {
        lastFailure = reason;
        return false;
    }
    // Counts a change made; ends the process here when told to.
    void Changed()
    {
        if (endAfter && changes == *endAfter) {
            throw Crash{};
        }
        ++changes;
    }
    // Whether the write about to be made is the one to tear (it then ends the process).
    bool Tearing()
    {
        tearable.insert(changes);
        return endAfter && tear && changes == *endAfter;
    }
    bool Unreachable(const std::string& path) const
    {
        return std::any_of(unreachable.begin(), unreachable.end(),
                           [&](const std::string& folder) { return (path + "\\").rfind(folder, 0) == 0; });
    }
    std::string Follow(const std::string& path) const
    {
        const auto link = links.find(path);
        return link == links.end() ? path : link->second;
    }
    bool IsHeld(const std::string& path, Hold hold) const
    {
        const auto it = held.find(path);
        return it != held.end() && it->second == hold;
    }
    // A name already in use, by a file, a directory or a link.
    bool Taken(const std::string& path) const
    {
        return files.count(path) || directories.count(path) || links.count(path);
    }
    void Move(const std::string& from, const std::string& to)
    {
        files[to] = files[from];
        files.erase(from);
        // The attributes travel with the file, as on Windows.
        readOnly.erase(to);
        if (readOnly.erase(from)) {
            readOnly.insert(to);
        }
    }
};
