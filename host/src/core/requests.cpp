#include "core/requests.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>
#include <functional>
#include <map>
#include <optional>

#include "core/assets.hpp"
#include "core/log.hpp"
#include "core/request_text.hpp"
#include "core/window_queries.hpp"
#include "core/window_size.hpp"

namespace tz {
namespace {

using nlohmann::json;

// Borrows everything it holds, so it must not outlive the call that answers the request; handlers
// take it by reference and keep nothing of it.
struct Request {
    std::string_view cmd;
    const json& args;
    const RequestSource& source;
    HostServices& services;
};

// The argument `name` when it is there with the expected type.
Result<const json*> typed_arg(const Request& request, const char* name,
                              bool (json::*is_type)() const noexcept, const char* type_name) {
    // args is known to be an object here, because read_request drops requests where it is not.
    auto it = request.args.find(name);
    if (it == request.args.end()) {
        return fail(std::string(request.cmd) + ": missing argument " + name);
    }
    // is_type points to one of json's own type tests, such as is_string, so one function serves
    // every argument type.
    if (!((*it).*is_type)()) {
        return fail(std::string(request.cmd) + ": argument " + name + " must be " + type_name);
    }
    // Points into the request's parsed JSON, not at a copy.
    return &*it;
}

Result<std::string_view> string_arg(const Request& request, const char* name) {
    auto value = typed_arg(request, name, &json::is_string, "a string");
    if (!value) return fail(value.error());
    // The type was tested above, so get_ref cannot throw here; the view refers to the string
    // inside the parsed JSON.
    return std::string_view((*value)->get_ref<const std::string&>());
}

Result<bool> bool_arg(const Request& request, const char* name) {
    auto value = typed_arg(request, name, &json::is_boolean, "a boolean");
    if (!value) return fail(value.error());
    return (*value)->get<bool>();
}

// The argument `name` when it is a whole number.
Result<int> int_arg(const Request& request, const char* name) {
    auto value = typed_arg(request, name, &json::is_number_integer, "a whole number");
    if (!value) return fail(value.error());
    const auto number = (*value)->get<long long>();
    if (number < INT_MIN || number > INT_MAX) {
        return fail(std::string(request.cmd) + ": argument " + name + " is out of range");
    }
    return static_cast<int>(number);
}

// Turns the null of an unknown label into an error, so callers holding a value can dereference the
// pointer.
Result<Window*> window_named(Shell& shell, std::string_view label) {
    if (auto* window = shell.find_window(label)) return window;
    return fail("window not found: " + std::string(label));
}

// The window named by the request's `label`.
Result<Window*> labelled_window(const Request& request) {
    auto label = string_arg(request, "label");
    if (!label) return fail(label.error());
    return window_named(request.services.shell, *label);
}

// The window whose page sent the request.
Result<Window*> requesting_window(const Request& request) {
    // The label comes from the backend's RequestSource and not from the arguments, so a page
    // cannot name another window for these actions.
    return window_named(request.services.shell, request.source.window_label);
}

// An action without a result answers with null, which resolves the page's promise with null.
Result<json> as_answer(const Result<>& done) {
    if (!done) return fail(done.error());
    return json(nullptr);
}

// The value must be of a type that json can be built from, such as bool.
template <class T>
Result<json> as_answer(const Result<T>& value) {
    if (!value) return fail(value.error());
    return json(*value);
}

Result<json> text(std::string_view value) { return json(value); }

using WindowAction = Result<> (*)(Window&, const Request&);

// An action on the window that `find` picks.
Result<json> on_window(const Request& request, Result<Window*> (*find)(const Request&),
                       WindowAction act) {
    // The action runs only once a window is found; a failed lookup becomes the answer.
    auto window = find(request);
    if (!window) return fail(window.error());
    return as_answer(act(**window, request));
}

Result<> minimize(Window& window, const Request&) { return window.minimize(); }
Result<> hide(Window& window, const Request&) { return window.hide(); }
Result<> show(Window& window, const Request&) { return window.show(); }
Result<> start_dragging(Window& window, const Request&) { return window.start_dragging(); }
Result<> toggle_maximize(Window& window, const Request&) { return window.toggle_maximize(); }
// Reads its argument before touching the window, so a missing or wrongly typed value changes
// nothing.
Result<> set_always_on_top(Window& window, const Request& request) {
    auto on_top = bool_arg(request, "value");
    if (!on_top) return fail(on_top.error());
    return window.set_always_on_top(*on_top);
}

Result<> set_size(Window& window, const Request& request) {
    auto width = int_arg(request, "width");
    if (!width) return fail(width.error());
    auto height = int_arg(request, "height");
    if (!height) return fail(height.error());
    const Size size{*width, *height};
    if (auto fits = check_window_size(size); !fits) return fits;
    return window.set_size(size);
}

template <Result<> (Window::*set)(bool)>
Result<> switch_on_or_off(Window& window, const Request& request) {
    auto on = bool_arg(request, "value");
    if (!on) return fail(on.error());
    return (window.*set)(*on);
}

Result<json> open_url(const Request& request) {
    auto url = string_arg(request, "url");
    if (!url) return fail(url.error());
    // The scope check has to come before the launch, since the launcher is handed the text exactly
    // as the page sent it.
    if (auto allowed = check_url_scope(*url); !allowed) return fail(allowed.error());
    return as_answer(request.services.launcher.launch(std::string(*url)));
}

// A page may ask about every zone at once (the picker does), not about more.
constexpr std::size_t most_zones_asked = 1000;
// Also keeps the later conversion to whole seconds well inside 64 bits: 8.64e15 ms is 8.64e12 s.
constexpr double latest_page_instant_ms = 8.64e15;  // JavaScript's Date range, either side of 1970

// {zones: [today's names], formerNames: {former: zone}, countries: {zone: country},
//  system: the system's own zone, or null where the web engine's guess stands}
// [[name, zone], ...]: the page's search reads them in this order.
json cities_json(const std::vector<City>& cities) {
    json list = json::array();
    for (const auto& city : cities) list.push_back({city.name, city.zone});
    return list;
}

Result<json> zone_list(const Request& request) {
    auto names = request.services.zones.names();
    if (!names) return fail(names.error());
    auto system = request.services.zones.system_zone();
    return json{{"zones", (*names)->zones},
                {"formerNames", (*names)->former_names},
                {"countries", (*names)->countries},
                {"cities", cities_json((*names)->cities)},
                {"system", system.empty() ? json(nullptr) : json(system)}};
}

// {zone: {offset (seconds east of UTC), abbreviation, from (ms), until (ms)}} at the instant
// `at` (ms); null for a name the database does not know (other than the system's own zone),
// which is never looked for on disk.
Result<json> zone_offsets(const Request& request) {
    auto zones = typed_arg(request, "zones", &json::is_array, "an array of zone names");
    if (!zones) return fail(zones.error());
    auto at = typed_arg(request, "at", &json::is_number, "a number of milliseconds");
    if (!at) return fail(at.error());
    const auto at_ms = (*at)->get<double>();
    if (!(at_ms >= -latest_page_instant_ms && at_ms <= latest_page_instant_ms)) {
        return fail("timezone.offsets: argument at is outside the range of dates");
    }
    if ((*zones)->size() > most_zones_asked) {
        return fail("timezone.offsets: at most " + std::to_string(most_zones_asked) +
                    " zones at a time");
    }
    if (!std::ranges::all_of(**zones, [](const json& zone) { return zone.is_string(); })) {
        return fail("timezone.offsets: argument zones must hold only strings");
    }
    auto names = request.services.zones.names();
    if (!names) return fail(names.error());
    const auto at_seconds = static_cast<std::int64_t>(std::floor(at_ms / 1000));
    json answer = json::object();
    std::optional<std::string> system;  // read only when a name is not in the database
    auto is_system_zone = [&](const std::string& name) {
        if (!system) system = request.services.zones.system_zone();
        return !system->empty() && name == *system;
    };
    for (const auto& zone : **zones) {
        const auto& name = zone.get_ref<const std::string&>();
        if (!(*names)->knows(name) && !is_system_zone(name)) {
            answer[name] = nullptr;
            continue;
        }
        auto interval = request.services.zones.interval_at(name, at_seconds);
        if (!interval) return fail(interval.error());
        answer[name] = {{"offset", interval->offset_seconds},
                        {"abbreviation", interval->abbreviation},
                        {"from", interval->from * 1000},
                        {"until", interval->until * 1000}};
    }
    return answer;
}

constexpr std::string_view listen_command = "events.listen";
// {writable, reason}: whether the settings reach the disk, and why not (null when they do).
Result<json> storage_status(const Request& request) {
    const auto& reason = request.services.storage.unsaved_reason;
    return json{{"writable", !reason}, {"reason", reason ? json(*reason) : json(nullptr)}};
}

using Handler = std::function<Result<json>(const Request&)>;

// The lambda captures a plain function pointer by value, so the handler can stay in the static
// table for the life of the program.
Handler on_labelled_window(WindowAction act) {
    return [act](const Request& r) { return on_window(r, labelled_window, act); };
}
// For actions that concern the window the request came from; no label argument is read.
Handler on_requesting_window(WindowAction act) {
    return [act](const Request& r) { return on_window(r, requesting_window, act); };
}

const std::map<std::string_view, Handler>& handlers() {
    static const std::map<std::string_view, Handler> table{
        {"window.minimize", on_labelled_window(minimize)},
        {"window.hide", on_labelled_window(hide)},
        {"window.show", on_labelled_window(show)},
        {"window.set_always_on_top", on_labelled_window(set_always_on_top)},
        {"window.set_size", on_labelled_window(set_size)},
        {"window.keep_place", on_labelled_window(switch_on_or_off<&Window::set_keep_place>)},
        {"window.hide_over_fullscreen", on_labelled_window(switch_on_or_off<&Window::set_hide_over_fullscreen>)},
        {"window.start_dragging", on_requesting_window(start_dragging)},
        {"window.toggle_maximize", on_requesting_window(toggle_maximize)},
        {"app.name", [](const Request& r) { return text(r.services.identity.product_name); }},
        {"app.version", [](const Request& r) { return text(r.services.identity.version); }},
        {"app.identifier", [](const Request& r) { return text(r.services.identity.identifier); }},
        {"app.shell_version", [](const Request& r) { return text(r.services.engine_version); }},
        {"autostart.is_enabled",
         [](const Request& r) { return as_answer(r.services.autostart.is_enabled()); }},
        {"autostart.enable",
         [](const Request& r) { return as_answer(r.services.autostart.enable()); }},
        {"autostart.disable",
         [](const Request& r) { return as_answer(r.services.autostart.disable()); }},
        {"opener.open_url", open_url},
        {"timezone.list", zone_list},
        {"timezone.offsets", zone_offsets},
        // reached only where the request cannot wait (answer_page_request takes the others)
        {std::string_view(listen_command),
         [](const Request&) -> Result<json> { return fail("events.listen: this channel cannot answer later"); }},
        {"storage.status", storage_status},
    };
    return table;
}

// A read of the window named by the request's `label`.
Result<json> read_window(const Request& request, WindowQuery query) {
    // Queries act on the labelled window even when another window's page asks, so each needs a
    // label argument.
    auto window = labelled_window(request);
    if (!window) return fail(window.error());
    return query(**window);
}

// The handler table is searched first, so a name present in both tables would go to its handler. A
// permitted name found in neither gets an error answer, which settles the promise instead of
// leaving it pending.
Result<json> carry_out(const Request& request) {
    const auto& table = handlers();
    if (auto it = table.find(request.cmd); it != table.end()) return it->second(request);
    const auto& queries = window_queries();
    if (auto it = queries.find(request.cmd); it != queries.end()) return read_window(request, it->second);
    return fail("Command " + std::string(request.cmd) + " has no handler");
}

// Dropped requests get no answer; one line says why, and shows nothing the page sent.
std::nullopt_t drop(const char* why) {
    // why is one of the fixed texts passed by the callers in this namespace, so nothing from the
    // message reaches the log.
    log_line("dropped a page request %s", why);
    return std::nullopt;
}

// Above 2^53 - 1, neighbouring whole numbers can become the same JavaScript number, and an answer
// could then name the wrong request.
constexpr std::uint64_t largest_exact_id = (std::uint64_t{1} << 53) - 1;  // JavaScript's

struct ParsedRequest {
    std::uint64_t id = 0;
    std::string_view cmd;
    const json* args = nullptr;
    // Why the request cannot be carried out as sent; it is answered with this error.
    std::optional<std::string> unreadable;
};

// What makes a request that is answerable (its key, id and origin are right) unreadable.
std::optional<std::string> form_error(const json& parsed, bool repaired) {
    if (repaired) return "the request's text holds a lone surrogate or bytes that are not UTF-8";
    auto cmd = parsed.find("cmd");
    if (cmd == parsed.end() || !cmd->is_string()) return "a request's cmd must be a string";
    auto args = parsed.find("args");
    if (args == parsed.end() || !args->is_object()) {
        return cmd->get_ref<const std::string&>() + ": args must be an object";
    }
    return std::nullopt;
}

// The request's parts when its key, id and origin are right; `repaired` when its text had to
// be repaired before it could be parsed.
std::optional<ParsedRequest> read_request(const json& parsed, bool repaired, const RequestKey& key,
                                          const RequestSource& source) {
    if (!parsed.is_object()) return drop("that is not a JSON object");
    auto presented = parsed.find("key");
    if (presented == parsed.end() || !presented->is_string() ||
        !key_matches(key, presented->get_ref<const std::string&>())) {
        return drop("whose key did not match");
    }
    auto id = parsed.find("id");
    if (id == parsed.end() || !id->is_number_unsigned() || id->get<std::uint64_t>() > largest_exact_id) {
        return drop("without a usable id");
    }
    if (!is_page_document(source.document_url)) return drop("from a document of another origin");
    ParsedRequest request{.id = id->get<std::uint64_t>(), .cmd = {}, .args = nullptr,
                          .unreadable = form_error(parsed, repaired)};
    if (!request.unreadable) {
        request.cmd = parsed.at("cmd").get_ref<const std::string&>();
        request.args = &parsed.at("args");
    }
    return request;
}

Result<json> answer_for(const ParsedRequest& request, const RequestSource& source,
                        HostServices& services) {
    if (request.unreadable) return fail(*request.unreadable);
    try {
        // Every request that reaches this point comes from the page's own origin.
        if (auto allowed = check_permission(services.permissions, request.cmd,
                                            source.window_label, /*local=*/true);
            !allowed) {
            return fail(allowed.error());
        }
        return carry_out({.cmd = request.cmd, .args = *request.args, .source = source,
                          .services = services});
    } catch (const std::exception& error) {
        return fail(std::string("request failed: ") + error.what());
    }
}

}  // namespace

// The envelope is put together by hand and only the value or error goes through the JSON writer,
// which does the quoting and escaping. Id 7 with a null value gives
// {"id":7,"ok":true,"value":null}.
std::string answer_text(std::uint64_t id, const Result<json>& outcome) {
    // Texts that are not UTF-8 (a system message in another code page) are repaired, not thrown.
    auto text = [](const json& value) {
        // An indent of -1 writes compact text without line breaks; the replace handler puts U+FFFD
        // where bytes are not valid UTF-8.
        return value.dump(-1, ' ', false, json::error_handler_t::replace);
    };
    std::string answer = "{\"id\":" + std::to_string(id);
    if (outcome) return answer + ",\"ok\":true,\"value\":" + text(*outcome) + "}";
    return answer + ",\"ok\":false,\"error\":" + text(json(outcome.error())) + "}";
}

std::optional<std::string> answer_page_request(std::string_view message, const RequestKey& key,
                                               const RequestSource& source,
                                               HostServices& services) {
    auto parsed = json::parse(message, nullptr, /*allow_exceptions=*/false);
    bool repaired = false;
    if (parsed.is_discarded()) {
        // A lone surrogate or a stray byte must not cost the page its answer.
        if (auto text = repair_request_text(message)) {
            parsed = json::parse(*text, nullptr, /*allow_exceptions=*/false);
            repaired = !parsed.is_discarded();
        }
        if (parsed.is_discarded()) return drop("that is not JSON");
    }
    auto request = read_request(parsed, repaired, key, source);
    if (!request) return std::nullopt;
    if (request->cmd == listen_command && source.answer_later &&
        check_permission(services.permissions, request->cmd, source.window_label, /*local=*/true)) {
        services.events.listen(request->id, *source.answer_later);
        return std::nullopt;
    }
    return answer_text(request->id, answer_for(*request, source, services));
}

}  // namespace tz
