// The application icon: the raw default window icon and the executable's icon file must show
// the same pixels as the committed PNG images, and the scalable icon the same drawing as
// every bitmap.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include "core/default_icon.hpp"

namespace tz {
namespace {

const std::filesystem::path icons_dir = std::filesystem::path(TZ_SOURCE_DIR) / "host/icons";

// A pixbuf is reference counted, so the deleter gives up one reference instead of freeing the
// memory itself.
struct PixbufUnref {
    void operator()(GdkPixbuf* pixbuf) const { g_object_unref(pixbuf); }
};
using Pixbuf = std::unique_ptr<GdkPixbuf, PixbufUnref>;

// size x size pixels, top row first, RGBA.
struct Image {
    // Size 0 with no pixels is what the loaders return on failure; compared with a real image it
    // fails at the size check.
    int size = 0;
    std::vector<std::uint8_t> rgba;
};

// Copies the pixels out, so the result does not depend on the pixbuf's life. The checks are EXPECT
// because the ASSERT forms work only in functions that return void.
Image image_of(GdkPixbuf* pixbuf) {
    EXPECT_EQ(gdk_pixbuf_get_colorspace(pixbuf), GDK_COLORSPACE_RGB);
    EXPECT_EQ(gdk_pixbuf_get_bits_per_sample(pixbuf), 8);
    EXPECT_TRUE(gdk_pixbuf_get_has_alpha(pixbuf));
    EXPECT_EQ(gdk_pixbuf_get_n_channels(pixbuf), 4);
    EXPECT_EQ(gdk_pixbuf_get_width(pixbuf), gdk_pixbuf_get_height(pixbuf));
    Image image{gdk_pixbuf_get_width(pixbuf), {}};
    // Rows may be padded, so the distance between them can exceed size * 4 bytes. Copying row by
    // row leaves the padding out: a 16 pixel image gives 64 bytes a row whatever the stride.
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const guint8* pixels = gdk_pixbuf_read_pixels(pixbuf);
    for (int y = 0; y < image.size; ++y) {
        const guint8* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
        image.rgba.insert(image.rgba.end(), row, row + image.size * 4);
    }
    return image;
}

Image load_png(const std::filesystem::path& path) {
    GError* error = nullptr;
    Pixbuf pixbuf(gdk_pixbuf_new_from_file(path.c_str(), &error));
    if (!pixbuf) {
        ADD_FAILURE() << path << ": " << (error ? error->message : "unreadable");
        g_clear_error(&error);
        return {};
    }
    return image_of(pixbuf.get());
}

// The scalable icon as librsvg (gdk-pixbuf's SVG loader) draws it at size x size.
Image render_svg(const std::filesystem::path& path, int size) {
    GError* error = nullptr;
    Pixbuf pixbuf(gdk_pixbuf_new_from_file_at_size(path.c_str(), size, size, &error));
    if (!pixbuf) {
        ADD_FAILURE() << path << ": " << (error ? error->message : "unreadable");
        g_clear_error(&error);
        return {};
    }
    return image_of(pixbuf.get());
}

// Decodes an image that lies inside another file, with the loader fixed to PNG so that no other
// format is accepted.
Image decode_png_bytes(const std::uint8_t* data, std::size_t size) {
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    GError* error = nullptr;
    // Closing tells the loader that no more data follows, and cut-off data may be reported only
    // then, so its result counts as well.
    const bool ok =
        gdk_pixbuf_loader_write(loader, data, size, &error) && gdk_pixbuf_loader_close(loader, &error);
    Image image;
    if (ok) {
        image = image_of(gdk_pixbuf_loader_get_pixbuf(loader));
    } else {
        ADD_FAILURE() << (error ? error->message : "not a PNG image");
        g_clear_error(&error);
    }
    // The loader owns the pixbuf, so it may be released only after image_of has copied the pixels.
    g_object_unref(loader);
    return image;
}

std::vector<std::uint8_t> read_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

using Bytes = std::vector<std::uint8_t>;

// Little endian: the bytes 28 00 give 0x28, which is 40. The at() calls throw on a position past
// the end, so a truncated file fails the test instead of reading foreign memory.
std::uint32_t le16(const Bytes& d, std::size_t at) { return d.at(at) | d.at(at + 1) << 8; }
std::uint32_t le32(const Bytes& d, std::size_t at) { return le16(d, at) | le16(d, at + 2) << 16; }

// A 32-bit bitmap of an icon file: header, then the rows bottom first in BGRA, then the
// 1-bit mask. Returns the pixels top row first in RGBA.
Image decode_icon_bitmap(const Bytes& file, std::size_t at, std::size_t length, int size) {
    EXPECT_EQ(le32(file, at), 40u) << "a BITMAPINFOHEADER";
    EXPECT_EQ(static_cast<int>(le32(file, at + 4)), size);
    EXPECT_EQ(static_cast<int>(le32(file, at + 8)), 2 * size) << "height counts image and mask";
    EXPECT_EQ(le16(file, at + 12), 1u) << "planes";
    EXPECT_EQ(le16(file, at + 14), 32u) << "bits a pixel";
    EXPECT_EQ(le32(file, at + 16), 0u) << "uncompressed";
    const std::size_t pixel_bytes = static_cast<std::size_t>(size) * size * 4;
    // Mask rows hold one bit a pixel, rounded up to whole groups of 4 bytes. For size 16 that is
    // (16 + 31) / 32 * 4 = 4 bytes, and the bitmap has 40 + 1024 + 4 * 16 = 1128 bytes in all.
    const std::size_t mask_row = (static_cast<std::size_t>(size) + 31) / 32 * 4;
    EXPECT_EQ(length, 40 + pixel_bytes + mask_row * size);
    Image image{size, std::vector<std::uint8_t>(pixel_bytes)};
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Turns the image the right way up: for size 16, the top row y = 0 is read from stored
            // row 15, which begins at + 40 + 15 * 16 * 4 = at + 1000.
            const std::size_t from = at + 40 + (static_cast<std::size_t>(size - 1 - y) * size + x) * 4;
            std::uint8_t* to = &image.rgba[(static_cast<std::size_t>(y) * size + x) * 4];
            // Blue and red change places; green and alpha keep theirs.
            to[0] = file.at(from + 2);
            to[1] = file.at(from + 1);
            to[2] = file.at(from);
            to[3] = file.at(from + 3);
        }
    }
    return image;
}

