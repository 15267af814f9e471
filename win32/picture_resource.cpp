/*
 * Picks one of several JPEG copies among the executable's resources, decodes it scaled into a new
 * 32-bit DIB section and hands the bitmap over to the caller. The size arithmetic stands apart:
 * ProportionalSize only computes a size that fits a box, and the loader does not call it.
 */
#include "win32/picture_resource.h"

#include <cstdint>

#include "core/image.h"

namespace win32 {

SIZE ProportionalSize(SIZE picture, SIZE box)
{
    if (picture.cx <= 0 || picture.cy <= 0 || (picture.cx <= box.cx && picture.cy <= box.cy)) {
        return picture;
    }
    // The wider side decides, as truncating integer arithmetic.
    if (picture.cx >= picture.cy) {
        SIZE size{box.cx, static_cast<LONG>(static_cast<long long>(box.cx) * picture.cy / picture.cx)};
        // A wide picture can still be too tall for a flat box: 400 x 300 into 200 x 100 gives 200
        // x 150 first, so the height decides instead and the result is 133 x 100.
        if (size.cy > box.cy) {
            size = {static_cast<LONG>(static_cast<long long>(box.cy) * picture.cx / picture.cy), box.cy};
        }
        return size;
    }
    SIZE size{static_cast<LONG>(static_cast<long long>(box.cy) * picture.cx / picture.cy), box.cy};
    if (size.cx > box.cx) {
        size = {box.cx, static_cast<LONG>(static_cast<long long>(box.cx) * picture.cy / picture.cx)};
    }
    return size;
}

namespace {

struct ResourceBytes {
    const std::uint8_t* data = nullptr;
    DWORD size = 0;
};

// The bytes stay in the loaded module's own memory, so nobody frees them; a missing resource gives
// null and size 0.
ResourceBytes FindRcData(int id)
{
    HMODULE module = GetModuleHandleA(nullptr);
    HRSRC info = FindResourceA(module, MAKEINTRESOURCEA(id), reinterpret_cast<LPCSTR>(RT_RCDATA));
    HGLOBAL data = info ? LoadResource(module, info) : nullptr;
    const void* bytes = data ? LockResource(data) : nullptr;
    if (!bytes) {
        return {};
    }
    return {static_cast<const std::uint8_t*>(bytes), SizeofResource(module, info)};
}

}  // namespace

UniqueBitmap LoadPictureResource(std::initializer_list<int> copies, int width, int height)
{
    if (width <= 0 || height <= 0) {
        return {};
    }
    // The first copy at least as large as asked, else the last there is;
    // only that one is decoded.
    ResourceBytes chosen;
    for (const int id : copies) {
        const ResourceBytes bytes = FindRcData(id);
        if (const auto size = JpegSize(bytes.data, bytes.size)) {
            chosen = bytes;
            if (size->width >= width && size->height >= height) {
                break;
            }
        }
    }
    if (!chosen.data) {
        return {};
    }

    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(bmi.bmiHeader);
    bmi.bmiHeader.biWidth = width;
    bmi.bmiHeader.biHeight = -height;  // top-down
    bmi.bmiHeader.biPlanes = 1;
    // At 32 bits a pixel the rows need no padding, so the decoder can fill the pixels as one run
    // of width x height values.
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    void* pixels = nullptr;
    UniqueBitmap bitmap(CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &pixels, nullptr, 0));
    if (!bitmap || !pixels ||
        !DecodeJpegScaledInto(chosen.data, chosen.size, width, height, static_cast<std::uint32_t*>(pixels))) {
        return {};
    }
    return bitmap;
}

}  // namespace win32
