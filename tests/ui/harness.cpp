#include "tests/ui/harness.h"

#include "tests/support/utf8.h"

#include <commctrl.h>
#include <tlhelp32.h>
#include <doctest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <sstream>

#include "app/control_ids.h"
#include "tests/support/file_bytes.h"

namespace ui {

namespace {

constexpr UINT Cp1252 = 1252;
// Scaled like the waits: an emulated Tarvelo answers its first messages slowly.
const UINT CrossProcessTimeoutMs = 2000 * TimeScale();

LRESULT SendW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG,
                             CrossProcessTimeoutMs, &result)) {
        return -1;
    }
    return static_cast<LRESULT>(result);
}

// Splits off the first argument of a command line the way the C runtime
// does for argv[0]: up to the closing quote when it starts with one, else up
// to the first blank.
void SplitProgram(const std::string& commandLine, Launch& launch)
{
    std::size_t end = 0;
    if (!commandLine.empty() && commandLine[0] == '"') {
        const std::size_t close = commandLine.find('"', 1);
        launch.program = commandLine.substr(1, close == std::string::npos ? std::string::npos : close - 1);
        end = close == std::string::npos ? commandLine.size() : close + 1;
    } else {
        end = std::min(commandLine.find_first_of(" \t"), commandLine.size());
        launch.program = commandLine.substr(0, end);
    }
    launch.parameters = end < commandLine.size() ? commandLine.substr(end + 1) : std::string();
}

struct FindChildSearch {
    int id;
    HWND found;
};

