/*
 * Checks a requested window size against the smallest and largest allowed, width before height, so
 * a size wrong in both is reported for its width alone.
 */
#include "core/window_size.hpp"

#include <string>

namespace tz {
namespace {

// Both bounds are allowed: width 350 passes, 349 does not.
Result<> check_within(const char* name, int value, int smallest, int largest) {
    if (value >= smallest && value <= largest) return {};
    return fail(std::string("window.set_size: ") + name + " must be from " + std::to_string(smallest) +
                " to " + std::to_string(largest) + ", not " + std::to_string(value));
}

}  // namespace

Result<> check_window_size(Size size) {
    if (auto width = check_within("width", size.width, smallest_window_size.width, largest_window_size.width);
        !width) {
        return width;
    }
    return check_within("height", size.height, smallest_window_size.height, largest_window_size.height);
}

}  // namespace tz
