// The default window icon (what the tray shows) and the program file's icon are one image:
// the 16 px image of the program's icon group, read back through Windows' own resource calls.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/default_icon.hpp"

namespace tz {
namespace {

struct Module {
    HMODULE handle;
    ~Module() {
        if (handle) FreeLibrary(handle);
    }
};

std::vector<std::uint8_t> resource(HMODULE module, LPCWSTR type, WORD id) {
    HRSRC found = FindResourceExW(module, type, MAKEINTRESOURCEW(id),
                                  MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
    if (!found) return {};
    HGLOBAL loaded = LoadResource(module, found);
    const auto* bytes = static_cast<const std::uint8_t*>(LockResource(loaded));
    return bytes ? std::vector<std::uint8_t>(bytes, bytes + SizeofResource(module, found))
                 : std::vector<std::uint8_t>{};
}

#pragma pack(push, 2)
struct GroupEntry {
    BYTE width, height, colours, reserved;
    WORD planes, bit_count;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)

TEST(DefaultWindowIcon, IsThe16PixelImageOfTheProgramsIconGroup) {
    const Module program{LoadLibraryExW(TZ_PROGRAM_EXE, nullptr,
                                        LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)};
    ASSERT_NE(program.handle, nullptr) << "cannot open " << TZ_PROGRAM_EXE;

    const std::vector<std::uint8_t> group = resource(program.handle, RT_GROUP_ICON, 32512);
    ASSERT_GE(group.size(), 6u) << "no icon group 32512 in US English";
    const WORD count = group[4] | group[5] << 8;
    ASSERT_EQ(group.size(), 6 + count * sizeof(GroupEntry));
    int id = -1;
    for (WORD i = 0; i < count; ++i) {
        GroupEntry entry;
        std::memcpy(&entry, &group[6 + i * sizeof(GroupEntry)], sizeof(entry));
        if (entry.width == 16 && entry.height == 16) id = entry.id;
    }
    ASSERT_NE(id, -1) << "the group has no 16 px image";

    // A BITMAPINFOHEADER, then the rows bottom first in BGRA, then the mask.
    const std::vector<std::uint8_t> image = resource(program.handle, RT_ICON, static_cast<WORD>(id));
    BITMAPINFOHEADER header;
    ASSERT_GE(image.size(), sizeof(header) + 16 * 16 * 4);
    std::memcpy(&header, image.data(), sizeof(header));
    ASSERT_EQ(header.biSize, sizeof(header));
    ASSERT_EQ(header.biBitCount, 32);
    ASSERT_EQ(header.biCompression, static_cast<DWORD>(BI_RGB));

    const RgbaIcon* icon = default_window_icon();
    ASSERT_NE(icon, nullptr);
    ASSERT_EQ(icon->rgba.size(), 16u * 16u * 4u);
    int differences = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const std::uint8_t* bgra = &image[sizeof(header) + ((15 - y) * 16 + x) * 4];
            const std::uint8_t* rgba = &icon->rgba[(y * 16 + x) * 4];
            // The colour of a fully transparent pixel does not show and is not compared.
            if (rgba[3] == 0 && bgra[3] == 0) continue;
            if (rgba[0] != bgra[2] || rgba[1] != bgra[1] || rgba[2] != bgra[0] || rgba[3] != bgra[3]) {
                ++differences;
            }
        }
    }
    EXPECT_EQ(differences, 0);
}

}  // namespace
}  // namespace tz
