/*
 * Keeps one TCP connection to the test bed and pairs the JSON answers that come back with the
 * questions sent. connect() opens the socket and starts a detached thread that reads it until it
 * ends. A question is stored in a shared map under a fresh id before it is sent, and the reader
 * takes out the entry that an answer's "re" names. Answers to ask() and the bed's events are
 * posted to the UI thread, while ask_and_wait() is answered on the reader thread. One mutex guards
 * the map, the id counter and the socket.
 */
#include <winsock2.h>  // before windows.h
#include <ws2tcpip.h>

#include "engine.hpp"

#include <chrono>
#include <cstdio>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "control.hpp"
#include "socket_lines.hpp"

namespace standin::engine {
namespace {

using nlohmann::json;
using Answer = std::function<void(const json&)>;

// A question the bed has not answered yet. Whoever takes it out of the map under the lock delivers
// it, so an answer, a lost connection and a failed send cannot each call it.
struct Waiting {
    Answer answer;
    bool direct = false;  // called on the socket's thread, not the UI thread
};

// Calls the answer where it wants to be called.
void deliver(Waiting waiting, const json& message) {
    if (waiting.direct) {
        waiting.answer(message);
    } else {
        // The task holds its own copy of the message, because the reader has moved on to other
        // lines by the time the UI thread runs it.
        post_to_ui([answer = std::move(waiting.answer), message] { answer(message); });
    }
}

std::mutex lock;  // guards everything below, and each whole line sent
SOCKET link = INVALID_SOCKET;
// ask() and ask_and_wait() draw from this one sequence, so two open questions cannot share an id;
// the first is 1.
long long last_id = 0;
std::map<long long, Waiting> waiting;

// A value that does not fit makes GetEnvironmentVariableA return the size it needs, which is above
// 64, so it counts as not set.
std::string bed_address() {
    char value[64] = "";
    const DWORD length = GetEnvironmentVariableA("TZ_STANDIN_ENGINE", value, sizeof(value));
    return length > 0 && length < sizeof(value) ? std::string(value, length) : std::string();
}

bool send_line(const json& message) {
    // Invalid UTF-8 is replaced instead of throwing, and the compact form escapes line breaks
    // inside strings, so the added newline is the only one.
    const std::string text = message.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
    std::lock_guard guard(lock);
    return link != INVALID_SOCKET && send_all(link, text);
}

// Whatever still waits for the bed gets an error: the bed (or the engine) went away.
void fail_all_waiting() {
    std::map<long long, Waiting> left;
    {
        // The map is emptied under the lock but delivered after it, since an answer may itself
        // call ask() or tell(), which take the same lock.
        std::lock_guard guard(lock);
        left.swap(waiting);
    }
    for (auto& [id, entry] : left) deliver(std::move(entry), {{"error", "the test bed's engine went away"}});
}

// The bed's lines: answers to what was asked, and events for the host.
void follow_bed(SOCKET socket, std::function<void(const json&, Reply)> on_event) {
    read_lines(socket, [&](const std::string& line) {
        json message = json::parse(line, nullptr, false);
        if (!message.is_object()) return true;
        if (message.contains("re")) {
            Waiting entry;
            {
                std::lock_guard guard(lock);
                const auto found = waiting.find(message["re"].get<long long>());
                // The question has timed out or has already been failed, so this late answer is
                // dropped.
                if (found == waiting.end()) return true;
                entry = std::move(found->second);
                waiting.erase(found);
            }
            deliver(std::move(entry), message);
            return true;
        }
        post_to_ui([on_event, message] {
            // An event without an id makes the reply do nothing, so a handler may call it without
            // checking.
            Reply reply = [id = message.value("id", json())](json answer) {
                if (id.is_null()) return;
                answer["re"] = id;
                send_line(answer);
            };
            on_event(message, reply);
        });
        return true;
    });
    {
        // The link is cleared before the waiting questions are failed: a question stored after
        // that sweep then fails in send_line() instead of waiting for nobody.
        std::lock_guard guard(lock);
        closesocket(link);
        link = INVALID_SOCKET;
    }
    fail_all_waiting();
}

}  // namespace

bool wanted() { return !bed_address().empty(); }

bool connected() {
    std::lock_guard guard(lock);
    return link != INVALID_SOCKET;
}

bool connect(std::function<void(const json&, Reply)> on_event) {
    if (connected()) return true;
    const std::string address = bed_address();
    const auto colon = address.rfind(':');
    if (colon == std::string::npos) return false;
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(address.substr(0, colon).c_str(), address.substr(colon + 1).c_str(), &hints, &found) != 0) {
        return false;
    }
    SOCKET socket = ::socket(found->ai_family, found->ai_socktype, found->ai_protocol);
    const bool reached = socket != INVALID_SOCKET &&
                         ::connect(socket, found->ai_addr, static_cast<int>(found->ai_addrlen)) == 0;
    freeaddrinfo(found);
    if (!reached) {
        if (socket != INVALID_SOCKET) closesocket(socket);
        std::fprintf(stderr, "standin runtime: cannot reach the test bed's engine at %s\n", address.c_str());
        return false;
    }
    const BOOL no_delay = TRUE;
    // Sends each short line at once instead of holding it back to be joined with later ones.
    setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&no_delay), sizeof(no_delay));
    {
        std::lock_guard guard(lock);
        // Set before the reader starts, because an event's reply goes out through link and the
        // reader closes it at the end.
        link = socket;
    }
    std::thread(follow_bed, socket, std::move(on_event)).detach();
    return true;
}

void tell(json op) { send_line(op); }

void ask(json op, std::function<void(const json&)> answer) {
    long long id = 0;
    {
        std::lock_guard guard(lock);
        id = ++last_id;
        // Stored before sending, because the reader may receive the answer before send_line()
        // returns.
        waiting.emplace(id, Waiting{std::move(answer), false});
    }
    op["id"] = id;
    if (!send_line(op)) {
        Waiting lost;
        {
            std::lock_guard guard(lock);
            const auto found = waiting.find(id);
            // The reader has already taken the entry and delivers it, so a second error here would
            // call the answer twice.
            if (found == waiting.end()) return;
            lost = std::move(found->second);
            waiting.erase(found);
        }
        deliver(std::move(lost), {{"error", "the test bed's engine cannot be reached"}});
    }
}

json ask_and_wait(json op, unsigned timeout_ms) {
    // The answer is taken on the socket's thread itself: the UI thread may be the one waiting
    // (the host waits for the browser process while it closes its web view).
    auto promise = std::make_shared<std::promise<json>>();
    auto result = promise->get_future();
    long long id = 0;
    {
        std::lock_guard guard(lock);
        id = ++last_id;
        // The promise is shared with the stored answer, so an answer that arrives just as the wait
        // below gives up still has somewhere to go.
        waiting.emplace(id, Waiting{[promise](const json& answer) { promise->set_value(answer); }, true});
    }
    op["id"] = id;
    if (!send_line(op)) return {{"error", "the test bed's engine cannot be reached"}};
    if (result.wait_for(std::chrono::milliseconds(timeout_ms)) != std::future_status::ready) {
        std::lock_guard guard(lock);
        // Without its entry, an answer that comes later is ignored by follow_bed().
        waiting.erase(id);
        return {{"error", "the test bed's engine did not answer in time"}};
    }
    return result.get();
}

}  // namespace standin::engine
