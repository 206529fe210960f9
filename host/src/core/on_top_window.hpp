#pragma once
// The main window as the page and the tray reach it: the same window, which also tells
// whoever shows its always-on-top state (the page's checkbox, the tray's check mark) when
// either side sets it to the other state, so both always show what the window does.
#include <functional>
#include <utility>

#include "core/shell.hpp"

namespace tz {

class OnTopWindow final : public Window {
public:
    // `changed` hears each new state. The state the window is made with is taken as known.
    OnTopWindow(Window& window, std::function<void(bool on_top)> changed)
        : window_(window), changed_(std::move(changed)), on_top_(window.is_always_on_top().value_or(false)) {}

    // What was last set, or the window's first state: the window manager's own record may lag.
    bool on_top() const { return on_top_; }

    Result<> set_always_on_top(bool on_top) override {
        auto set = window_.set_always_on_top(on_top);
        if (set && on_top != on_top_) {
            on_top_ = on_top;
            if (changed_) changed_(on_top);
        }
        return set;
    }

    std::string_view label() const override { return window_.label(); }
    Result<bool> is_visible() override { return window_.is_visible(); }
    Result<bool> is_always_on_top() override { return window_.is_always_on_top(); }
    Result<> hide() override { return window_.hide(); }
    Result<> show() override { return window_.show(); }
    Result<> set_focus() override { return window_.set_focus(); }
    Result<> minimize() override { return window_.minimize(); }
    Result<> start_dragging() override { return window_.start_dragging(); }
    Result<> toggle_maximize() override { return window_.toggle_maximize(); }
    Result<> set_size(Size logical) override { return window_.set_size(logical); }
    Result<> set_keep_place(bool keep) override { return window_.set_keep_place(keep); }
    Result<> set_hide_over_fullscreen(bool hide) override { return window_.set_hide_over_fullscreen(hide); }
    Result<double> scale_factor() override { return window_.scale_factor(); }
    Result<Point> inner_position() override { return window_.inner_position(); }
    Result<Point> outer_position() override { return window_.outer_position(); }
    Result<Size> inner_size() override { return window_.inner_size(); }
    Result<Size> outer_size() override { return window_.outer_size(); }
    WindowFlags flags() override { return window_.flags(); }
    Result<std::string> title() override { return window_.title(); }
    Result<Theme> theme() override { return window_.theme(); }
    Result<Point> cursor_position() override { return window_.cursor_position(); }
    Monitors monitors() override { return window_.monitors(); }

private:
    Window& window_;
    std::function<void(bool)> changed_;
    bool on_top_;
};

}  // namespace tz
