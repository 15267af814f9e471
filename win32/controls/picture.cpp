#include "win32/controls/picture.h"

#include "win32/controls/class_names.h"

namespace win32 {

void Picture::Create(const ControlPlace& place)
{
    Window::Create(0, TARVELO_IMAGE_CLASS, "", WS_CHILD | WS_VISIBLE, place.bounds, place.parent,
                   place.id);
}

void Picture::SetBitmap(UniqueBitmap bitmap, SIZE size)
{
    bitmap_ = std::move(bitmap);
    size_ = size;
    InvalidateRect(hwnd(), nullptr, FALSE);
}

LRESULT Picture::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ERASEBKGND) {
        return 1;
    }
    if (message != WM_PAINT) {
        return Default(message, wParam, lParam);
    }
    const PaintDC paint(hwnd());
    const HDC dc = paint.get();
    RECT client;
    GetClientRect(hwnd(), &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    if (bevelRow_ >= 0) {
        const RECT bevel{0, bevelRow_, client.right, bevelRow_ + bevelHeight_};
        FillRect(dc, &bevel, GetSysColorBrush(COLOR_BTNSHADOW));
    }
    if (bitmap_) {
        const UniqueMemoryDC memory(CreateCompatibleDC(dc));
        const SelectGuard select(memory.get(), bitmap_.get());
        BitBlt(dc, 0, 0, size_.cx, size_.cy, memory.get(), 0, 0, SRCCOPY);
    }
    return 0;
}

}  // namespace win32
