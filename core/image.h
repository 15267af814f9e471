#pragma once
// The banner's pixels: a JPEG decoded by the compiled-in decoder, and scaled
// to the size the display needs. Plain C++, so the window and the tests share it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// 32-bit pixels, top row first, each 0xAARRGGBB in memory order B, G, R, A
// (the layout of a 32-bit top-down DIB section).
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

struct PictureSize {
    int width = 0;
    int height = 0;
};

// A baseline or progressive JPEG; nothing when the bytes are not one.
std::optional<Image> DecodeJpeg(const std::uint8_t* bytes, std::size_t size);

// The size a JPEG's header gives, without decoding it.
std::optional<PictureSize> JpegSize(const std::uint8_t* bytes, std::size_t size);

// The JPEG decoded and scaled as ScaleImage would, pixel for pixel, written
// straight into width x height pixels at target, with no whole 32-bit copy
// of the picture on the way. False, with nothing written, when the bytes are
// not a JPEG, for a size below 1 x 1 or no target.
bool DecodeJpegScaledInto(const std::uint8_t* bytes, std::size_t size, int width, int height,
                          std::uint32_t* target);

// The image at another size, each axis on its own: shrinking averages the
// source pixels under each target pixel by the area they cover (sharp, no
// ringing); enlarging interpolates linearly between pixel centres. An empty
// image for a size below 1 x 1 or an empty source.
Image ScaleImage(const Image& source, int width, int height);
