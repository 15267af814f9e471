#pragma once
// A window whose procedure dispatches to a C++ object: the object's pointer is
// stored at WM_NCCREATE and the messages go to HandleMessage.

#include <windows.h>

namespace win32 {

// A window's icons, for the title bar and the task bar (small) and for
// Alt+Tab (large). A class given the large one alone gets a small one
// derived from it at its registration: loaded once, both serve every class.
struct WindowIcons {
    HICON icon = nullptr;
    HICON smallIcon = nullptr;

    // The program's icon resource at both sizes, each loaded once per process.
    static WindowIcons Load(HINSTANCE instance, const char* name);
};

class Window {
public:
    Window() = default;
    virtual ~Window() = default;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    HWND hwnd() const { return hwnd_; }

    // Registers a class whose windows are Window objects, Unicode windows.
    // Names and texts here are UTF-8.
    static void RegisterClass(const char* className, HBRUSH background, UINT style = 0,
                              WindowIcons icons = {});

protected:
    HWND Create(DWORD exStyle, const char* className, const char* text, DWORD style, RECT bounds,
                HWND parent, int id);
    virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // The window's close operation, as the system's close command runs it.
    void Close() { SendMessageW(hwnd_, WM_CLOSE, 0, 0); }
    LRESULT Default(UINT message, WPARAM wParam, LPARAM lParam)
    {
        return DefWindowProcW(hwnd_, message, wParam, lParam);
    }

private:
    static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT Dispatch(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    HWND hwnd_ = nullptr;
};

}  // namespace win32
