#pragma once
// Events the host tells the page of: the wall clock was set, the machine woke, ... A document
// asks for them with the request `events.listen` (core/requests.hpp), which is answered, by
// its id like any answer, when the next event comes: {"id":N,"ok":true,"value":{"event":
// "group.event","detail":{...}}}. The bridge then asks again. Events sent while nobody listens
// are kept for the next listen, the latest of each name only: the page needs the news, not
// its history.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace tz {

class PageEvents {
public:
    // Hands one answer text to the document that listened; the backend's way of answering a
    // request later (WebKitGTK: the held reply; WebView2: a message to the same document).
    using Deliver = std::function<void(const std::string& answer_text)>;

    // The document's request `id` waits for the next event: answered at once with the oldest
    // kept event, else held until `send`. The page holds one listen at a time; the few latest
    // are held, as a listen of a document that is gone stays until the next event.
    void listen(std::uint64_t id, Deliver deliver);
    // Tells every listening document of `name` (group.event) with `detail`, or keeps it.
    void send(std::string_view name, const nlohmann::json& detail);

    std::size_t listeners() const { return listeners_.size(); }

    static constexpr std::size_t most_listeners = 4;

private:
    struct Listener {
        std::uint64_t id;
        Deliver deliver;
    };
    std::vector<Listener> listeners_;  // oldest first
    std::vector<std::pair<std::string, nlohmann::json>> kept_;  // oldest first, one per name
};

// Why the wall clock the page reads may have jumped, as the event `clock.changed` says it in
// its detail {"reason": ...}: "set" (by the user, by time synchronisation), "resumed" (the
// machine woke from sleep), "zone" (the system's time zone changed).
enum class ClockChange { set, resumed, zone };
std::string_view clock_change_reason(ClockChange change);

}  // namespace tz