BOOL CALLBACK FindChildProc(HWND window, LPARAM param)
{
    auto* search = reinterpret_cast<FindChildSearch*>(param);
    if (GetDlgCtrlID(window) == search->id) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

struct FindTopSearch {
    DWORD processId;
    const char* className;
    const char* title;
    HWND found;
};

BOOL CALLBACK FindTopProc(HWND window, LPARAM param)
{
    auto* search = reinterpret_cast<FindTopSearch*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid == search->processId && IsWindowVisible(window) &&
        ClassName(window) == search->className &&
        (search->title == nullptr || WindowText(window) == search->title)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// One path for every test's folder under the build folder.
fs::path NewTestRoot()
{
    static std::atomic<int> counter{0};
    const fs::path base = BuildFolder() / "ui-tmp";
    for (;;) {
        std::string name = std::to_string(GetCurrentProcessId());
        name += '-';
        name += std::to_string(++counter);
        const fs::path candidate = base / name;
        std::error_code error;
        fs::create_directories(base, error);
        if (fs::create_directory(candidate, error)) {
            return candidate;
        }
        REQUIRE_MESSAGE(!error, "cannot make ", candidate.string(), ": ", error.message());
    }
}

// Calls act with every process started from a file under folder (opened to
// query, end and wait for it); stops when act returns false.
template <typename Act>
void ForEachProcessUnder(const fs::path& folder, Act act)
{
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return;
    const std::wstring prefix = folder.wstring() + L"\\";
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    bool more = Process32FirstW(snapshot, &entry) != FALSE;
    for (; more; more = Process32NextW(snapshot, &entry) != FALSE) {
        const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE | SYNCHRONIZE,
                                           FALSE, entry.th32ProcessID);
        if (process == nullptr) continue;
        wchar_t image[MAX_PATH * 2] = {};
        DWORD size = MAX_PATH * 2;
        const bool under = QueryFullProcessImageNameW(process, 0, image, &size) && size > prefix.size() &&
                           CompareStringOrdinal(image, static_cast<int>(prefix.size()), prefix.c_str(),
                                                static_cast<int>(prefix.size()), TRUE) == CSTR_EQUAL;
        const bool goOn = !under || act(process);
        CloseHandle(process);
        if (!goOn) break;
    }
    CloseHandle(snapshot);
}

// Ends every process started from a file under folder. A fake game whose
// start was cut short by killing Tarvelo can hang under Wine, and would keep
// the test run's output open.
void EndProcessesUnder(const fs::path& folder)
{
    ForEachProcessUnder(folder, [](HANDLE process) {
        TerminateProcess(process, 1);
        WaitForSingleObject(process, 2000);
        return true;
    });
}

void CopyInto(const fs::path& file, const fs::path& folder)
{
    std::error_code error;
    fs::create_directories(folder, error);
    fs::copy_file(file, folder / file.filename(), fs::copy_options::overwrite_existing, error);
    REQUIRE_MESSAGE(!error, "cannot copy ", file.string(), ": ", error.message());
}

INPUT KeyInput(WORD vk, bool up)
{
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vk;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyA(vk, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    if (vk == VK_UP || vk == VK_DOWN || vk == VK_LEFT || vk == VK_RIGHT || vk == VK_HOME ||
        vk == VK_END || vk == VK_PRIOR || vk == VK_NEXT) {
        input.ki.dwFlags |= KEYEVENTF_EXTENDEDKEY;
    }
    return input;
}

void SendKeyInputs(std::vector<INPUT>& inputs)
{
    if (!inputs.empty()) {
        SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    }
}

// Wine takes the keyboard's state from X each time one of its windows gets
// the X input focus (the KeymapNotify that follows FocusIn) and lets go of
// every key that SendInput holds down but X does not. A new window is the
// foreground window before its process has handled that focus: keys sent in
// between lose their modifiers (Alt+S arrives as S, Alt+F4 as F4). A key held
// down from before the start is let go at that moment, which shows it. No
// program gives F24 a meaning.
constexpr WORD FocusWitnessKey = VK_F24;

bool FocusWitnessDown() { return (GetAsyncKeyState(FocusWitnessKey) & 0x8000) != 0; }

// The pointer goes out of the way first: a window that opens under it would
// take the keyboard's state once more, apart from the focus.
void HoldFocusWitness()
{
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
    INPUT down = KeyInput(FocusWitnessKey, false);
    SendInput(1, &down, sizeof down);
}

void ReleaseFocusWitness()
{
    if (FocusWitnessDown()) {
        INPUT up = KeyInput(FocusWitnessKey, true);
        SendInput(1, &up, sizeof up);
    }
}

// True once the new window's process has taken the keyboard's state in; the
// key is let go here when that does not happen.
bool WaitForFocusWitness(const std::function<bool()>& gaveUp)
{
    const bool taken = WaitUntil([&] { return !FocusWitnessDown() || gaveUp(); }) && !FocusWitnessDown();
    ReleaseFocusWitness();
    return taken;
}

void AppendKey(std::vector<INPUT>& inputs, const Key& key)
{
    if (key.alt) inputs.push_back(KeyInput(VK_MENU, false));
    if (key.shift) inputs.push_back(KeyInput(VK_SHIFT, false));
    inputs.push_back(KeyInput(key.vk, false));
    inputs.push_back(KeyInput(key.vk, true));
    if (key.shift) inputs.push_back(KeyInput(VK_SHIFT, true));
    if (key.alt) inputs.push_back(KeyInput(VK_MENU, true));
}

}  // namespace

int TimeScale()
{
    static const int scale = [] {
        const char* text = std::getenv("TARVELO_UI_TIME_SCALE");
        const int value = text ? std::atoi(text) : 1;
        return value > 0 ? value : 1;
    }();
    return scale;
}

bool WaitUntil(const std::function<bool()>& done, Millis timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        Sleep(10);
    }
}

bool HoldsFor(const std::function<bool()>& condition, Millis period)
{
    return !WaitUntil([&] { return !condition(); }, period);
}

// --- Files ---------------------------------------------------------------------

fs::path BuildFolder()
{
    wchar_t path[MAX_PATH * 4] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
    return fs::path(path).parent_path();
}

fs::path ProductExe() { return BuildFolder().parent_path() / "win" / "Tarvelo.exe"; }

fs::path FakesFolder() { return BuildFolder() / "fakes"; }

fs::path ScreenshotFolder() { return BuildFolder() / "screenshots"; }

namespace {

// The "\\?\" form of a full path, which the wide calls take past MAX_PATH.
std::wstring Reach(const fs::path& path)
{
    const std::wstring wide = path.wstring();
    return wide.size() >= 3 && wide[1] == L':' ? L"\\\\?\\" + wide : wide;
}

void RemoveTree(const std::wstring& folder)  // a "\\?\" path
{
    WIN32_FIND_DATAW entry{};
    const HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = entry.cFileName;
            if (name == L"." || name == L"..") continue;
            const std::wstring path = folder + L"\\" + name;
            SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(path);
            } else {
                DeleteFileW(path.c_str());
            }
        } while (FindNextFileW(find, &entry));
        FindClose(find);
    }
    RemoveDirectoryW(folder.c_str());
}

}  // namespace