// Pixel for pixel; the colour of a fully transparent pixel does not show and is not compared.
void expect_same_pixels(const Image& actual, const Image& expected) {
    // Both sizes must agree before the loop, which uses one index for both arrays. A failed ASSERT
    // leaves only this function; the calling test goes on.
    ASSERT_EQ(actual.size, expected.size);
    ASSERT_EQ(actual.rgba.size(), expected.rgba.size());
    int differences = 0;
    for (std::size_t i = 0; i < actual.rgba.size(); i += 4) {
        const bool both_clear = actual.rgba[i + 3] == 0 && expected.rgba[i + 3] == 0;
        // Differences are counted, so a wrong image gives one message instead of one for each
        // pixel.
        if (!both_clear && std::memcmp(&actual.rgba[i], &expected.rgba[i], 4) != 0) ++differences;
    }
    EXPECT_EQ(differences, 0) << "pixels differ in the " << expected.size << " px image";
}

// The share of pixels whose colour, as it shows over black, differs by more than a quarter
// of the range in a channel: edges drawn by two renderers differ a little, shapes that are
// missing or misplaced a lot.
double share_of_differing_pixels(const Image& a, const Image& b) {
    EXPECT_EQ(a.size, b.size);
    EXPECT_EQ(a.rgba.size(), b.rgba.size());
    if (a.rgba.empty() || a.rgba.size() != b.rgba.size()) return 1;
    int differing = 0;
    for (std::size_t i = 0; i < a.rgba.size(); i += 4) {
        for (std::size_t c = 0; c < 4; ++c) {
            const int shown_a = c == 3 ? a.rgba[i + 3] : a.rgba[i + c] * a.rgba[i + 3] / 255;
            const int shown_b = c == 3 ? b.rgba[i + 3] : b.rgba[i + c] * b.rgba[i + 3] / 255;
            if (std::abs(shown_a - shown_b) > 64) {
                ++differing;
                break;
            }
        }
    }
    return static_cast<double>(differing) / (a.rgba.size() / 4);
}

