#pragma once
// One move-only owner for every kind of Windows handle, in the shape of
// std::unique_ptr: Unique<HKEY, &RegCloseKey>, Unique<HFONT, &DeleteObject>...

#include <windows.h>
#include <uxtheme.h>

#include <utility>

namespace win32 {

template <typename T>
struct NullIsInvalid {
    static T Invalid() { return T{}; }
};

// For file handles, whose invalid value is INVALID_HANDLE_VALUE.
struct InvalidHandleIsInvalid {
    static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
};

template <typename T, auto Close, typename Traits = NullIsInvalid<T>>
class Unique {
public:
    Unique() = default;
    explicit Unique(T value) : value_(value) {}
    ~Unique() { reset(); }
    Unique(Unique&& other) noexcept : value_(other.release()) {}
    Unique& operator=(Unique&& other) noexcept
    {
        reset(other.release());
        return *this;
    }
    Unique(const Unique&) = delete;
    Unique& operator=(const Unique&) = delete;

    T get() const { return value_; }
    explicit operator bool() const { return value_ != Traits::Invalid(); }
    T release() { return std::exchange(value_, Traits::Invalid()); }
    void reset(T value = Traits::Invalid())
    {
        const T old = std::exchange(value_, value);
        if (old != Traits::Invalid()) {
            Close(old);
        }
    }
    // For APIs that fill a handle through a pointer.
    T* put()
    {
        reset();
        return &value_;
    }

private:
    T value_ = Traits::Invalid();
};

using UniqueHandle = Unique<HANDLE, &CloseHandle>;
using UniqueFile = Unique<HANDLE, &CloseHandle, InvalidHandleIsInvalid>;
using UniqueKey = Unique<HKEY, &RegCloseKey>;
using UniqueFont = Unique<HFONT, &DeleteObject>;
using UniqueBitmap = Unique<HBITMAP, &DeleteObject>;
using UniqueModule = Unique<HMODULE, &FreeLibrary>;
using UniqueTheme = Unique<HTHEME, &CloseThemeData>;
using UniqueMemoryDC = Unique<HDC, &DeleteDC>;

// A window's DC, released with the window it came from.
class WindowDC {
public:
    explicit WindowDC(HWND hwnd) : hwnd_(hwnd), dc_(GetDC(hwnd)) {}
    ~WindowDC()
    {
        if (dc_) {
            ReleaseDC(hwnd_, dc_);
        }
    }
    WindowDC(const WindowDC&) = delete;
    WindowDC& operator=(const WindowDC&) = delete;
    HDC get() const { return dc_; }

private:
    HWND hwnd_;
    HDC dc_;
};

// The DC of one WM_PAINT: BeginPaint on construction, EndPaint on destruction.
class PaintDC {
public:
    explicit PaintDC(HWND hwnd) : hwnd_(hwnd), dc_(BeginPaint(hwnd, &paint_)) {}
    ~PaintDC() { EndPaint(hwnd_, &paint_); }
    PaintDC(const PaintDC&) = delete;
    PaintDC& operator=(const PaintDC&) = delete;
    HDC get() const { return dc_; }

private:
    HWND hwnd_;
    PAINTSTRUCT paint_{};
    HDC dc_;
};

// Selects an object into a DC for the lifetime of the guard.
class SelectGuard {
public:
    SelectGuard(HDC dc, HGDIOBJ object) : dc_(dc), old_(SelectObject(dc, object)) {}
    ~SelectGuard() { SelectObject(dc_, old_); }
    SelectGuard(const SelectGuard&) = delete;
    SelectGuard& operator=(const SelectGuard&) = delete;

private:
    HDC dc_;
    HGDIOBJ old_;
};

}  // namespace win32
