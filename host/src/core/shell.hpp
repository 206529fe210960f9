#pragma once
// The seam between the host's logic and a platform's toolkit. run_host, hide_on_close,
// setup_tray and the tray handlers see only this; each platform implements it once.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/identity.hpp"
#include "core/result.hpp"

namespace tz {

struct PermissionSet;
struct AssetBundle;

// A window that carries the page's web view.
class Window {
public:
    virtual ~Window() = default;
    virtual std::string_view label() const = 0;

    virtual Result<bool> is_visible() = 0;
    virtual Result<bool> is_always_on_top() = 0;
    virtual Result<> hide() = 0;
    virtual Result<> show() = 0;
    virtual Result<> set_focus() = 0;
    virtual Result<> minimize() = 0;
    virtual Result<> set_always_on_top(bool on_top) = 0;
    virtual Result<> start_dragging() = 0;
    virtual Result<> toggle_maximize() = 0;
    // The read-only queries the page may ask for, by their operation's verb
    // ("scale_factor", "inner_size", "is_maximized", ...).
    virtual Result<nlohmann::json> read(std::string_view query) = 0;
};

struct WindowEvent {
    enum class Kind { close_requested, other };
    Kind kind = Kind::other;
    bool close_cancelled = false;
};

// 16 x 16 pixels, top row first, 4 bytes a pixel (red, green, blue, alpha).
struct RgbaIcon {
    int width = 0;
    int height = 0;
    std::span<const std::uint8_t> rgba;
};

enum class MouseButton { left, right, middle };
enum class ButtonState { up, down };

struct TrayEvent {
    enum class Kind { click, double_click, enter, move, leave };
    Kind kind = Kind::click;
    MouseButton button = MouseButton::left;
    ButtonState state = ButtonState::up;
};

struct MenuItemDefinition {
    std::string id;
    std::string label;
    bool enabled = true;
};

struct TrayDefinition {
    RgbaIcon icon;
    std::string tooltip;
    std::vector<MenuItemDefinition> menu;
    bool menu_on_left_click = true;
    std::function<void(std::string_view item_id)> on_menu_choice;
    std::function<void(const TrayEvent&)> on_event;
};

class Shell {
public:
    virtual ~Shell() = default;
    // nullptr when no window with that label carries the page's web view.
    virtual Window* find_window(std::string_view label) = 0;
    // nullptr when the application carries no default window icon.
    virtual const RgbaIcon* default_window_icon() const = 0;
    // Builds the tray icon with its menu; the shell keeps it until the process ends.
    virtual Result<> create_tray(const TrayDefinition& tray) = 0;
    // Ends the process at once.
    [[noreturn]] virtual void exit(int status) = 0;
};

// What run_host registers with the shell before the loop runs.
struct LinkOpenerFacility {};
struct StartAtLoginFacility {
    std::vector<std::string> args;
};
using Facility = std::variant<LinkOpenerFacility, StartAtLoginFacility>;

struct AppContext {
    const AppIdentity* identity = nullptr;
    const WindowDefinition* window = nullptr;
    const PermissionSet* permissions = nullptr;
    const AssetBundle* assets = nullptr;
};

struct HostSetup {
    std::vector<Facility> facilities;  // in registration order
    std::function<Result<>(Shell&)> setup_hook;
    std::function<void(Window&, WindowEvent&)> window_event_handler;
    AppContext context;
};

// A platform's shell: builds itself from the setup, creates the window, runs the setup
// hook, then runs the event loop. It returns only when starting fails.
class ShellBackend {
public:
    virtual ~ShellBackend() = default;
    virtual Result<> run(const HostSetup& setup) = 0;
};

}  // namespace tz