TEST(DefaultWindowIcon, IsThe16PixelImageExactly) {
    const RgbaIcon* icon = default_window_icon();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->width, 16);
    EXPECT_EQ(icon->height, 16);
    // 16 * 16 pixels of 4 bytes each.
    ASSERT_EQ(icon->rgba.size(), 1024u);

    const Image png = load_png(icons_dir / "16x16.png");
    ASSERT_EQ(png.size, 16);
    // Exact, transparent pixels included: the tray shows these bytes as they are.
    EXPECT_TRUE(std::equal(icon->rgba.begin(), icon->rgba.end(), png.rgba.begin(), png.rgba.end()));

    // Something is drawn, and the corners are see-through around the round face.
    int opaque = 0;
    // Alpha is the last of each pixel's four bytes, hence the start at 3 and the step of 4; each
    // comparison adds 0 or 1.
    for (std::size_t i = 3; i < icon->rgba.size(); i += 4) opaque += icon->rgba[i] == 0xff;
    EXPECT_GT(opaque, 100);
    // Byte 3 is the alpha of the top left pixel, byte 1023 that of the bottom right one.
    EXPECT_EQ(icon->rgba[3], 0);
    EXPECT_EQ(icon->rgba[1023], 0);
}

TEST(IconFile, HoldsTheFourSizesOfTheSameArtwork) {
    const std::vector<std::uint8_t> file = read_bytes(icons_dir / "icon.ico");
    // The file header takes 6 bytes: a zero, the type and the number of images, 2 bytes each.
    ASSERT_GE(file.size(), 6u);
    EXPECT_EQ(le16(file, 0), 0u);
    EXPECT_EQ(le16(file, 2), 1u) << "an icon, not a cursor";
    ASSERT_EQ(le16(file, 4), 4u);

    const int sizes[] = {16, 32, 128, 256};
    for (int i = 0; i < 4; ++i) {
        const int size = sizes[i];
        SCOPED_TRACE(size);
        // Directory entries of 16 bytes follow the header, so the third one (i = 2) begins at byte
        // 38. The sizes must come in the order of the array above.
        const std::size_t entry = 6 + 16 * static_cast<std::size_t>(i);
        EXPECT_EQ(file.at(entry), size % 256) << "width (0 stands for 256)";
        EXPECT_EQ(file.at(entry + 1), size % 256) << "height";
        EXPECT_EQ(le16(file, entry + 6), 32u) << "bits a pixel";
        const std::size_t length = le32(file, entry + 8);
        const std::size_t at = le32(file, entry + 12);
        // Has to come before the image is touched: the code below takes &file[at], which is not
        // bounds checked, and reads up to length bytes from there.
        ASSERT_LE(at + length, file.size());

        const Image png = load_png(icons_dir / (std::to_string(size) + "x" + std::to_string(size) + ".png"));
        // The length is tested first, so that the comparison does not run past the end of a
        // shorter image.
        const bool is_png = length >= 8 && std::memcmp(&file[at], "\x89PNG\r\n\x1a\n", 8) == 0;
        if (size == 256) {
            ASSERT_TRUE(is_png) << "the largest image is stored as PNG";
            expect_same_pixels(decode_png_bytes(&file[at], length), png);
        } else {
            ASSERT_FALSE(is_png) << "the smaller images are stored as bitmaps";
            expect_same_pixels(decode_icon_bitmap(file, at, length, size), png);
        }
    }
}

TEST(ScalableIcon, IsTheDrawingOfEveryBitmap) {
    // 16 and 24 px leave out the quarter-hour marks, a small part of the face.
    const struct {
        int size;
        double at_most;
    } sizes[] = {{16, 0.02}, {24, 0.04},  {32, 0.01}, {48, 0.01},
                 {64, 0.01}, {128, 0.01}, {256, 0.01}};
    for (const auto& [size, at_most] : sizes) {
        SCOPED_TRACE(size);
        const auto name = std::to_string(size) + "x" + std::to_string(size) + ".png";
        const double share = share_of_differing_pixels(render_svg(icons_dir / "scalable.svg", size),
                                                       load_png(icons_dir / name));
        EXPECT_LE(share, at_most) << name;
    }
}

TEST(ScalableIcon, TellsAMissingShapeApart) {
    // The measure above sees a drawing whose hands are gone (painted over with the face).
    const Image drawing = render_svg(icons_dir / "scalable.svg", 256);
    Image without_hands = drawing;
    for (int y = 64; y < 144; ++y) {
        for (int x = 112; x < 176; ++x) {
            std::uint8_t* pixel = &without_hands.rgba[(static_cast<std::size_t>(y) * 256 + x) * 4];
            pixel[0] = pixel[1] = pixel[2] = pixel[3] = 0xff;
        }
    }
    EXPECT_GT(share_of_differing_pixels(drawing, without_hands), 0.01);
}

}  // namespace
}  // namespace tz
