/*
 * Turns a window corner into a small JSON text and back, tests whether a corner leaves the title
 * strip within reach, and keeps the corner in a file. What stored() returns has passed the
 * parser's checks, but whether it is reachable is a separate question for the caller. Storing goes
 * through write(), which remembers the last place it put in the file and skips a repeat.
 */
#include "core/window_place.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "core/log.hpp"

namespace tz {
namespace {

using nlohmann::json;

// Far beyond any desktop: a larger number is damage, not a place.
constexpr int farthest_coordinate = 1'000'000;

Result<int> coordinate(const json& place, const char* name) {
    auto it = place.find(name);
    if (it == place.end()) return fail(std::string("it has no ") + name);
    // The JSON library takes 12.0 as a floating-point number, so it is refused even though its
    // value is whole.
    if (!it->is_number_integer()) return fail(std::string(name) + " is not a whole number");
    const auto value = it->get<long long>();
    if (value < -farthest_coordinate || value > farthest_coordinate) {
        return fail(std::string(name) + " is out of range");
    }
    return static_cast<int>(value);
}

// Shared edges count as inside: with a work area 1920 wide at x 0, a strip 350 wide fits at x 1570
// (right edge 1920) but not at 1571.
bool inside(const Area& inner, const Area& outer) {
    return inner.position.x >= outer.position.x && inner.position.y >= outer.position.y &&
           inner.position.x + inner.size.width <= outer.position.x + outer.size.width &&
           inner.position.y + inner.size.height <= outer.position.y + outer.size.height;
}

}  // namespace

std::string window_place_text(Point top_left) {
    return json{{"x", top_left.x}, {"y", top_left.y}}.dump() + "\n";
}

Result<Point> parse_window_place(std::string_view text) {
    // With exceptions off, bad text comes back as a discarded value. The errors here are sentence
    // fragments because stored() puts them after its own "is not used:".
    const auto place = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (place.is_discarded()) return fail("it is not JSON");
    if (!place.is_object()) return fail("it is not a JSON object");
    auto x = coordinate(place, "x");
    if (!x) return fail(x.error());
    auto y = coordinate(place, "y");
    if (!y) return fail(y.error());
    return Point{*x, *y};
}

bool place_is_reachable(Point top_left, Size size, int strip_height, std::span<const Area> work_areas) {
    const Area strip{.position = top_left, .size = {size.width, std::min(strip_height, size.height)}};
    for (const auto& area : work_areas) {
        if (inside(strip, area)) return true;
    }
    return false;
}

KeptPlace::KeptPlace(std::filesystem::path file) : file_(std::move(file)) {
    std::error_code error;
    keeping_ = std::filesystem::exists(file_, error);
}

std::optional<Point> KeptPlace::stored() const {
    std::ifstream in(file_, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    auto place = parse_window_place(text.str());
    if (!place) {
        log_line("the kept window place in %s is not used: %s", file_.string().c_str(), place.error().c_str());
        return std::nullopt;
    }
    return *place;
}

Result<> KeptPlace::keep(bool on, std::optional<Point> now) {
    keeping_ = on;
    if (on) return now ? write(*now) : Result<>{};
    // Forgets the last write along with the file: otherwise turning keeping on again at the same
    // place would look like a repeat and write nothing.
    written_.reset();
    std::error_code error;
    std::filesystem::remove(file_, error);
    if (error) return fail("cannot remove the kept window place " + file_.string() + ": " + error.message());
    return {};
}

void KeptPlace::move_ended(Point now) {
    if (!keeping_) return;
    if (auto written = write(now); !written) log_line("%s", written.error().c_str());
}

Result<> KeptPlace::write(Point place) {
    if (written_ && written_->x == place.x && written_->y == place.y) return {};
    // A new file renamed over the old one: a crash mid-write leaves the old place, never half a new one.
    auto temporary = file_;
    // Appends to the file name itself, so the new file sits in the same folder as the old one.
    temporary += ".new";
    std::error_code ignored;
    // The web view may not have made the data folder yet; where it has, this changes nothing.
    std::filesystem::create_directories(file_.parent_path(), ignored);
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << window_place_text(place);
        // Closing flushes the buffer, so a full disk shows in the stream's state here, before the
        // rename.
        out.close();
        if (!out) {
            return fail("cannot write the kept window place " + temporary.string() + ": " +
                        std::strerror(errno));
        }
    }
    std::filesystem::permissions(temporary,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                 ignored);
    std::error_code error;
    std::filesystem::rename(temporary, file_, error);
    if (error) {
        std::filesystem::remove(temporary, ignored);
        return fail("cannot keep the window place in " + file_.string() + ": " + error.message());
    }
    // Set only after the rename, so a place that failed to be stored is tried again at the next
    // call.
    written_ = place;
    return {};
}

}  // namespace tz
