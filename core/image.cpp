#include "core/image.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <span>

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

// Fixed-point arithmetic throughout: the 32-bit product's compiler does float
// work on the x87 unit, which made the scale cost twice what it does in
// integers (and the product must run on CPUs without SSE2). Each axis's
// weights for one target pixel are whole numbers that add up to exactly
// WeightOne, so a flat colour stays exactly that colour; a channel (at most
// 255) times both axes' weights stays below 2^32.
constexpr int WeightBits = 12;
constexpr std::uint32_t WeightOne = 1u << WeightBits;
constexpr int Channels = 4;

// One target pixel along one axis: count source pixels from first on, their
// weights at weights[at] onwards.
struct Tap {
    int first = 0;
    int count = 0;
    std::size_t at = 0;
};

struct Taps {
    std::vector<Tap> taps;
    std::vector<std::uint32_t> weights;

    // A target pixel from the exact shares of its source pixels from first
    // on, parts[k] / whole, the parts adding up to whole: each weight is the
    // difference of the rounded running sums, so that the weights add up to
    // WeightOne and each is within one of its exact share.
    void Add(int first, std::span<const long long> parts, long long whole)
    {
        taps.push_back({first, static_cast<int>(parts.size()), weights.size()});
        long long sum = 0;
        std::uint32_t before = 0;
        for (const long long part : parts) {
            sum += part;
            const auto upTo = static_cast<std::uint32_t>((sum * WeightOne + whole / 2) / whole);
            weights.push_back(upTo - before);
            before = upTo;
        }
    }
};

Taps AreaTaps(int from, int to)
{
    // Target pixel i covers [i, i + 1) * from / to of the source axis; in
    // units of 1 / to, source pixel s covers [s * to, (s + 1) * to) and
    // target pixel i [i * from, (i + 1) * from): its parts add up to from.
    Taps taps;
    taps.taps.reserve(static_cast<std::size_t>(to));
    std::vector<long long> parts;
    for (int i = 0; i < to; ++i) {
        const long long begin = static_cast<long long>(i) * from;
        const long long end = begin + from;
        const int first = static_cast<int>(begin / to);
        parts.clear();
        for (long long s = first; s * to < end; ++s) {
            parts.push_back(std::min((s + 1) * to, end) - std::max(s * to, begin));
        }
        taps.Add(first, parts, from);
    }
    return taps;
}

Taps LinearTaps(int from, int to)
{
    // Pixel centres of both axes line up at the edges' half pixels: target
    // pixel i samples the source at ((2i + 1) * from - to) / (2 * to),
    // held within the first and the last source pixel.
    Taps taps;
    taps.taps.reserve(static_cast<std::size_t>(to));
    const long long whole = 2LL * to;
    for (int i = 0; i < to; ++i) {
        const long long at =
            std::clamp((2LL * i + 1) * from - to, 0LL, whole * (from - 1));
        const int first = static_cast<int>(at / whole);
        const long long right = at % whole;
        const long long parts[] = {whole - right, right};
        taps.Add(first, std::span(parts, right == 0 ? 1 : 2), whole);
    }
    return taps;
}

Taps TapsFor(int from, int to) { return to <= from ? AreaTaps(from, to) : LinearTaps(from, to); }

// Scales sourceWidth x sourceHeight pixels into width x height at target, one
// target row at a time: addRow(y, weight, column) adds source row y's
// channels (blue, green, red, alpha), times weight, into a row of sums;
// that row's pixels then go into the target's. Nothing larger than a source
// row is held, so the scale touches little memory that is new to the
// process.
template <typename AddRow>
void ScaleRows(int sourceWidth, int sourceHeight, int width, int height, std::uint32_t* target, AddRow addRow)
{
    const Taps across = TapsFor(sourceWidth, width);
    const Taps down = TapsFor(sourceHeight, height);
    std::vector<std::uint32_t> column(static_cast<std::size_t>(sourceWidth) * Channels);
    constexpr std::uint32_t Half = 1u << (2 * WeightBits - 1);
    for (int y = 0; y < height; ++y) {
        const Tap& rows = down.taps[static_cast<std::size_t>(y)];
        std::fill(column.begin(), column.end(), 0u);
        for (int k = 0; k < rows.count; ++k) {
            addRow(rows.first + k, down.weights[rows.at + static_cast<std::size_t>(k)], column.data());
        }
        std::uint32_t* out = target + static_cast<std::size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            const Tap& tap = across.taps[static_cast<std::size_t>(x)];
            const std::uint32_t* in = column.data() + static_cast<std::size_t>(tap.first) * Channels;
            const std::uint32_t* weight = across.weights.data() + tap.at;
            std::uint32_t sum[Channels] = {Half, Half, Half, Half};  // rounded half up
            for (int k = 0; k < tap.count; ++k, in += Channels) {
                for (int c = 0; c < Channels; ++c) {
                    sum[c] += weight[k] * in[c];
                }
            }
            std::uint32_t pixel = 0;
            for (int c = 0; c < Channels; ++c) {
                pixel |= (sum[c] >> (2 * WeightBits)) << (8 * c);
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
    ScaleRows(rgb.width, rgb.height, width, height, target, [&](int y, std::uint32_t weight, std::uint32_t* column) {
        const stbi_uc* in = rgb.pixels.get() + static_cast<std::size_t>(y) * stride;
        const std::uint32_t opaque = weight * 255u;
        for (int x = 0; x < rgb.width; ++x, in += Rgb, column += Channels) {
            column[0] += weight * in[2];
            column[1] += weight * in[1];
            column[2] += weight * in[0];
            column[3] += opaque;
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
              [&](int y, std::uint32_t weight, std::uint32_t* column) {
                  const std::uint32_t* in = &source.pixels[static_cast<std::size_t>(y) * source.width];
                  for (int x = 0; x < source.width; ++x, column += Channels) {
                      const std::uint32_t p = in[x];
                      for (int c = 0; c < Channels; ++c) {
                          column[c] += weight * ((p >> (8 * c)) & 0xFF);
                      }
                  }
              });
    return scaled;
}
