#pragma once
// The banner's pixels: a JPEG decoded by the compiled-in decoder, and scaled
// to the size the display needs. Plain C++, so the window and the tests share it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// 32-bit pixels, top row first, each 0xAARRGGBB in memory order B, G, R, A
// (the layout of a 32-bit top-down DIB section).
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

struct ImageSize {
    int width = 0;
    int height = 0;
};

// A baseline or progressive JPEG; nothing when the bytes are not one.
std::optional<Image> DecodeJpeg(const std::uint8_t* bytes, std::size_t size);

// A JPEG's size, read from its header alone; nothing when the bytes do not
// start as one.
std::optional<ImageSize> JpegSize(const std::uint8_t* bytes, std::size_t size);

// In which order to decode copies of one picture (their sizes from their
// headers; nothing for one that is no JPEG) to show it at width x height,
// each copy given by its index: first the copies at least that large, in
// their order, then the smaller ones, largest first. Decoding stops at the
// first that decodes, so only the copy shown is decoded.
std::vector<std::size_t> DecodeOrder(std::span<const std::optional<ImageSize>> copies, int width, int height);

// The image at another size, each axis on its own: shrinking averages the
// source pixels under each target pixel by the area they cover (sharp, no
// ringing); enlarging interpolates linearly between pixel centres. An empty
// image for a size below 1 x 1 or an empty source.
Image ScaleImage(const Image& source, int width, int height);
