// When a newly installed web view runtime is taken: at once while the window is hidden, else at
// the next hide, never while the window is on screen or minimized, and once per announcement.
#include "win32/runtime_update.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace tz::win32 {
namespace {

enum class Event { new_version, visibility };
constexpr bool visible = true;
constexpr bool hidden = false;

// One thing that happens, the window's visibility with it, and whether the clock moves then.
struct Step {
    Event event;
    bool window_visible;
    bool moves;
};

TEST(RuntimeUpdate, MovesOnlyWhileTheWindowIsHidden) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"announced while hidden: at once", {{Event::new_version, hidden, true}, {Event::visibility, visible, false}}},
        {"announced while shown: at the next hide",
         {{Event::new_version, visible, false}, {Event::visibility, hidden, true}, {Event::visibility, visible, false},
          {Event::visibility, hidden, false}}},
        // A minimized window is still visible: restored, it must show the page it left.
        {"minimized is no hide",
         {{Event::new_version, visible, false}, {Event::visibility, visible, false}, {Event::visibility, hidden, true}}},
        {"announced twice while shown: one move",
         {{Event::new_version, visible, false}, {Event::new_version, visible, false}, {Event::visibility, hidden, true},
          {Event::visibility, hidden, false}}},
        {"nothing announced: hiding moves nothing", {{Event::visibility, hidden, false}, {Event::visibility, visible, false}}},
        {"announced again after a move", {{Event::new_version, hidden, true}, {Event::new_version, hidden, true}}},
    };
    for (const auto& [name, steps] : cases) {
        RuntimeUpdate update;
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const auto& [event, window_visible, moves] = steps[i];
            const bool moved = event == Event::new_version ? update.arrived(window_visible)
                                                           : update.visibility_changed(window_visible);
            EXPECT_EQ(moved, moves) << name << ", step " << i;
        }
        EXPECT_FALSE(update.waiting() && !steps.back().window_visible) << name << ": nothing left waiting once hidden";
    }
}

}  // namespace
}  // namespace tz::win32
