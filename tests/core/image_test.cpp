#include <doctest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "core/image.h"

namespace {

std::string Resource(const char* name)
{
    const auto path = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() /
                      "resources" / name;
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::optional<Image> Decode(const std::string& bytes)
{
    return DecodeJpeg(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// One channel of a pixel: 0 blue, 1 green, 2 red, 3 alpha.
int Channel(std::uint32_t pixel, int c) { return static_cast<int>((pixel >> (8 * c)) & 0xFF); }

std::uint32_t Grey(int level) { return 0xFF000000u | 0x010101u * static_cast<std::uint32_t>(level); }

Image Row(const std::vector<int>& levels)
{
    Image image{static_cast<int>(levels.size()), 1, {}};
    for (int level : levels) {
        image.pixels.push_back(Grey(level));
    }
    return image;
}

std::vector<int> Levels(const Image& image)
{
    std::vector<int> levels;
    for (std::uint32_t p : image.pixels) {
        levels.push_back(Channel(p, 0));
    }
    return levels;
}

}  // namespace

TEST_CASE("both banners decode to their sizes and show the same picture")
{
    const auto small = Decode(Resource("banner.jpg"));
    const auto large = Decode(Resource("banner-large.jpg"));
    REQUIRE(small);
    REQUIRE(large);
    CHECK(small->width == 400);
    CHECK(small->height == 200);
    CHECK(large->width == 800);
    CHECK(large->height == 400);

    int white = 0, red = 0, black = 0;
    for (std::uint32_t p : small->pixels) {
        const int r = Channel(p, 2), g = Channel(p, 1), b = Channel(p, 0);
        CHECK(Channel(p, 3) == 255);
        white += r > 240 && g > 240 && b > 240;
        red += r > 150 && g < 80 && b < 80;
        black += r < 60 && g < 60 && b < 60;
    }
    const int all = 400 * 200;
    INFO("white ", white, ", red ", red, ", black ", black);
    CHECK(white > all / 2);
    CHECK(red > all / 50);
    CHECK(black > all / 50);

    // The large copy halved is the small one, up to JPEG's noise: same
    // artwork, same placement, and the scaler keeps both.
    const Image halved = ScaleImage(*large, 400, 200);
    long long difference = 0;
    for (std::size_t i = 0; i < halved.pixels.size(); ++i) {
        for (int c = 0; c < 3; ++c) {
            difference += std::abs(Channel(halved.pixels[i], c) - Channel(small->pixels[i], c));
        }
    }
    CHECK(difference / (3.0 * all) < 3.0);
}

TEST_CASE("bytes that are not a whole JPEG decode to nothing or to the full size")
{
    CHECK_FALSE(DecodeJpeg(nullptr, 0));
    CHECK_FALSE(Decode(""));
    CHECK_FALSE(Decode("not a picture at all"));
    std::string banner = Resource("banner.jpg");
    REQUIRE(banner.size() > 1000);
    banner[2] = 'x';  // the first marker broken
    CHECK_FALSE(Decode(banner));

    // Cut short anywhere: no read beyond the bytes (the sanitizers watch), and
    // whatever comes back has the size of the header.
    const std::string whole = Resource("banner.jpg");
    for (std::size_t length : {std::size_t{2}, std::size_t{20}, std::size_t{200}, whole.size() / 2,
                               whole.size() - 2}) {
        CAPTURE(length);
        if (const auto image = Decode(whole.substr(0, length))) {
            CHECK(image->width == 400);
            CHECK(image->height == 200);
            CHECK(image->pixels.size() == 400u * 200u);
        }
    }
}

TEST_CASE("scaling a row: areas averaged when shrinking, centres interpolated when enlarging")
{
    struct Case {
        std::vector<int> from;
        int width;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {{0, 100, 200, 50}, 2, {50, 125}},          // pairs
        {{0, 90, 180}, 2, {30, 150}},               // one and a half pixels each
        {{10, 20, 30, 40, 50}, 1, {30}},            // everything into one
        {{0, 100}, 4, {0, 25, 75, 100}},            // edges held, centres between
        {{7, 8, 9}, 3, {7, 8, 9}},                  // same size: unchanged
        {{0, 0, 255, 255}, 3, {0, 128, 255}},       // an edge between pixels
    };
    for (const Case& c : cases) {
        CAPTURE(c.width);
        CHECK(Levels(ScaleImage(Row(c.from), c.width, 1)) == c.expected);
    }
}

TEST_CASE("a flat colour stays exactly that colour at every size, channels apart")
{
    // Each channel its own value; and every channel at its most, where sums
    // of weights that reached past one would wrap around.
    for (const std::uint32_t colour : {0x80C81030u, 0xFFFFFFFFu}) {
        CAPTURE(colour);
        Image flat{37, 23, std::vector<std::uint32_t>(37 * 23, colour)};
        const int sizes[][2] = {{319, 159}, {36, 22}, {1, 1}, {18, 23}, {37, 80}, {100, 3}, {7, 5}};
        for (const auto& size : sizes) {
            CAPTURE(size[0]);
            CAPTURE(size[1]);
            const Image scaled = ScaleImage(flat, size[0], size[1]);
            REQUIRE(scaled.width == size[0]);
            REQUIRE(scaled.height == size[1]);
            REQUIRE(scaled.pixels.size() == static_cast<std::size_t>(size[0]) * size[1]);
            for (std::uint32_t p : scaled.pixels) {
                CHECK(p == colour);
            }
        }
    }
}

namespace {

// What one target pixel of one axis takes of the source, in exact shares:
// the area it covers when shrinking, the two pixels around its centre when
// enlarging. Written out here from the rule, apart from the scaler's own
// fixed-point arithmetic.
std::vector<std::pair<int, double>> ExactShares(int from, int to, int i)
{
    std::vector<std::pair<int, double>> shares;
    if (to <= from) {
        const double scale = static_cast<double>(from) / to;
        const double begin = i * scale;
        const double end = (i + 1) * scale;
        for (int s = static_cast<int>(begin); s < from && s < end; ++s) {
            shares.emplace_back(s, (std::min<double>(s + 1, end) - std::max<double>(s, begin)) / scale);
        }
        return shares;
    }
    const double at = std::clamp((i + 0.5) * from / to - 0.5, 0.0, from - 1.0);
    const int left = static_cast<int>(at);
    shares.emplace_back(left, 1.0 - (at - left));
    if (left + 1 < from) {
        shares.emplace_back(left + 1, at - left);
    }
    return shares;
}

}  // namespace

TEST_CASE("every scaled pixel is within one level of the exact average, at the banner's sizes and others")
{
    // A picture with detail in every channel and at every scale: no two
    // neighbours alike, no pattern that repeats with the pixel grid.
    Image source{83, 41, {}};
    std::uint32_t state = 12345;
    for (int i = 0; i < source.width * source.height; ++i) {
        state = state * 1103515245u + 12345u;
        source.pixels.push_back(state);
    }
    const int sizes[][2] = {{66, 32}, {83, 41}, {20, 10}, {1, 1}, {200, 97}, {61, 90}, {82, 40}};
    for (const auto& size : sizes) {
        const int width = size[0], height = size[1];
        CAPTURE(width);
        CAPTURE(height);
        const Image scaled = ScaleImage(source, width, height);
        REQUIRE(scaled.pixels.size() == static_cast<std::size_t>(width) * height);
        double worst = 0;
        for (int y = 0; y < height; ++y) {
            const auto down = ExactShares(source.height, height, y);
            for (int x = 0; x < width; ++x) {
                const auto across = ExactShares(source.width, width, x);
                for (int c = 0; c < 4; ++c) {
                    double exact = 0;
                    for (const auto& [sy, wy] : down) {
                        for (const auto& [sx, wx] : across) {
                            exact += wy * wx * Channel(source.pixels[static_cast<std::size_t>(sy) * source.width + sx], c);
                        }
                    }
                    const int got = Channel(scaled.pixels[static_cast<std::size_t>(y) * width + x], c);
                    worst = std::max(worst, std::abs(got - exact));
                }
            }
        }
        // Rounded to the nearest level, an exact figure is at most half a
        // level away; the weights' own rounding may add less than another
        // half, never a whole level: each pixel is the level just below or
        // just above its exact figure.
        CHECK(worst < 1.0);
    }
}

TEST_CASE("shrinking keeps an edge sharp: at most one mixed pixel per edge")
{
    // Black left half, white right half, at the banner's 400 to 319.
    Image split{400, 4, {}};
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 400; ++x) {
            split.pixels.push_back(Grey(x < 200 ? 0 : 255));
        }
    }
    const Image scaled = ScaleImage(split, 319, 2);
    for (int y = 0; y < 2; ++y) {
        CAPTURE(y);
        int mixed = 0;
        for (int x = 0; x < 319; ++x) {
            const int level = Channel(scaled.pixels[static_cast<std::size_t>(y) * 319 + x], 0);
            mixed += level != 0 && level != 255;
            CHECK(level == (x < 159 ? 0 : x > 159 ? 255 : level));
        }
        CHECK(mixed <= 1);
    }
}

TEST_CASE("no size below one pixel, and nothing from an empty picture")
{
    const Image one = Row({1, 2, 3});
    CHECK(ScaleImage(one, 0, 1).pixels.empty());
    CHECK(ScaleImage(one, 2, 0).pixels.empty());
    CHECK(ScaleImage(one, -1, 5).pixels.empty());
    CHECK(ScaleImage(Image{}, 4, 4).pixels.empty());
}

TEST_CASE("decoding straight into the target gives what decoding and then scaling give, pixel for pixel")
{
    struct Case {
        const char* resource;
        int width;
        int height;
    };
    const Case cases[] = {
        {"banner.jpg", 319, 159},        // the banner at 96 DPI
        {"banner-large.jpg", 478, 239},  // at 150 %
        {"banner.jpg", 400, 200},        // the stored size
        {"banner.jpg", 401, 333},        // enlarged, the axes apart
        {"banner.jpg", 1, 1},
    };
    for (const Case& c : cases) {
        CAPTURE(c.resource);
        CAPTURE(c.width);
        CAPTURE(c.height);
        const std::string bytes = Resource(c.resource);
        const auto decoded = Decode(bytes);
        REQUIRE(decoded);
        const Image expected = ScaleImage(*decoded, c.width, c.height);
        std::vector<std::uint32_t> target(static_cast<std::size_t>(c.width) * c.height, 0x12345678u);
        REQUIRE(DecodeJpegScaledInto(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), c.width,
                                     c.height, target.data()));
        CHECK(target == expected.pixels);
    }
}

