// Start at login, the same steps against each backend's own login entry.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/login_entry_bed.hpp"

namespace tz {
namespace {

enum class Step { look, enable, disable };

// One step and the state expected after it; `what` only labels a failure.
struct Scene {
    const char* what;
    Step step;
    bool switched_on;  // afterwards: an entry, and is_enabled() says so
};

TEST(LoginEntry, IsMadeOnceQueriedAndRemovedWithNothingLeftBehind) {
    const auto bed = make_login_entry_bed();
    // The steps share one bed and each starts from what the one before left, so their order
    // matters: enable runs twice in a row to show that no second entry appears, and disable runs
    // both before there is an entry and after it is gone.
    const Scene scenes[] = {
        {"no entry yet", Step::look, false},
        {"switching off what is not there is fine", Step::disable, false},
        {"switched on", Step::enable, true},
        {"switched on again: still the one entry", Step::enable, true},
        {"switched off", Step::disable, false},
        {"switched off again", Step::disable, false},
    };
    for (const auto& scene : scenes) {
        SCOPED_TRACE(scene.what);
        auto& entry = bed->entry();
        if (scene.step == Step::enable) {
            const auto done = entry.enable();
            ASSERT_TRUE(done) << done.error();
        } else if (scene.step == Step::disable) {
            const auto done = entry.disable();
            ASSERT_TRUE(done) << done.error();
        }
        // Asked after every step, so Step::look does nothing but this query.
        const auto enabled = entry.is_enabled();
        ASSERT_TRUE(enabled) << enabled.error();
        EXPECT_EQ(*enabled, scene.switched_on);
        // Compares what the system holds, not just what is_enabled() reports, so a leftover or
        // doubled entry fails here.
        EXPECT_EQ(bed->stored(), scene.switched_on ? std::optional(bed->switched_on()) : std::nullopt);
    }
}

}  // namespace
}  // namespace tz
