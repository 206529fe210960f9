#pragma once
// "Hide over full-screen apps": while the rule is on and the window in front on the widget's
// monitor is full screen, the widget is hidden; it is shown again when that ends, but only if
// the rule hid it. A show or hide the user asks for (the tray, the page) wins until the
// full-screen state next changes. The backends tell it what their systems see.
#include <functional>

namespace tz {

class FullscreenRule {
public:
    struct Window {
        std::function<bool()> shown;  // visible and not minimized
        std::function<void()> hide;
        std::function<void()> show;
    };

    explicit FullscreenRule(Window window) : window_(std::move(window)) {}

    bool on() const { return on_; }
    void set_on(bool on);
    // Whether a full-screen window is in front on the widget's monitor; repeats change nothing.
    void covered_changed(bool covered);
    // The user showed or hid the widget: the rule no longer brings it back.
    void user_showed_or_hid() { hidden_by_rule_ = false; }

private:
    void step_aside();

    Window window_;
    bool on_ = false;
    bool covered_ = false;
    bool hidden_by_rule_ = false;
};

}  // namespace tz