TEST_CASE("a JPEG's size is read from its header; what is not a JPEG has none and is never written")
{
    const std::string small = Resource("banner.jpg");
    const std::string large = Resource("banner-large.jpg");
    const auto bytesOf = [](const std::string& s) { return reinterpret_cast<const std::uint8_t*>(s.data()); };
    const auto smallSize = JpegSize(bytesOf(small), small.size());
    const auto largeSize = JpegSize(bytesOf(large), large.size());
    REQUIRE(smallSize);
    REQUIRE(largeSize);
    CHECK(smallSize->width == 400);
    CHECK(smallSize->height == 200);
    CHECK(largeSize->width == 800);
    CHECK(largeSize->height == 400);

    const std::string notJpeg = "not a picture at all";
    CHECK_FALSE(JpegSize(bytesOf(notJpeg), notJpeg.size()));
    CHECK_FALSE(JpegSize(nullptr, 0));
    CHECK_FALSE(JpegSize(bytesOf(small), 0));

    struct Case {
        const std::string* bytes;
        int width;
        int height;
    };
    const Case refused[] = {{&notJpeg, 4, 4}, {&small, 0, 4}, {&small, 4, -1}};
    for (const Case& c : refused) {
        CAPTURE(c.width);
        CAPTURE(c.height);
        std::vector<std::uint32_t> target(16, 0x12345678u);
        CHECK_FALSE(DecodeJpegScaledInto(bytesOf(*c.bytes), c.bytes->size(), c.width, c.height, target.data()));
        CHECK(target == std::vector<std::uint32_t>(16, 0x12345678u));
    }
    CHECK_FALSE(DecodeJpegScaledInto(bytesOf(small), small.size(), 4, 4, nullptr));
}
