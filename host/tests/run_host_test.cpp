#include "lib/run_host.hpp"

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "core/permissions.hpp"

namespace tz {
namespace {

// A window whose hide can be made to fail; every other operation is irrelevant here.
class HideOnlyWindow final : public Window {
public:
    bool hide_fails = false;
    int hides = 0;

    std::string_view label() const override { return "main"; }
    Result<bool> is_visible() override { return true; }
    Result<bool> is_always_on_top() override { return true; }
    Result<> hide() override {
        ++hides;
        if (hide_fails) return fail("hide failed");
        return {};
    }
    Result<> show() override { return {}; }
    Result<> set_focus() override { return {}; }
    Result<> minimize() override { return {}; }
    Result<> set_always_on_top(bool) override { return {}; }
    Result<> start_dragging() override { return {}; }
    Result<> toggle_maximize() override { return {}; }
    Result<nlohmann::json> read(std::string_view) override { return nullptr; }
};

// Records what run_host hands to the shell and answers as told.
class CapturingBackend final : public ShellBackend {
public:
    Result<> answer;
    HostSetup seen;
    Result<> run(const HostSetup& setup) override {
        seen = setup;
        return answer;
    }
};

TEST(RunHost, RegistersOpenerThenStartAtLoginWithMinimizedThenHookAndCloseRule) {
    CapturingBackend backend;
    ASSERT_EQ(run_host_on(backend), 0);
    const auto& facilities = backend.seen.facilities;
    ASSERT_EQ(facilities.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<LinkOpenerFacility>(facilities[0]));
    ASSERT_TRUE(std::holds_alternative<StartAtLoginFacility>(facilities[1]));
    EXPECT_EQ(std::get<StartAtLoginFacility>(facilities[1]).args,
              std::vector<std::string>{"--minimized"});
    EXPECT_TRUE(backend.seen.setup_hook);
    EXPECT_TRUE(backend.seen.window_event_handler);

    const AppContext& context = backend.seen.context;
    ASSERT_NE(context.identity, nullptr);
    EXPECT_EQ(context.identity->product_name, "tzolvan-clock");
    EXPECT_EQ(context.identity->display_name, "Tzolvan Clock");
    EXPECT_EQ(context.identity->version, "0.1.0");
    ASSERT_NE(context.window, nullptr);
    EXPECT_EQ(context.window->label, "main");
    EXPECT_EQ(context.window->title, "Tzolvan Clock");
    EXPECT_EQ(context.window->width, 350);
    EXPECT_EQ(context.window->height, 180);
    EXPECT_FALSE(context.window->decorated);
    EXPECT_TRUE(context.window->transparent);
    EXPECT_TRUE(context.window->always_on_top);
    EXPECT_TRUE(context.window->resizable);
    EXPECT_EQ(context.permissions, &permission_set());
    EXPECT_NE(context.assets, nullptr);
}

TEST(RunHost, AFailedStartReportsOnStderrAndEndsWith101) {
    CapturingBackend backend;
    backend.answer = fail("cannot open a display");
    testing::internal::CaptureStderr();
    const int status = run_host_on(backend);
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 101);
    EXPECT_NE(printed.find("error while running tzolvan-clock application"), std::string::npos);
    EXPECT_NE(printed.find("cannot open a display"), std::string::npos);
}

TEST(HideOnClose, ACloseRequestHidesAndIsCancelledEvenWhenHidingFails) {
    for (bool hide_fails : {false, true}) {
        HideOnlyWindow window;
        window.hide_fails = hide_fails;
        WindowEvent close{.kind = WindowEvent::Kind::close_requested};
        hide_on_close(window, close);
        EXPECT_EQ(window.hides, 1);
        EXPECT_TRUE(close.close_cancelled) << "hide fails: " << hide_fails;
    }
}

TEST(HideOnClose, OtherWindowEventsPassUnhandled) {
    HideOnlyWindow window;
    WindowEvent other{.kind = WindowEvent::Kind::other};
    hide_on_close(window, other);
    EXPECT_EQ(window.hides, 0);
    EXPECT_FALSE(other.close_cancelled);
}

}  // namespace
}  // namespace tz
