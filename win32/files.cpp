#include "win32/files.h"

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "win32/proc_address.h"
#include "win32/text.h"
#include "win32/unique.h"

namespace win32 {

namespace {

// The engine configuration is a few kilobytes; anything this big is not one,
// and reading it whole could exhaust a 32-bit process.
constexpr LONGLONG MaxReadSize = 64LL * 1024 * 1024;

constexpr std::wstring_view LongPrefix = L"\\\\?\\";
constexpr std::wstring_view LongUncPrefix = L"\\\\?\\UNC\\";

// A full path in the "\\?\" form, which the wide file functions take beyond
// MAX_PATH; anything else (a name in the current folder) as it is.
std::wstring FilePath(const std::string& path)
{
    std::wstring wide = Widen(path);
    if (wide.size() >= 3 && wide[1] == L':' && wide[2] == L'\\') {
        return std::wstring(LongPrefix) + wide;
    }
    if (wide.rfind(L"\\\\", 0) == 0 && wide.rfind(LongPrefix, 0) != 0 && wide.rfind(L"\\\\.\\", 0) != 0) {
        return std::wstring(LongUncPrefix) + wide.substr(2);
    }
    return wide;
}

// The path as users write it, from the "\\?\" form.
std::string PlainPath(std::wstring_view path)
{
    if (path.rfind(LongUncPrefix, 0) == 0) {
        return "\\\\" + Narrow(path.substr(LongUncPrefix.size()));
    }
    if (path.rfind(LongPrefix, 0) == 0) {
        path.remove_prefix(LongPrefix.size());
    }
    return Narrow(path);
}

// The error of the last operation here that failed, kept apart from what
// the clean-up after it sets.
thread_local DWORD lastFailure = ERROR_SUCCESS;

bool Failed()
{
    lastFailure = GetLastError();
    return false;
}

DWORD Attributes(const std::string& path)
{
    return GetFileAttributesW(FilePath(path).c_str());
}

bool WriteAll(HANDLE file, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr) || written == 0) {
            return false;
        }
        done += written;
    }
    return true;
}

bool WriteNewFile(const std::wstring& path, const std::string& bytes)
{
    UniqueFile file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                nullptr));
    // On disk before it replaces the configuration: a crash after the replace
    // must not leave an empty file in its place.
    return (file && WriteAll(file.get(), bytes) && FlushFileBuffers(file.get()) != 0) || Failed();
}

std::optional<std::string> ReadAll(HANDLE file)
{
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size) || size.QuadPart > MaxReadSize) {
        return std::nullopt;
    }
    std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD read = 0;
        if (!ReadFile(file, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &read, nullptr)) {
            return std::nullopt;
        }
        if (read == 0) {
            break;  // the file shrank meanwhile: what is there is the file
        }
        done += read;
    }
    bytes.resize(done);
    return bytes;
}

std::wstring WideCurrentDirectory()
{
    std::vector<wchar_t> buffer(MAX_PATH + 1, L'\0');
    for (;;) {
        const DWORD length = GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
        if (length == 0) {
            return {};
        }
        if (length < buffer.size()) {
            return std::wstring(buffer.data(), length);
        }
        buffer.assign(length, L'\0');
    }
}

std::string WithBackslash(std::string path)
{
    if (path.empty() || path.back() != '\\') {
        path += '\\';
    }
    return path;
}

// The Documents folder through the known-folder call, which returns a path
// of any length; null where Windows lacks it (XP) or cannot give the folder.
std::optional<std::wstring> KnownDocumentsFolder()
{
    using GetKnownFolderPathFn = HRESULT(WINAPI*)(const GUID&, DWORD, HANDLE, PWSTR*);
    using FreeFn = void(WINAPI*)(void*);
    // FOLDERID_Documents, spelled out: a static MinGW build may link the
    // library's symbol to the wrong bytes.
    static constexpr GUID Documents = {0xFDD39AD0, 0x238F, 0x46AF, {0xAD, 0xB4, 0x6C, 0x85, 0x48, 0x03, 0x69, 0xC7}};
    // Known DLLs: always the system's copies. Loaded at the first lookup and
    // kept: freed after each, they were loaded again, with all they pull in,
    // by every later one (some 6 ms under Wine, three times in a Run).
    static const HMODULE shell32 = LoadLibraryW(L"shell32.dll");
    static const HMODULE ole32 = LoadLibraryW(L"ole32.dll");
    if (!shell32 || !ole32) {
        return std::nullopt;
    }
    const auto getKnownFolderPath = GetProc<GetKnownFolderPathFn>(shell32, "SHGetKnownFolderPath");
    const auto free = GetProc<FreeFn>(ole32, "CoTaskMemFree");
    if (!getKnownFolderPath || !free) {
        return std::nullopt;
    }
    PWSTR path = nullptr;
    const HRESULT result = getKnownFolderPath(Documents, 0, nullptr, &path);
    std::optional<std::wstring> found;
    if (result == S_OK && path != nullptr) {
        found = std::wstring(path);
    }
    free(path);  // also after a failure
    return found;
}