std::optional<std::string> ReadBytes(const fs::path& file)
{
    return testing::ReadBytes(ToUtf8(Reach(file)));
}

void WriteBytes(const fs::path& file, std::string_view bytes)
{
    MakeFolders(file.parent_path());
    REQUIRE_NOTHROW(testing::WriteBytes(ToUtf8(Reach(file)), bytes));
}

void MakeFolders(const fs::path& folder)
{
    const std::wstring path = folder.wstring();
    for (std::size_t i = path.find(L'\\', 3); i != std::wstring::npos; i = path.find(L'\\', i + 1)) {
        CreateDirectoryW(Reach(path.substr(0, i)).c_str(), nullptr);
    }
    CreateDirectoryW(Reach(path).c_str(), nullptr);
}

std::vector<std::string> FileNamesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAW entry{};
    const HANDLE find = FindFirstFileW((Reach(folder) + L"\\*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = entry.cFileName;
            if (name != L"." && name != L"..") names.push_back(ToUtf8(name));
        } while (FindNextFileW(find, &entry));
        FindClose(find);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<Launch> ReadLaunches(const fs::path& log)
{
    std::vector<Launch> launches;
    const auto bytes = ReadBytes(log);
    if (!bytes) return launches;
    std::istringstream lines(*bytes);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t tab = line.find('\t');
        REQUIRE_MESSAGE(tab != std::string::npos, "malformed record in ", log.string(), ": ", line);
        Launch launch;
        launch.commandLine = line.substr(0, tab);
        launch.currentDirectory = line.substr(tab + 1);
        SplitProgram(launch.commandLine, launch);
        launches.push_back(std::move(launch));
    }
    return launches;
}

// --- Texts ---------------------------------------------------------------------

