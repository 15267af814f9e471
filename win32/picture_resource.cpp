#include "win32/picture_resource.h"

#include <wincodec.h>

#include "win32/com_ptr.h"

namespace win32 {

SIZE ProportionalSize(SIZE picture, SIZE box)
{
    if (picture.cx <= 0 || picture.cy <= 0 || (picture.cx <= box.cx && picture.cy <= box.cy)) {
        return picture;
    }
    // The wider side decides, as truncating integer arithmetic.
    if (picture.cx >= picture.cy) {
        SIZE size{box.cx, static_cast<LONG>(static_cast<long long>(box.cx) * picture.cy / picture.cx)};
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

UniqueBitmap LoadPictureResource(int id, int width, int height)
{
    HMODULE module = GetModuleHandleA(nullptr);
    HRSRC info = FindResourceA(module, MAKEINTRESOURCEA(id), reinterpret_cast<LPCSTR>(RT_RCDATA));
    HGLOBAL data = info ? LoadResource(module, info) : nullptr;
    const void* bytes = data ? LockResource(data) : nullptr;
    const DWORD size = info ? SizeofResource(module, info) : 0;
    if (!bytes || size == 0 || width <= 0 || height <= 0) {
        return {};
    }

    ComPtr<IWICImagingFactory> factory;
    ComPtr<IWICStream> stream;
    ComPtr<IWICBitmapDecoder> decoder;
    ComPtr<IWICBitmapFrameDecode> frame;
    ComPtr<IWICBitmapScaler> scaler;
    ComPtr<IWICFormatConverter> converter;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IWICImagingFactory, factory.put_void())) ||
        FAILED(factory->CreateStream(stream.put())) ||
        FAILED(stream->InitializeFromMemory(static_cast<BYTE*>(const_cast<void*>(bytes)), size)) ||
        FAILED(factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnDemand,
                                                decoder.put())) ||
        FAILED(decoder->GetFrame(0, frame.put())) || FAILED(factory->CreateBitmapScaler(scaler.put())) ||
        FAILED(scaler->Initialize(frame.get(), static_cast<UINT>(width), static_cast<UINT>(height),
                                  WICBitmapInterpolationModeFant)) ||
        FAILED(factory->CreateFormatConverter(converter.put())) ||
        FAILED(converter->Initialize(scaler.get(), GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone,
                                     nullptr, 0.0, WICBitmapPaletteTypeCustom))) {
        return {};
    }

    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(bmi.bmiHeader);
    bmi.bmiHeader.biWidth = width;
    bmi.bmiHeader.biHeight = -height;  // top-down
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    void* pixels = nullptr;
    UniqueBitmap bitmap(CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &pixels, nullptr, 0));
    if (!bitmap || !pixels) {
        return {};
    }
    const UINT stride = static_cast<UINT>(width) * 4;
    if (FAILED(converter->CopyPixels(nullptr, stride, stride * static_cast<UINT>(height),
                                     static_cast<BYTE*>(pixels)))) {
        return {};
    }
    return bitmap;
}

}  // namespace win32