// SHGetFolderPathW (from SHFolder.dll), which fits no path longer than MAX_PATH.
std::optional<std::wstring> ShellFolder(int csidl)
{
    using GetFolderPathFn = HRESULT(WINAPI*)(HWND, int, HANDLE, DWORD, LPWSTR);
    static const HMODULE shfolder = LoadLibraryW(L"SHFolder.dll");  // kept, as above
    const auto getFolderPath = shfolder ? GetProc<GetFolderPathFn>(shfolder, "SHGetFolderPathW") : nullptr;
    if (!getFolderPath) {
        return std::nullopt;
    }
    std::vector<wchar_t> buffer(MAX_PATH, L'\0');
    if (getFolderPath(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buffer.data()) != S_OK) {
        return std::nullopt;
    }
    return std::wstring(buffer.data(), wcsnlen(buffer.data(), buffer.size()));
}

// The whole, normalised path: "." and ".." resolved, separators made single
// backslashes.
std::wstring FullPath(const std::wstring& path)
{
    std::vector<wchar_t> buffer(MAX_PATH + 1, L'\0');
    for (;;) {
        const DWORD length = GetFullPathNameW(path.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
        if (length == 0) {
            return path;
        }
        if (length < buffer.size()) {
            return std::wstring(buffer.data(), length);
        }
        buffer.assign(length, L'\0');
    }
}

// Wine's shell (8.0) gives the Documents folder only within MAX_PATH: for a
// longer one both calls above hand back Wine's default folder, without an
// error. The value they read, the registry's "User Shell Folders", is then
// taken as it stands, once it names a folder. Null for any value the shell
// can answer for itself.
std::optional<std::wstring> DocumentsPastMaxPath()
{
    UniqueKey key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders",
                      0, KEY_QUERY_VALUE, key.put()) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    DWORD type = 0;
    DWORD size = 0;
    // Its length is told after expansion: "%USERPROFILE%\Documents" is short
    // and may name a folder past MAX_PATH.
    if (RegQueryValueExW(key.get(), L"Personal", nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ)) {
        return std::nullopt;
    }
    std::vector<wchar_t> value(size / sizeof(wchar_t) + 1, L'\0');
    if (RegQueryValueExW(key.get(), L"Personal", nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &size) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    std::wstring path(value.data());
    if (type == REG_EXPAND_SZ) {
        const DWORD length = ExpandEnvironmentStringsW(path.c_str(), nullptr, 0);
        std::vector<wchar_t> expanded(length + 1, L'\0');
        if (length == 0 || ExpandEnvironmentStringsW(path.c_str(), expanded.data(), length + 1) == 0) {
            return std::nullopt;
        }
        path = expanded.data();
    }
    path = FullPath(path);
    const DWORD attributes = GetFileAttributesW(FilePath(Narrow(path)).c_str());
    if (path.size() < MAX_PATH || attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return std::nullopt;
    }
    return path;
}

}  // namespace

