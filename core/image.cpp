#include "core/image.h"

#include <algorithm>
#include <limits>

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

}  // namespace

std::optional<Image> DecodeJpeg(const std::uint8_t* bytes, std::size_t size)
{
    if (!bytes || size == 0 || size > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return std::nullopt;
    }
    int width = 0;
    int height = 0;
    int components = 0;
    stbi_uc* rgba = stbi_load_from_memory(bytes, static_cast<int>(size), &width, &height, &components,
                                          Channels);
    if (!rgba) {
        return std::nullopt;
    }
    Image image{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height)};
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        const stbi_uc* p = rgba + i * Channels;
        image.pixels[i] = 0xFF000000u | (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
    }
    stbi_image_free(rgba);
    return image;
}

Image ScaleImage(const Image& source, int width, int height)
{
    if (width < 1 || height < 1 || source.width < 1 || source.height < 1) {
        return {};
    }
    const std::vector<Tap> across = TapsFor(source.width, width);
    const std::vector<Tap> down = TapsFor(source.height, height);

    // Rows first, into floating-point channels; then the columns.
    std::vector<float> rows(static_cast<std::size_t>(source.height) * width * Channels);
    for (int y = 0; y < source.height; ++y) {
        const std::uint32_t* in = &source.pixels[static_cast<std::size_t>(y) * source.width];
        float* out = &rows[static_cast<std::size_t>(y) * width * Channels];
        for (int x = 0; x < width; ++x) {
            const Tap& tap = across[static_cast<std::size_t>(x)];
            float sum[Channels] = {};
            for (std::size_t k = 0; k < tap.weights.size(); ++k) {
                const std::uint32_t p = in[tap.first + static_cast<int>(k)];
                for (int c = 0; c < Channels; ++c) {
                    sum[c] += tap.weights[k] * static_cast<float>((p >> (8 * c)) & 0xFF);
                }
            }
            std::copy(sum, sum + Channels, out + x * Channels);
        }
    }

    Image scaled{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height)};
    for (int y = 0; y < height; ++y) {
        const Tap& tap = down[static_cast<std::size_t>(y)];
        for (int x = 0; x < width; ++x) {
            std::uint32_t pixel = 0;
            for (int c = 0; c < Channels; ++c) {
                float sum = 0;
                for (std::size_t k = 0; k < tap.weights.size(); ++k) {
                    const std::size_t row = static_cast<std::size_t>(tap.first) + k;
                    sum += tap.weights[k] * rows[(row * width + x) * Channels + c];
                }
                // Rounded half up, as lround does for sums that are never
                // negative, without its library call per channel, which cost
                // more than the filter itself. In double, s + 0.5 is exact.
                const double clamped = std::clamp(sum, 0.0f, 255.0f);
                const auto level = static_cast<std::uint32_t>(clamped + 0.5);
                pixel |= level << (8 * c);
            }
            scaled.pixels[static_cast<std::size_t>(y) * width + x] = pixel;
        }
    }
    return scaled;
}
