#include "gtk/storage_guard/disk_reserve.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string>

#include "gtk/temporary_folder.hpp"

namespace tz::gtk {
namespace {

namespace fs = std::filesystem;

constexpr std::uintmax_t size = 64 * 1024;
constexpr std::uintmax_t low_water = 16 * 1024;

class DiskReserveTest : public ::testing::Test {
protected:

    // A reserve on a disk whose free space the test sets.
    DiskReserve reserve() {
        return DiskReserve(file(), [this](const fs::path&) { return free_; }, size, low_water);
    }
    fs::path file() const { return root_ / "data" / "storage-reserve"; }

    TemporaryFolder folder_{"tz-reserve"};
    const fs::path& root_ = folder_.path();
    std::uintmax_t free_ = 0;
};

TEST_F(DiskReserveTest, IsTakenOnlyWithRoomForItAndTheLowWaterMarkBeside) {
    auto held = reserve();
    free_ = size + low_water - 1;
    EXPECT_FALSE(held.take_if_room());
    EXPECT_FALSE(fs::exists(file()));
    free_ = size + low_water;
    EXPECT_TRUE(held.take_if_room());
    EXPECT_TRUE(held.held());
    // real blocks, not a sparse file: only those can be given back
    struct stat status {};
    ASSERT_EQ(::stat(file().c_str(), &status), 0);
    EXPECT_GE(static_cast<std::uintmax_t>(status.st_blocks) * 512, size);
}

TEST_F(DiskReserveTest, IsGivenBackAtStartOnlyWhenTheDiskIsFullAndTakenAgainWithRoom) {
    auto held = reserve();
    free_ = 10 * size;
    ASSERT_TRUE(held.take_if_room());

    free_ = low_water;  // little room, but not full
    EXPECT_FALSE(held.disk_full());
    EXPECT_FALSE(held.release_if_disk_full());
    EXPECT_TRUE(held.held());

    free_ = low_water - 1;
    EXPECT_TRUE(held.disk_full());
    EXPECT_TRUE(held.release_if_disk_full());
    EXPECT_FALSE(fs::exists(file()));
    EXPECT_FALSE(held.release_if_disk_full());  // nothing left to give

    free_ = low_water - 1 + size;  // what it gave back: taking it again would fill the disk
    EXPECT_FALSE(held.take_if_room());
    free_ = size + low_water;
    EXPECT_TRUE(held.take_if_room());
    EXPECT_TRUE(held.held());
}

TEST_F(DiskReserveTest, AFolderNotMadeYetHasTheFreeSpaceOfItsDisk) {
    // the data folder before the first start: its disk decides whether that start is on a full one
    EXPECT_TRUE(free_space_on_disk(root_ / "not" / "made").has_value());
}

}  // namespace
}  // namespace tz::gtk
