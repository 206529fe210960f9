// Links open from the message loop, never inside the call that asked for them (a web view
// event handler); a link that cannot be opened then is reported on standard error.
#include "win32/deferred_url_launcher.hpp"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tz::win32 {
namespace {

class RecordingLauncher final : public UrlLauncher {
public:
    Result<> launch(const std::string& url) override {
        opened.push_back(url);
        if (url.starts_with("broken:")) return fail("cannot open " + url + ": no program for it");
        return {};
    }
    std::vector<std::string> opened;
};

void turn_the_loop() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

TEST(DeferredUrlLauncher, OpensEachLinkOnceTheLoopTurnsInTheOrderAsked) {
    RecordingLauncher now;
    DeferredUrlLauncher later(now);
    ASSERT_TRUE(later.launch("https://example.com/a"));
    ASSERT_TRUE(later.launch("mailto:someone@example.com"));
    EXPECT_TRUE(now.opened.empty()) << "opened inside the call";
    turn_the_loop();
    EXPECT_EQ(now.opened, (std::vector<std::string>{"https://example.com/a", "mailto:someone@example.com"}));
}

TEST(DeferredUrlLauncher, ALinkThatCannotBeOpenedIsReportedOnStandardError) {
    RecordingLauncher now;
    DeferredUrlLauncher later(now);
    ASSERT_TRUE(later.launch("broken:x"));
    testing::internal::CaptureStderr();
    turn_the_loop();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "tzolvan-clock: cannot open broken:x: no program for it\n");
}

TEST(DeferredUrlLauncher, LinksStillQueuedAtTheEndAreDroppedNotOpened) {
    RecordingLauncher now;
    {
        DeferredUrlLauncher later(now);
        ASSERT_TRUE(later.launch("https://example.com/late"));
    }
    turn_the_loop();
    EXPECT_TRUE(now.opened.empty());
}

}  // namespace
}  // namespace tz::win32
