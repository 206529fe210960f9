/*
 * Answers the page's window reads by turning what the window reports into JSON. The table maps an
 * operation name to a function made from one of three templates: query calls a getter that can
 * fail, flag_query reads one field of flags(), and monitor_query one field of monitors(). Getter
 * and monitor values go through json_of, whose overloads pick the shape; flags become JSON
 * directly.
 */
#include "core/window_queries.hpp"

#include <cmath>

namespace tz {

using nlohmann::json;

// These conversions stand in tz and not in the unnamed namespace below, because the JSON library
// finds them by argument-dependent lookup.
void to_json(json& out, const Point& point) { out = {{"x", point.x}, {"y", point.y}}; }
void to_json(json& out, const Size& size) { out = {{"width", size.width}, {"height", size.height}}; }
void to_json(json& out, Theme theme) { out = theme == Theme::dark ? "dark" : "light"; }

namespace {

// A whole scale is answered as a whole number (1, 2), a fractional one as it is (1.25).
json scale(double factor) {
    // The bound keeps the cast within int. Infinity fails it and NaN fails the first test, so
    // neither reaches the cast.
    if (std::trunc(factor) == factor && std::abs(factor) < 1e9) return static_cast<int>(factor);
    return factor;
}

json json_of(const Monitor& monitor) {
    return {{"name", monitor.name ? json(*monitor.name) : json(nullptr)},
            {"scaleFactor", scale(monitor.scale_factor)},
            {"position", monitor.position},
            {"size", monitor.size},
            {"workArea", {{"position", monitor.work_position}, {"size", monitor.work_size}}}};
}

json json_of(const std::optional<Monitor>& monitor) {
    return monitor ? json_of(*monitor) : json(nullptr);
}

json json_of(const std::vector<Monitor>& monitors) {
    // Starts as an array so that an empty list of monitors gives [] and not null.
    json list = json::array();
    for (const auto& monitor : monitors) list.push_back(json_of(monitor));
    return list;
}

// Takes the types without an overload of their own, such as Point and Size; the return converts
// them through the to_json functions above.
template <class T>
json json_of(const T& value) {
    return value;
}

// Preferred over the template for a double, so a getter's 2.0 is answered as 2.
json json_of(double factor) { return scale(factor); }

template <auto getter>
Result<json> query(Window& window) {
    auto value = (window.*getter)();
    if (!value) return fail(value.error());
    return json_of(*value);
}

template <auto flag>
Result<json> flag_query(Window& window) {
    return window.flags().*flag;
}

template <auto monitors>
Result<json> monitor_query(Window& window) {
    return json_of(window.monitors().*monitors);
}

}  // namespace

const std::map<std::string_view, WindowQuery>& window_queries() {
    // Built at the first call and kept for the program's life, so the returned reference stays
    // valid; the keys are views of string literals, which live as long.
    static const std::map<std::string_view, WindowQuery> table{
        {"window.scale_factor", query<&Window::scale_factor>},
        {"window.inner_position", query<&Window::inner_position>},
        {"window.outer_position", query<&Window::outer_position>},
        {"window.inner_size", query<&Window::inner_size>},
        {"window.outer_size", query<&Window::outer_size>},
        {"window.is_fullscreen", flag_query<&WindowFlags::fullscreen>},
        {"window.is_minimized", flag_query<&WindowFlags::minimized>},
        {"window.is_maximized", flag_query<&WindowFlags::maximized>},
        {"window.is_focused", flag_query<&WindowFlags::focused>},
        {"window.is_decorated", flag_query<&WindowFlags::decorated>},
        {"window.is_resizable", flag_query<&WindowFlags::resizable>},
        {"window.is_maximizable", flag_query<&WindowFlags::maximizable>},
        {"window.is_minimizable", flag_query<&WindowFlags::minimizable>},
        {"window.is_closable", flag_query<&WindowFlags::closable>},
        {"window.is_visible", query<&Window::is_visible>},
        {"window.is_enabled", flag_query<&WindowFlags::enabled>},
        {"window.is_always_on_top", query<&Window::is_always_on_top>},
        {"window.title", query<&Window::title>},
        {"window.theme", query<&Window::theme>},
        {"window.cursor_position", query<&Window::cursor_position>},
        {"window.current_monitor", monitor_query<&Monitors::current>},
        {"window.primary_monitor", monitor_query<&Monitors::primary>},
        {"window.available_monitors", monitor_query<&Monitors::all>},
    };
    return table;
}

}  // namespace tz