bool FileExists(const std::string& path)
{
    const DWORD attributes = Attributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const std::string& path)
{
    const DWORD attributes = Attributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsReadOnly(const std::string& path)
{
    const DWORD attributes = Attributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

bool ClearReadOnly(const std::string& path)
{
    const DWORD attributes = Attributes(path);
    return (attributes != INVALID_FILE_ATTRIBUTES &&
            SetFileAttributesW(FilePath(path).c_str(), attributes & ~FILE_ATTRIBUTE_READONLY)) ||
           Failed();
}

bool CopyFileNoReplace(const std::string& from, const std::string& to)
{
    return CopyFileW(FilePath(from).c_str(), FilePath(to).c_str(), TRUE) != 0 || Failed();
}

bool RemoveFile(const std::string& path)
{
    return DeleteFileW(FilePath(path).c_str()) != 0 || Failed();
}

bool MoveFileNoReplace(const std::string& from, const std::string& to)
{
    return MoveFileExW(FilePath(from).c_str(), FilePath(to).c_str(), MOVEFILE_WRITE_THROUGH) != 0 || Failed();
}

bool MoveFileReplacing(const std::string& from, const std::string& to)
{
    // Refused for a read-only file in the way, as Windows does and Wine as root does not.
    if (IsReadOnly(to)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return Failed();
    }
    return MoveFileExW(FilePath(from).c_str(), FilePath(to).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0 ||
           Failed();
}

// A file that another program holds open sharing writes and deletion (sync
// clients hold the files they watch so) cannot be replaced by a rename, on
// Windows as under Wine, but it can be written: its bytes are then
// overwritten in place, through one handle, and flushed. A holder that does
// not share writing refuses the open, and the file stays as it was.
bool OverwriteInPlace(const std::string& path, const std::string& bytes)
{
    UniqueFile file(CreateFileW(FilePath(path).c_str(), GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    return (file && WriteAll(file.get(), bytes) && SetEndOfFile(file.get()) && FlushFileBuffers(file.get()) != 0) ||
           Failed();
}

unsigned long LastFailure() { return lastFailure; }

std::optional<std::string> ReadWholeFile(const std::string& path)
{
    UniqueFile file(CreateFileW(FilePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        Failed();
        return std::nullopt;
    }
    auto bytes = ReadAll(file.get());
    if (!bytes) {
        Failed();
    }
    return bytes;
}

bool ReplaceFileContents(const std::string& path, const std::string& tempPath,
                         const std::string& bytes)
{
    const std::wstring target = FilePath(path);
    const std::wstring temp = FilePath(tempPath);
    // Windows refuses to replace a read-only file; Wine running as root does
    // not, so it is refused here for both.
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY))) {
        if (attributes != INVALID_FILE_ATTRIBUTES) {
            SetLastError(ERROR_ACCESS_DENIED);
        }
        return Failed();
    }
    // One replacing rename rather than ReplaceFileW: Wine's ReplaceFileW makes
    // a temporary name of its own in a MAX_PATH buffer (the 32-bit one crashes
    // on a longer folder), creates a missing target, and leaves an empty file
    // behind when the target is held. The rename either happens or leaves
    // both files as they were.
    if (!WriteNewFile(temp, bytes)) {
        DeleteFileW(temp.c_str());
        return false;
    }
    if (!MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        Failed();
        DeleteFileW(temp.c_str());
        return false;
    }
    // The new file has the temporary file's attributes: give it the old ones.
    if (GetFileAttributesW(target.c_str()) != attributes) {
        SetFileAttributesW(target.c_str(), attributes);
    }
    return true;
}

bool CreateNewFile(const std::string& path, const std::string& bytes)
{
    const std::wstring file = FilePath(path);
    UniqueFile created(CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                   nullptr));
    if (!created) {
        return Failed();
    }
    // Written until the system refuses: a write that stops part way (a full
    // drive) is told by the next one, with the system's reason.
    const bool done = WriteAll(created.get(), bytes) && FlushFileBuffers(created.get());
    if (!done) {
        Failed();
    }
    created.reset();
    if (!done) {
        DeleteFileW(file.c_str());
    }
    return done;
}

std::string FinalPath(const std::string& path)
{
    // No access asked: another program's handle that shares nothing does not
    // stand in the way of following the name.
    const UniqueFile file(CreateFileW(FilePath(path).c_str(), 0,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file) {
        return path;
    }
    std::vector<wchar_t> buffer(MAX_PATH + 1, L'\0');
    for (;;) {
        const DWORD length = GetFinalPathNameByHandleW(file.get(), buffer.data(), static_cast<DWORD>(buffer.size()),
                                                       FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0) {
            return path;
        }
        if (length < buffer.size()) {
            return PlainPath(std::wstring_view(buffer.data(), length));
        }
        buffer.assign(length + 1, L'\0');
    }
}

std::string GetSpecialFolder(int csidl)
{
    std::optional<std::wstring> path;
    if (csidl == CSIDL_PERSONAL) {
        path = DocumentsPastMaxPath();
        if (!path) {
            path = KnownDocumentsFolder();
        }
    }
    if (!path) {
        path = ShellFolder(csidl);
    }
    // The registry may hold the folder in any form the game's own lookup
    // accepts ("a\.\b", "a\x\..\b", doubled backslashes, forward slashes);
    // the "\\?\" form that the file calls put before it is taken as it
    // stands, so the path is made whole first, for the Run and Result alike.
    return WithBackslash(Narrow(path ? FullPath(*path) : WideCurrentDirectory()));
}

std::string CurrentFolder()
{
    return WithBackslash(Narrow(WideCurrentDirectory()));
}

bool ChangeCurrentDirectory(const std::string& path)
{
    return SetCurrentDirectoryW(Widen(path).c_str()) != 0;
}

}  // namespace win32
