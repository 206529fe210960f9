#include "core/page_events.hpp"

#include <algorithm>

#include "core/requests.hpp"

namespace tz {

using nlohmann::json;

namespace {

std::string event_answer(std::uint64_t id, std::string_view name, const json& detail) {
    return answer_text(id, json{{"event", name}, {"detail", detail}});
}

}  // namespace

void PageEvents::listen(std::uint64_t id, Deliver deliver) {
    if (!kept_.empty()) {
        const auto [name, detail] = std::move(kept_.front());
        kept_.erase(kept_.begin());
        deliver(event_answer(id, name, detail));
        return;
    }
    if (listeners_.size() == most_listeners) listeners_.erase(listeners_.begin());
    listeners_.push_back({id, std::move(deliver)});
}

void PageEvents::send(std::string_view name, const json& detail) {
    if (listeners_.empty()) {
        std::erase_if(kept_, [name](const auto& event) { return event.first == name; });
        kept_.emplace_back(std::string(name), detail);
        return;
    }
    // Taken first: a delivered answer may make the page listen again at once.
    const auto listening = std::exchange(listeners_, {});
    for (const auto& listener : listening) listener.deliver(event_answer(listener.id, name, detail));
}

std::string_view clock_change_reason(ClockChange change) {
    switch (change) {
    case ClockChange::set: return "set";
    case ClockChange::resumed: return "resumed";
    case ClockChange::zone: return "zone";
    }
    return "set";
}

}  // namespace tz
