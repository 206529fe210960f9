/*
 * Cuts received bytes into newline-ended lines and sends text by looping until the socket has
 * taken all of it.
 */
#include "socket_lines.hpp"

namespace standin {

bool send_all(SOCKET socket, const std::string& text) {
    for (std::size_t sent = 0; sent < text.size();) {
        const int n = send(socket, text.data() + sent, static_cast<int>(text.size() - sent), 0);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

void read_lines(SOCKET socket, const std::function<bool(const std::string& line)>& on_line) {
    std::string pending;
    char buffer[16384];
    for (;;) {
        const int n = recv(socket, buffer, sizeof(buffer), 0);
        if (n <= 0) return;
        pending.append(buffer, static_cast<std::size_t>(n));
        // One read can hold part of a line or several: "ab\ncd" delivers "ab" and leaves "cd"
        // pending for the next read.
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (!on_line(line)) return;
        }
    }
}

}  // namespace standin
