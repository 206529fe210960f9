#pragma once
// A shell and windows that live in memory: they record every call, keep the state a real
// window would report, and can be told to make any operation or query fail.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/shell.hpp"

namespace tz {

// Operations that answer with an error text instead of doing their work.
class FailureSwitches {
public:
    // From now on `operation` fails with `error`. Operation names are the method names
    // ("hide", "set_always_on_top", "find_window", "create_tray", "inner_size", ...); "read"
    // fails every read the page may ask for besides is_visible and is_always_on_top.
    void make_fail(std::string operation, std::string error = {}) {
        if (error.empty()) error = operation + " failed";
        failures_.insert_or_assign(std::move(operation), std::move(error));
    }
    void make_succeed(std::string_view operation) {
        if (auto it = failures_.find(operation); it != failures_.end()) failures_.erase(it);
    }
    std::optional<std::string> failure(std::string_view operation) const {
        auto it = failures_.find(operation);
        if (it == failures_.end()) return std::nullopt;
        return it->second;
    }

private:
    std::map<std::string, std::string, std::less<>> failures_;
};

// Calls are recorded as "hide", "set_always_on_top(true)", "inner_size", ... whether they
// succeed or not; a failing call changes no state.
class FakeWindow final : public Window, public FailureSwitches {
public:
    explicit FakeWindow(std::string label) : label_(std::move(label)) {}

    bool visible = true;
    bool always_on_top = false;
    bool minimized = false;
    bool maximized = false;
    bool focused = false;
    bool dragging = false;
    bool keeping_place = false;
    bool hiding_over_fullscreen = false;
    // What the other reads answer.
    double scale = 1;
    Point inner_at{10, 20};
    Point outer_at{10, 20};
    Size inner{350, 180};
    Size outer{350, 180};
    Point cursor{0, 0};
    Theme colour_theme = Theme::light;
    std::vector<Monitor> screens;  // the first is the window's and the primary one
    std::vector<std::string> calls;

    std::string_view label() const override { return label_; }

    Result<bool> is_visible() override { return query("is_visible", visible); }
    Result<bool> is_always_on_top() override { return query("is_always_on_top", always_on_top); }
    Result<> hide() override { return change("hide", [&] { visible = false; }); }
    Result<> show() override {
        return change("show", [&] {
            visible = true;
            minimized = false;
        });
    }
    Result<> set_focus() override { return change("set_focus", [&] { focused = true; }); }
    Result<> minimize() override { return change("minimize", [&] { minimized = true; }); }
    Result<> set_always_on_top(bool on_top) override {
        return change("set_always_on_top", on_top ? "set_always_on_top(true)"
                                                  : "set_always_on_top(false)",
                      [&] { always_on_top = on_top; });
    }
    Result<> start_dragging() override {
        return change("start_dragging", [&] { dragging = true; });
    }
    Result<> toggle_maximize() override {
        return change("toggle_maximize", [&] { maximized = !maximized; });
    }

    Result<> set_size(Size logical) override {
        return change("set_size", "set_size(" + std::to_string(logical.width) + "x" +
                                      std::to_string(logical.height) + ")",
                      [&] { inner = outer = logical; });
    }
    Result<> set_keep_place(bool keep) override {
        return change("set_keep_place", keep ? "set_keep_place(true)" : "set_keep_place(false)",
                      [&] { keeping_place = keep; });
    }
    Result<> set_hide_over_fullscreen(bool hide) override {
        return change("set_hide_over_fullscreen",
                      hide ? "set_hide_over_fullscreen(true)" : "set_hide_over_fullscreen(false)",
                      [&] { hiding_over_fullscreen = hide; });
    }

    Result<double> scale_factor() override { return read("scale_factor", scale); }
    Result<Point> inner_position() override { return read("inner_position", inner_at); }
    Result<Point> outer_position() override { return read("outer_position", outer_at); }
    Result<Size> inner_size() override { return read("inner_size", inner); }
    Result<Size> outer_size() override { return read("outer_size", outer); }
    WindowFlags flags() override {
        calls.push_back("flags");
        return {.minimized = minimized, .maximized = maximized, .focused = focused, .resizable = true,
                .maximizable = true, .minimizable = true, .closable = true, .enabled = true};
    }
    Result<std::string> title() override { return read("title", label_); }
    Result<Theme> theme() override { return read("theme", colour_theme); }
    Result<Point> cursor_position() override { return read("cursor_position", cursor); }
    Monitors monitors() override {
        calls.push_back("monitors");
        return {.current = first_monitor(), .primary = first_monitor(), .all = screens};
    }

private:
    std::string label_;

