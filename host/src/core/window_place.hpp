#pragma once
// The place the user left the window at, kept for the next start while the page's "Keep
// position" is on: a tiny file in the data folder, {"x":..,"y":..}, the window's top-left
// corner in the backend's own screen coordinates.
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "core/shell.hpp"

namespace tz {

struct Area {
    Point position;
    Size size;
};

// The page's title bar: the strip the user takes the window by.
inline constexpr int title_strip_height = 32;

std::string window_place_text(Point top_left);
// The place a file's text holds, or an error that says what is wrong with it.
Result<Point> parse_window_place(std::string_view text);

// Whether a window of `size` at `top_left` may open there: its title strip (`strip_height`
// across its whole width) lies inside one of the work areas, so the user can take it.
bool place_is_reachable(Point top_left, Size size, int strip_height, std::span<const Area> work_areas);

// The kept place and whether it is kept. The file exists only while keeping is on, so at
// start it is on when the file is there, before the page says anything.
class KeptPlace {
public:
    explicit KeptPlace(std::filesystem::path file);

    bool keeping() const { return keeping_; }
    // The stored place; nothing when there is none or it cannot be read (one stderr line).
    std::optional<Point> stored() const;
    // On: stores `now` if given; off: removes the stored place.
    Result<> keep(bool on, std::optional<Point> now);
    // A move of the window ended at `now`: stored while keeping, unless it is there already.
    void move_ended(Point now);

private:
    Result<> write(Point place);

    std::filesystem::path file_;
    bool keeping_ = false;
    std::optional<Point> written_;
};

}  // namespace tz
