#include "core/fullscreen_rule.hpp"

namespace tz {

void FullscreenRule::set_on(bool on) {
    if (on == on_) return;  // the page repeats its setting at every load
    on_ = on;
    if (on_) {
        if (covered_) step_aside();
        return;
    }
    covered_ = false;  // nothing is watched while the rule is off
    if (hidden_by_rule_) {
        hidden_by_rule_ = false;
        window_.show();
    }
}

void FullscreenRule::covered_changed(bool covered) {
    if (covered == covered_) return;
    covered_ = covered;
    if (!on_) return;
    if (covered_) {
        step_aside();
    } else if (hidden_by_rule_) {
        hidden_by_rule_ = false;
        window_.show();
    }
}

void FullscreenRule::step_aside() {
    // A widget the user hid or minimized stays as the user left it when the full screen ends.
    if (!window_.shown()) return;
    window_.hide();
    hidden_by_rule_ = true;
}

}  // namespace tz