    std::optional<Monitor> first_monitor() const {
        if (screens.empty()) return std::nullopt;
        return screens.front();
    }
    template <class T>
    Result<T> read(const std::string& name, T answer) {
        calls.push_back(name);
        if (auto error = failure("read")) return tz::fail(*error);
        if (auto error = failure(name)) return tz::fail(*error);
        return answer;
    }
    Result<bool> query(const std::string& name, bool answer) {
        calls.push_back(name);
        if (auto error = failure(name)) return tz::fail(*error);
        return answer;
    }
    template <class Effect>
    Result<> change(const std::string& name, Effect effect) {
        return change(name, name, effect);
    }
    template <class Effect>
    Result<> change(const std::string& name, std::string call, Effect effect) {
        calls.push_back(std::move(call));
        if (auto error = failure(name)) return tz::fail(*error);
        effect();
        return {};
    }
};

// What FakeShell::exit throws, since exit must not return.
struct ShellExited {
    int status;
};

// Calls are recorded as "find_window main", "default_window_icon", "create_tray",
// "exit 0".
class FakeShell final : public Shell, public FailureSwitches {
public:
    FakeShell() : icon_pixels(16 * 16 * 4, 0xff), icon(RgbaIcon{16, 16, icon_pixels}) {}
    FakeShell(const FakeShell&) = delete;
    FakeShell& operator=(const FakeShell&) = delete;

    // Windows stay at their address for the shell's life.
    std::deque<FakeWindow> windows;
    std::vector<std::uint8_t> icon_pixels;
    std::optional<RgbaIcon> icon;  // reset it for an application without a window icon
    std::vector<TrayDefinition> trays;  // every tray that was created
    mutable std::vector<std::string> calls;
    std::map<std::string, bool, std::less<>> checked_items;  // the tray's check marks
    bool always_on_top_now = true;
    std::vector<std::function<void(bool)>> on_top_watchers;

    FakeWindow& add_window(std::string label) { return windows.emplace_back(std::move(label)); }

    // nullptr also while "find_window" is failing.
    Window* find_window(std::string_view label) override {
        calls.push_back("find_window " + std::string(label));
        if (failure("find_window")) return nullptr;
        for (auto& window : windows) {
            if (window.label() == label) return &window;
        }
        return nullptr;
    }
    // nullptr also while "default_window_icon" is failing.
    const RgbaIcon* default_window_icon() const override {
        calls.push_back("default_window_icon");
        if (failure("default_window_icon") || !icon) return nullptr;
        return &*icon;
    }
    Result<> create_tray(const TrayDefinition& tray) override {
        calls.push_back("create_tray");
        if (auto error = failure("create_tray")) return tz::fail(*error);
        trays.push_back(tray);
        return {};
    }
    Result<> set_tray_item_checked(std::string_view item_id, bool checked) override {
        calls.push_back("set_tray_item_checked " + std::string(item_id) + (checked ? " true" : " false"));
        if (auto error = failure("set_tray_item_checked")) return tz::fail(*error);
        checked_items.insert_or_assign(std::string(item_id), checked);
        return {};
    }
    // Watchers hear the state `always_on_top_now` at once, then what `tell_always_on_top` says.
    void watch_always_on_top(std::function<void(bool on_top)> changed) override {
        calls.push_back("watch_always_on_top");
        changed(always_on_top_now);
        on_top_watchers.push_back(std::move(changed));
    }
    void tell_always_on_top(bool on_top) {
        always_on_top_now = on_top;
        for (const auto& watcher : on_top_watchers) watcher(on_top);
    }
    [[noreturn]] void exit(int status) override {
        calls.push_back("exit " + std::to_string(status));
        throw ShellExited{status};
    }
};

}  // namespace tz
