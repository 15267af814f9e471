#include "core/image.h"

#include <algorithm>
#include <limits>
#include <memory>

#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_NO_FAILURE_STRINGS
#define STBI_ASSERT(x) ((void)0)
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

namespace {

// One target pixel along one axis: the source pixels it takes and their weights,
// which add up to 1.
struct Tap {
    int first = 0;
    std::vector<float> weights;
};

std::vector<Tap> AreaTaps(int from, int to)
{
    // Target pixel i covers [i, i + 1) * scale of the source axis.
    const double scale = static_cast<double>(from) / to;
    std::vector<Tap> taps(static_cast<std::size_t>(to));
    for (int i = 0; i < to; ++i) {
        const double begin = i * scale;
        const double end = std::min(static_cast<double>(from), (i + 1) * scale);
        Tap& tap = taps[static_cast<std::size_t>(i)];
        tap.first = static_cast<int>(begin);
        for (int s = tap.first; s < end; ++s) {
            const double covered = std::min<double>(s + 1, end) - std::max<double>(s, begin);
            tap.weights.push_back(static_cast<float>(covered / scale));
        }
    }
    return taps;
}

std::vector<Tap> LinearTaps(int from, int to)
{
    // Pixel centres of both axes line up at the edges' half pixels.
    const double scale = static_cast<double>(from) / to;
    std::vector<Tap> taps(static_cast<std::size_t>(to));
    for (int i = 0; i < to; ++i) {
        const double at = std::clamp((i + 0.5) * scale - 0.5, 0.0, static_cast<double>(from - 1));
        Tap& tap = taps[static_cast<std::size_t>(i)];
        tap.first = static_cast<int>(at);
        const float right = static_cast<float>(at - tap.first);
        tap.weights = {1.0f - right};
        if (tap.first + 1 < from) {
            tap.weights.push_back(right);
        }
    }
    return taps;
}

std::vector<Tap> TapsFor(int from, int to) { return to <= from ? AreaTaps(from, to) : LinearTaps(from, to); }

constexpr int Channels = 4;

// Scales sourceWidth x sourceHeight pixels into width x height at target, one
// target row at a time: addRow(y, weight, column) adds source row y's
// channels (blue, green, red, alpha), times weight, into a row of floats;
// that row's pixels then go into the target's. Nothing larger than a source
// row is held, so the scale touches little memory that is new to the
// process.
template <typename AddRow>
void ScaleRows(int sourceWidth, int sourceHeight, int width, int height, std::uint32_t* target, AddRow addRow)
{
    const std::vector<Tap> across = TapsFor(sourceWidth, width);
    const std::vector<Tap> down = TapsFor(sourceHeight, height);
    std::vector<float> column(static_cast<std::size_t>(sourceWidth) * Channels);
    for (int y = 0; y < height; ++y) {
        const Tap& rows = down[static_cast<std::size_t>(y)];
        std::fill(column.begin(), column.end(), 0.0f);
        for (std::size_t k = 0; k < rows.weights.size(); ++k) {
            addRow(rows.first + static_cast<int>(k), rows.weights[k], column.data());
        }
        std::uint32_t* out = target + static_cast<std::size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            const Tap& tap = across[static_cast<std::size_t>(x)];
            const float* in = column.data() + static_cast<std::size_t>(tap.first) * Channels;
            float sum[Channels] = {};
            for (std::size_t k = 0; k < tap.weights.size(); ++k, in += Channels) {
                for (int c = 0; c < Channels; ++c) {
                    sum[c] += tap.weights[k] * in[c];
                }
            }
            std::uint32_t pixel = 0;
            for (int c = 0; c < Channels; ++c) {
                // Rounded half up, as lround does for sums that are never
                // negative, without its library call per channel, which cost
                // more than the filter itself. In double, s + 0.5 is exact.
                const double clamped = std::clamp(sum[c], 0.0f, 255.0f);
                pixel |= static_cast<std::uint32_t>(clamped + 0.5) << (8 * c);
            }
            out[x] = pixel;
        }
    }
}

bool SizeAllowed(const std::uint8_t* bytes, std::size_t size)
{
    return bytes && size != 0 && size <= static_cast<std::size_t>(std::numeric_limits<int>::max());
}

struct DecoderFree {
    void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

// The pixels as the decoder leaves them, rows top first, channels bytes a
// pixel, red first; none when the bytes are not a JPEG.
struct Decoded {
    std::unique_ptr<stbi_uc, DecoderFree> pixels;
    int width = 0;
    int height = 0;
};

Decoded Decode(const std::uint8_t* bytes, std::size_t size, int channels)
{
    Decoded decoded;
    if (SizeAllowed(bytes, size)) {
        int components = 0;
        decoded.pixels.reset(stbi_load_from_memory(bytes, static_cast<int>(size), &decoded.width, &decoded.height,
                                                   &components, channels));
    }
    return decoded;
}

}  // namespace

std::optional<Image> DecodeJpeg(const std::uint8_t* bytes, std::size_t size)
{
    const Decoded rgba = Decode(bytes, size, Channels);
    if (!rgba.pixels) {
        return std::nullopt;
    }
    Image image{rgba.width, rgba.height,
                std::vector<std::uint32_t>(static_cast<std::size_t>(rgba.width) * rgba.height)};
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        const stbi_uc* p = rgba.pixels.get() + i * Channels;
        image.pixels[i] = 0xFF000000u | (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
    }
    return image;
}

std::optional<PictureSize> JpegSize(const std::uint8_t* bytes, std::size_t size)
{
    PictureSize picture;
    int components = 0;
    if (!SizeAllowed(bytes, size) ||
        !stbi_info_from_memory(bytes, static_cast<int>(size), &picture.width, &picture.height, &components)) {
        return std::nullopt;
    }
    return picture;
}

bool DecodeJpegScaledInto(const std::uint8_t* bytes, std::size_t size, int width, int height,
                          std::uint32_t* target)
{
    if (!target || width < 1 || height < 1) {
        return false;
    }
    // Three bytes a pixel, scaled from where the decoder left them: no
    // second copy of the whole picture.
    constexpr int Rgb = 3;
    const Decoded rgb = Decode(bytes, size, Rgb);
    if (!rgb.pixels) {
        return false;
    }
    const std::size_t stride = static_cast<std::size_t>(rgb.width) * Rgb;
    ScaleRows(rgb.width, rgb.height, width, height, target, [&](int y, float weight, float* column) {
        const stbi_uc* in = rgb.pixels.get() + static_cast<std::size_t>(y) * stride;
        for (int x = 0; x < rgb.width; ++x, in += Rgb, column += Channels) {
            column[0] += weight * static_cast<float>(in[2]);
            column[1] += weight * static_cast<float>(in[1]);
            column[2] += weight * static_cast<float>(in[0]);
            column[3] += weight * 255.0f;
        }
    });
    return true;
}

Image ScaleImage(const Image& source, int width, int height)
{
    if (width < 1 || height < 1 || source.width < 1 || source.height < 1 ||
        source.pixels.size() != static_cast<std::size_t>(source.width) * source.height) {
        return {};
    }
    Image scaled{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height)};
    ScaleRows(source.width, source.height, width, height, scaled.pixels.data(),
              [&](int y, float weight, float* column) {
                  const std::uint32_t* in = &source.pixels[static_cast<std::size_t>(y) * source.width];
                  for (int x = 0; x < source.width; ++x, column += Channels) {
                      const std::uint32_t p = in[x];
                      for (int c = 0; c < Channels; ++c) {
                          column[c] += weight * static_cast<float>((p >> (8 * c)) & 0xFF);
                      }
                  }
              });
    return scaled;
}