std::string ToCp1252(std::wstring_view text)
{
    if (text.empty()) return {};
    const int n = WideCharToMultiByte(Cp1252, 0, text.data(), static_cast<int>(text.size()),
                                      nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(Cp1252, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                        nullptr, nullptr);
    return out;
}

std::string ToUtf8(std::wstring_view text) { return testing::Utf8(text); }

std::wstring FromCp1252(std::string_view text)
{
    if (text.empty()) return {};
    const int n = MultiByteToWideChar(Cp1252, 0, text.data(), static_cast<int>(text.size()),
                                      nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(Cp1252, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

// --- Windows -------------------------------------------------------------------

std::string ClassName(HWND window)
{
    char name[256] = {};
    const int n = GetClassNameA(window, name, sizeof name);
    return std::string(name, static_cast<std::size_t>(std::max(n, 0)));
}

std::wstring WideWindowText(HWND window)
{
    const LRESULT length = SendW(window, WM_GETTEXTLENGTH, 0, 0);
    if (length <= 0) return {};
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const LRESULT copied = SendW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(std::max<LRESULT>(copied, 0)));
    return text;
}

std::string WindowText(HWND window) { return ToCp1252(WideWindowText(window)); }

void SetWindowTextCrossProcess(HWND window, std::string_view text)
{
    const std::wstring wide = FromCp1252(text);
    SendW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()));
}

HWND FindControl(HWND parent, int id)
{
    FindChildSearch search{id, nullptr};
    EnumChildWindows(parent, FindChildProc, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND FindTopLevel(DWORD processId, const char* className, const char* title)
{
    FindTopSearch search{processId, className, title, nullptr};
    EnumWindows(FindTopProc, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

RECT RectIn(HWND window, HWND reference)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    MapWindowPoints(HWND_DESKTOP, reference, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

SIZE ClientSize(HWND window)
{
    RECT rect{};
    GetClientRect(window, &rect);
    return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

std::optional<int> Opacity(HWND window)
{
    COLORREF key = 0;
    BYTE alpha = 0;
    DWORD flags = 0;
    if (!GetLayeredWindowAttributes(window, &key, &alpha, &flags) || !(flags & LWA_ALPHA)) {
        return std::nullopt;
    }
    return alpha;
}

std::vector<std::string> ComboItems(HWND combo)
{
    std::vector<std::string> items;
    const LRESULT count = SendW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        const LRESULT length = SendW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
        std::wstring text(static_cast<std::size_t>(std::max<LRESULT>(length, 0)) + 1, L'\0');
        const LRESULT copied =
            SendW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
        text.resize(static_cast<std::size_t>(std::max<LRESULT>(copied, 0)));
        items.push_back(ToCp1252(text));
    }
    return items;
}

int ComboSelection(HWND combo) { return static_cast<int>(SendW(combo, CB_GETCURSEL, 0, 0)); }

HWND FocusedWindow(HWND window)
{
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) return nullptr;
    return info.hwndFocus;
}

// --- Input ---------------------------------------------------------------------

void Click(HWND button) { PostMessageA(button, BM_CLICK, 0, 0); }

void ClickAt(HWND window, POINT client)
{
    const LPARAM at = MAKELPARAM(client.x, client.y);
    PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageA(window, WM_LBUTTONUP, 0, at);
}

RECT TabRect(HANDLE process, HWND tab, int index)
{
    RECT rect{};
    void* remote = VirtualAllocEx(process, nullptr, sizeof rect, MEM_COMMIT, PAGE_READWRITE);
    REQUIRE_MESSAGE(remote != nullptr, "VirtualAllocEx failed: ", GetLastError());
    // The result is not used: Wine's tab control answers FALSE for a tab that
    // lies partly outside the control but fills the rectangle all the same.
    SendW(tab, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(remote));
    SIZE_T read = 0;
    ReadProcessMemory(process, remote, &rect, sizeof rect, &read);
    VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    REQUIRE_MESSAGE(!IsRectEmpty(&rect), "no rectangle for tab ", index);
    return rect;
}

void ClickSpinArrow(HWND spinEdit, bool up, int times)
{
    HWND arrows = FindControl(spinEdit, IdSpinButton);
    REQUIRE_MESSAGE(arrows != nullptr, "no arrows in the spin edit");
    const SIZE size = ClientSize(arrows);
    const POINT at{size.cx / 2, up ? size.cy / 4 : size.cy * 3 / 4};
    for (int i = 0; i < times; ++i) ClickAt(arrows, at);
}

void HoldMouse(HWND window, POINT client)
{
    POINT screen = client;
    ClientToScreen(window, &screen);
    REQUIRE(SetCursorPos(screen.x, screen.y));
    REQUIRE(WaitUntil([&] {
        POINT at{};
        return GetCursorPos(&at) && at.x == screen.x && at.y == screen.y;
    }));
    INPUT down{};
    down.type = INPUT_MOUSE;
    down.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    SendInput(1, &down, sizeof down);
}

void LetGoOfMouse()
{
    INPUT up{};
    up.type = INPUT_MOUSE;
    up.mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(1, &up, sizeof up);
}

void FocusByClick(HWND control)
{
    HWND target = control;
    if (ClassName(control) == "ComboBox") {
        // The edit field is the combo box's child (GetComboBoxInfo does not
        // cross processes under Wine).
        target = FindWindowExA(control, nullptr, "Edit", nullptr);
        REQUIRE_MESSAGE(target != nullptr, "the combo box has no edit field");
    }
    ClickAt(target, POINT{4, ClientSize(target).cy / 2});
    REQUIRE_MESSAGE(WaitUntil([&] { return FocusedWindow(target) == target; }),
                    "control ", GetDlgCtrlID(control), " (", ClassName(control),
                    ") did not take the focus; it is on ", ClassName(FocusedWindow(target)), " ",
                    GetDlgCtrlID(FocusedWindow(target)));
}

bool BringToForeground(HWND window)
{
    return WaitUntil([window] {
        if (GetForegroundWindow() == window) return true;
        SetForegroundWindow(window);
        return false;
    });
}

void Press(HWND window, const std::vector<Key>& keys)
{
    REQUIRE_MESSAGE(BringToForeground(window), "the window did not come to the foreground");
    std::vector<INPUT> inputs;
    for (const Key& key : keys) AppendKey(inputs, key);
    SendKeyInputs(inputs);
}

OtherProgram::OtherProgram(const wchar_t* className, const wchar_t* title)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = className;
    RegisterClassW(&wc);  // fails harmlessly once the class is there
    window_ = CreateWindowExW(0, className, title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    REQUIRE_MESSAGE(window_ != nullptr, "cannot make a window: ", GetLastError());
    REQUIRE_MESSAGE(BringToForeground(window_), "the other window did not come to the foreground");
}

OtherProgram::~OtherProgram() { DestroyWindow(window_); }

void Type(HWND window, std::string_view characters)
{
    REQUIRE_MESSAGE(BringToForeground(window), "the window did not come to the foreground");
    std::vector<INPUT> inputs;
    for (char c : characters) {
        const SHORT scan = VkKeyScanA(c);
        REQUIRE_MESSAGE(scan != -1, "no key types ", c);
        AppendKey(inputs, Key{static_cast<WORD>(scan & 0xFF), false, (scan & 0x100) != 0});
    }
    SendKeyInputs(inputs);
}

// --- Screen --------------------------------------------------------------------

Bitmap CaptureScreen()
{
    Bitmap bitmap;
    bitmap.width = GetSystemMetrics(SM_CXSCREEN);
    bitmap.height = GetSystemMetrics(SM_CYSCREEN);
    bitmap.pixels.resize(static_cast<std::size_t>(bitmap.width) * bitmap.height);

    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = bitmap.width;
    info.bmiHeader.biHeight = -bitmap.height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (section != nullptr) {
        HGDIOBJ old = SelectObject(memory, section);
        BitBlt(memory, 0, 0, bitmap.width, bitmap.height, screen, 0, 0, SRCCOPY);
        GdiFlush();
        const auto* source = static_cast<const std::uint32_t*>(bits);
        for (std::size_t i = 0; i < bitmap.pixels.size(); ++i) {
            bitmap.pixels[i] = source[i] & 0x00FFFFFF;
        }
        SelectObject(memory, old);
        DeleteObject(section);
    }
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    REQUIRE_MESSAGE(section != nullptr, "cannot make a DIB section for the screenshot");
    return bitmap;
}

Bitmap CaptureWindow(HWND window)
{
    Bitmap last;
    bool stable = WaitUntil([&] {
        RECT area{};
        GetWindowRect(window, &area);
        Bitmap now = Crop(CaptureScreen(), area);
        const bool same = now.width == last.width && now.height == last.height && now.pixels == last.pixels;
        last = std::move(now);
        if (!same) Sleep(50);
        return same && last.width > 0;
    });
    REQUIRE_MESSAGE(stable, "the window did not stop changing");
    return last;
}

Bitmap Crop(const Bitmap& bitmap, RECT area)
{
    area.left = std::clamp<LONG>(area.left, 0, bitmap.width);
    area.right = std::clamp<LONG>(area.right, area.left, bitmap.width);
    area.top = std::clamp<LONG>(area.top, 0, bitmap.height);
    area.bottom = std::clamp<LONG>(area.bottom, area.top, bitmap.height);
    Bitmap out;
    out.width = area.right - area.left;
    out.height = area.bottom - area.top;
    out.pixels.reserve(static_cast<std::size_t>(out.width) * out.height);
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) out.pixels.push_back(bitmap.At(x, y));
    }
    return out;
}

void SaveScreenshot(const Bitmap& bitmap, const std::string& name)
{
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = bitmap.width;
    header.biHeight = -bitmap.height;
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    const DWORD pixelBytes = static_cast<DWORD>(bitmap.pixels.size() * sizeof(std::uint32_t));
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;  // "BM"
    file.bfOffBits = sizeof file + sizeof header;
    file.bfSize = file.bfOffBits + pixelBytes;

    std::string bytes(reinterpret_cast<const char*>(&file), sizeof file);
    bytes.append(reinterpret_cast<const char*>(&header), sizeof header);
    bytes.append(reinterpret_cast<const char*>(bitmap.pixels.data()), pixelBytes);
    WriteBytes(ScreenshotFolder() / (name + ".bmp"), bytes);
}

// --- Session -------------------------------------------------------------------

Session::Session(SessionOptions options) : options_(std::move(options)), root_(NewTestRoot())
{
    if (options_.documentsPathLength > root_.wstring().size() + 1) {
        options_.documentsName = std::wstring(options_.documentsPathLength - root_.wstring().size() - 1, L'D');
    }
    const fs::path tarvelo = options_.exe.value_or(BuildFolder() / "Tarvelo.exe");
    REQUIRE_MESSAGE(fs::exists(tarvelo), tarvelo.string(), " is not built");
    CopyInto(tarvelo, AppFolder());
    // ShellExecuteA("explorer") looks in the calling program's folder first.
    CopyInto(FakesFolder() / "explorer.exe", AppFolder());
    CopyInto(FakesFolder() / "UT3Demo.exe", GameOutside().parent_path());
    fs::create_directories(WorkFolder());
    if (options_.gameInWorkingFolder) {
        CopyInto(FakesFolder() / "UT3Demo.exe", WorkFolder());
    }
    MakeFolders(ConfigFolder());
    if (options_.engineConfig) WriteBytes(EngineConfig(), *options_.engineConfig);
    if (options_.engineBackup) WriteBytes(EngineBackup(), *options_.engineBackup);
    if (options_.engineRecord) WriteBytes(EngineRecord(), *options_.engineRecord);
    if (options_.gameInstructions) {
        WriteBytes(WorkFolder() / "UT3Demo.do", *options_.gameInstructions);
        WriteBytes(GameOutside().parent_path() / "UT3Demo.do", *options_.gameInstructions);
    }
    const std::wstring documents = DocumentsFolder().wstring();
    documents_.emplace(ToUtf8(options_.documentsValue ? options_.documentsValue(documents) : documents));
    Start();
}

Session::~Session()
{
    if (process_.hProcess != nullptr) {
        if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
            TerminateProcess(process_.hProcess, 1);
            WaitForSingleObject(process_.hProcess, 5000);
        }
        CloseHandle(process_.hThread);
        CloseHandle(process_.hProcess);
    }
    EndProcessesUnder(root_);
    documents_.reset();
    // Folders past MAX_PATH go through their "\\?\" form first.
    RemoveTree(Reach(root_));
    std::error_code error;
    fs::remove_all(root_, error);
}

namespace {

// This process's environment block with one variable set to value.
std::wstring EnvironmentWith(const std::wstring& name, const std::wstring& value)
{
    std::wstring block;
    const std::wstring prefix = name + L"=";
    if (wchar_t* const strings = GetEnvironmentStringsW()) {
        for (const wchar_t* entry = strings; *entry != L'\0'; entry += wcslen(entry) + 1) {
            if (_wcsnicmp(entry, prefix.c_str(), prefix.size()) != 0) {
                block.append(entry).push_back(L'\0');
            }
        }
        FreeEnvironmentStringsW(strings);
    }
    block.append(prefix + value).push_back(L'\0');
    block.push_back(L'\0');
    return block;
}

}  // namespace

void Session::Start()
{
    std::wstring commandLine = L"\"" + (AppFolder() / "Tarvelo.exe").wstring() + L"\"";
    std::wstring environment;  // empty: the harness's own
    if (!options_.userProfileName.empty()) {
        MakeFolders(UserProfile());
        environment = EnvironmentWith(L"USERPROFILE", UserProfile().wstring());
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    const std::wstring work = WorkFolder().wstring();
    HoldFocusWitness();
    // Wine fails a process start now and then (ERROR_INTERNAL_ERROR, about
    // once in a thousand starts in a long soak): try again before failing.
    bool started = false;
    DWORD error = 0;
    for (int attempt = 0; attempt < 3 && !started; ++attempt) {
        started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE,
                                 environment.empty() ? 0 : CREATE_UNICODE_ENVIRONMENT,
                                 environment.empty() ? nullptr : environment.data(), work.c_str(), &startup,
                                 &process_) != FALSE;
        if (!started) {
            error = GetLastError();
            Sleep(200);
        }
    }
    REQUIRE_MESSAGE(started, "cannot start Tarvelo.exe: ", error);
    const bool shown = WaitUntil([this] {
        main_ = FindTopLevel(process_.dwProcessId, TARVELO_MAIN_CLASS, "Tarvelo");
        return main_ != nullptr || WaitForSingleObject(process_.hProcess, 0) == WAIT_OBJECT_0;
    });
    if (main_ == nullptr) ReleaseFocusWitness();
    REQUIRE_MESSAGE(main_ != nullptr, (shown ? "Tarvelo ended before showing its window"
                                             : "Tarvelo's window did not show"));
    // Keys sent from now on reach the window whole.
    REQUIRE_MESSAGE(WaitForFocusWitness([this] { return !Running(); }),
                    "Tarvelo's window did not take the keyboard focus");
}

HWND Session::Control(int id) const
{
    HWND control = FindControl(main_, id);
    REQUIRE_MESSAGE(control != nullptr, "no control with id ", id);
    return control;
}

int Session::FocusedControl() const
{
    HWND focus = FocusedWindow(main_);
    if (focus == nullptr || !IsChild(main_, focus)) return 0;
    if (ClassName(GetParent(focus)) == "ComboBox") focus = GetParent(focus);
    return GetDlgCtrlID(focus);
}

fs::path Session::ConfigFolder() const
{
    return DocumentsFolder() / "My Games" / "Unreal Tournament 3 Demo" / "UTGame" / "Config";
}

std::vector<Launch> Session::GameLaunches() const
{
    std::vector<Launch> launches = ReadLaunches(WorkFolder() / "UT3Demo.log");
    for (Launch& launch : ReadLaunches(GameOutside().parent_path() / "UT3Demo.log")) {
        launches.push_back(std::move(launch));
    }
    return launches;
}

std::vector<Launch> Session::ExplorerLaunches() const
{
    return ReadLaunches(AppFolder() / "explorer.log");
}

namespace {

struct WindowsOfProcess {
    DWORD processId;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectWindowOfProcess(HWND window, LPARAM parameter)
{
    auto& search = *reinterpret_cast<WindowsOfProcess*>(parameter);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == search.processId) search.found.push_back(window);
    return TRUE;
}

}  // namespace

std::vector<HWND> TopLevelWindows(DWORD processId)
{
    WindowsOfProcess search{processId, {}};
    EnumWindows(CollectWindowOfProcess, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

Millis ProcessorTime(HANDLE process)
{
    FILETIME created{}, exited{}, kernel{}, user{};
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return Millis(0);
    const auto ticks = [](const FILETIME& t) { return (ULONGLONG{t.dwHighDateTime} << 32) | t.dwLowDateTime; };
    return Millis((ticks(kernel) + ticks(user)) / 10000);
}

std::optional<Millis> WineserverProcessorTime()
{
    // The wineserver of this prefix was started with the same WINEPREFIX.
    wchar_t prefix[4096] = {};
    const DWORD length = GetEnvironmentVariableW(L"WINEPREFIX", prefix, 4096);
    if (length == 0 || length >= 4096) return std::nullopt;
    const std::string wanted = std::string("WINEPREFIX=") + ToUtf8(prefix) + '\0';
    std::error_code error;
    for (fs::directory_iterator it("Z:\\proc", error), end; !error && it != end; it.increment(error)) {
        const std::wstring name = it->path().filename().wstring();
        if (name.empty() || name.find_first_not_of(L"0123456789") != std::wstring::npos) continue;
        // "wineserver", or Debian's "wineserver32" and "wineserver64".
        if (ReadBytes(it->path() / "comm").value_or("").rfind("wineserver", 0) != 0) continue;
        const auto environment = ReadBytes(it->path() / "environ");
        if (!environment || (std::string(1, '\0') + *environment).find(std::string(1, '\0') + wanted) == std::string::npos) {
            continue;
        }
        // utime and stime, the 14th and 15th fields, in clock ticks of 1/100 s
        // (USER_HZ on Linux); the fields after the name in parentheses.
        const auto stat = ReadBytes(it->path() / "stat");
        if (!stat) continue;
        const auto close = stat->rfind(')');
        if (close == std::string::npos) continue;
        std::vector<unsigned long long> fields;
        std::size_t at = close + 2;
        while (at < stat->size() && fields.size() < 13) {
            const auto next = stat->find(' ', at);
            fields.push_back(std::strtoull(stat->c_str() + at, nullptr, 10));
            if (next == std::string::npos) break;
            at = next + 1;
        }
        if (fields.size() < 13) continue;
        return Millis((fields[11] + fields[12]) * 10);
    }
    return std::nullopt;
}

bool ProcessRunsUnder(const fs::path& folder)
{
    bool found = false;
    ForEachProcessUnder(folder, [&](HANDLE process) {
        found = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
        return !found;
    });
    return found;
}

void Session::EndGame() const
{
    WriteBytes(WorkFolder() / "UT3Demo.end", "");
    WriteBytes(GameOutside().parent_path() / "UT3Demo.end", "");
}

std::optional<std::string> Session::ConfigSeenByGame() const
{
    for (const fs::path& folder : {WorkFolder(), GameOutside().parent_path()}) {
        if (auto seen = ReadBytes(folder / "UT3Demo.seen")) return seen;
    }
    return std::nullopt;
}

PROCESS_INFORMATION Session::StartAnother() const
{
    std::wstring commandLine = L"\"" + (AppFolder() / "Tarvelo.exe").wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    const std::wstring work = WorkFolder().wstring();
    // Wine fails a start now and then (see Start); no assertion here, since
    // the soak calls this from a thread of its own.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, work.c_str(), &startup,
                           &process)) {
            return process;
        }
        Sleep(200);
    }
    return {};
}

bool Session::WaitForFadeIn() const
{
    return WaitUntil([this] { return Opacity(main_) == 255; }, FadeTimeout);
}

int Session::CurrentPage() const
{
    return static_cast<int>(SendW(Control(IdTabbedNotebook1), TCM_GETCURSEL, 0, 0));
}

void Session::ClickTab(int index) const
{
    HWND tab = Control(IdTabbedNotebook1);
    const RECT rect = TabRect(process_.hProcess, tab, index);
    ClickAt(tab, POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
}

void Session::SelectPage(int index) const
{
    ClickTab(index);
    REQUIRE_MESSAGE(WaitUntil([&] { return CurrentPage() == index && IsWindowVisible(Control(IdPage0 + index)); }),
                    "page ", index, " did not show");
}

HWND Session::FindModal() const
{
    return FindTopLevel(process_.dwProcessId, "#32770");
}

HWND Session::WaitForModal(Millis timeout) const
{
    HWND box = nullptr;
    WaitUntil([&] { return (box = FindModal()) != nullptr; }, timeout);
    return box;
}

std::vector<int> Session::OpacitiesUntilClosed(Millis timeout) const
{
    std::vector<int> seen;
    WaitUntil([&] {
        const std::optional<int> opacity = IsWindow(main_) ? Opacity(main_) : std::nullopt;
        if (!opacity) return true;
        if (seen.empty() || seen.back() != *opacity) seen.push_back(*opacity);
        return false;
    }, timeout);
    return seen;
}

void Session::Kill()
{
    if (process_.hProcess == nullptr) {
        return;
    }
    TerminateProcess(process_.hProcess, 1);
    WaitForSingleObject(process_.hProcess, 5000);
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
    process_ = {};
    main_ = nullptr;
}

std::vector<std::optional<LRESULT>> Session::EndSession(bool ends)
{
    const std::vector<HWND> windows = TopLevelWindows(process_.dwProcessId);
    // Windows waits about five seconds for each answer.
    const UINT patience = static_cast<UINT>(5000 * TimeScale());
    std::vector<std::optional<LRESULT>> answers;
    for (HWND window : windows) {
        DWORD_PTR answer = 0;
        const bool answered =
            SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL, patience, &answer) != 0;
        answers.push_back(answered ? std::optional<LRESULT>(static_cast<LRESULT>(answer)) : std::nullopt);
    }
    for (HWND window : windows) {
        DWORD_PTR answer = 0;
        SendMessageTimeoutW(window, WM_ENDSESSION, ends, ENDSESSION_LOGOFF, SMTO_NORMAL, patience, &answer);
    }
    return answers;
}

std::vector<std::optional<LRESULT>> Session::LogOff()
{
    auto answers = EndSession(true);
    Kill();
    return answers;
}

std::vector<std::optional<LRESULT>> Session::CancelledLogOff() { return EndSession(false); }

void Session::Restart()
{
    Kill();
    Start();
}

bool Session::Running() const
{
    return WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT;
}

std::optional<DWORD> Session::WaitForExit(Millis timeout) const
{
    if (WaitForSingleObject(process_.hProcess, static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0) {
        return std::nullopt;
    }
    DWORD code = 0;
    GetExitCodeProcess(process_.hProcess, &code);
    return code;
}

}  // namespace ui
