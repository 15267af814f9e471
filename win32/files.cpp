#include "win32/files.h"

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "win32/proc_address.h"
#include "win32/unique.h"

namespace win32 {

namespace {

// The engine configuration is a few kilobytes; anything this big is not one,
// and reading it whole could exhaust a 32-bit process.
constexpr LONGLONG MaxReadSize = 64LL * 1024 * 1024;

bool WriteNewFile(const std::string& path, const std::string& bytes)
{
    UniqueFile file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        return false;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
        DWORD written = 0;
        if (!WriteFile(file.get(), bytes.data() + done, chunk, &written, nullptr) || written == 0) {
            return false;
        }
        done += written;
    }
    // On disk before it replaces the configuration: a crash after the replace
    // must not leave an empty file in its place.
    return FlushFileBuffers(file.get()) != 0;
}

std::string CurrentDirectory()
{
    std::vector<char> buffer(MAX_PATH + 1, '\0');
    for (;;) {
        const DWORD length = GetCurrentDirectoryA(static_cast<DWORD>(buffer.size()), buffer.data());
        if (length == 0) {
            return {};
        }
        if (length < buffer.size()) {
            return std::string(buffer.data(), length);
        }
        buffer.assign(length, '\0');
    }
}

// A trailing 0x5C may be the second byte of a double-byte character in an
// East Asian code page; only a single-byte backslash ends a folder path.
bool EndsInBackslash(const std::string& path)
{
    if (path.empty()) {
        return false;
    }
    const char* begin = path.c_str();
    const char* end = begin + path.size();
    const char* last = CharPrevA(begin, end);
    return last + 1 == end && *last == '\\';
}

}  // namespace

bool FileExists(const std::string& path)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsReadOnly(const std::string& path)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

bool CopyFileNoReplace(const std::string& from, const std::string& to)
{
    return CopyFileA(from.c_str(), to.c_str(), TRUE) != 0;
}

bool RemoveFile(const std::string& path)
{
    return DeleteFileA(path.c_str()) != 0;
}

bool MoveFileNoReplace(const std::string& from, const std::string& to)
{
    return MoveFileA(from.c_str(), to.c_str()) != 0;
}

std::optional<std::string> ReadWholeFile(const std::string& path)
{
    UniqueFile file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size{};
    if (!file || !GetFileSizeEx(file.get(), &size) || size.QuadPart > MaxReadSize) {
        return std::nullopt;
    }
    std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD read = 0;
        if (!ReadFile(file.get(), bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &read,
                      nullptr)) {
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

bool ReplaceFileContents(const std::string& path, const std::string& tempPath,
                         const std::string& bytes)
{
    // Wine's ReplaceFileA creates the target when it is missing, and when the
    // target is held open without delete sharing it fails only after leaving
    // an empty "rf*.tmp" beside it: find both cases before calling it.
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return false;
    }
    if (!UniqueFile(CreateFileA(path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, 0, nullptr))) {
        return false;
    }
    if (WriteNewFile(tempPath, bytes)) {
        if (ReplaceFileA(path.c_str(), tempPath.c_str(), nullptr, 0, nullptr, nullptr)) {
            // Windows keeps the replaced file's attributes; Wine gives it those
            // of the temporary file.
            if (GetFileAttributesA(path.c_str()) != attributes) {
                SetFileAttributesA(path.c_str(), attributes);
            }
            return true;
        }
        // This failure has already removed the old file and left the new one
        // under the temporary name: moving it in is the only way not to leave
        // the configuration missing.
        if (GetLastError() == ERROR_UNABLE_TO_MOVE_REPLACEMENT && !FileExists(path) &&
            MoveFileA(tempPath.c_str(), path.c_str())) {
            SetFileAttributesA(path.c_str(), attributes);
            return true;
        }
    }
    DeleteFileA(tempPath.c_str());
    return false;
}

std::string GetSpecialFolder(int csidl)
{
    using GetFolderPathFn = HRESULT(WINAPI*)(HWND, int, HANDLE, DWORD, LPSTR);

    std::string path;
    bool found = false;
    const UniqueModule shfolder(LoadLibraryA("SHFolder.dll"));
    if (shfolder) {
        if (const auto getFolderPath = GetProc<GetFolderPathFn>(shfolder.get(), "SHGetFolderPathA")) {
            std::vector<char> buffer(MAX_PATH, '\0');
            if (getFolderPath(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buffer.data()) == S_OK) {
                path.assign(buffer.data(), strnlen(buffer.data(), buffer.size()));
                found = true;
            }
        }
    }
    if (!found) {
        path = CurrentDirectory();
    }
    if (!EndsInBackslash(path)) {
        path += '\\';
    }
    return path;
}

}  // namespace win32
