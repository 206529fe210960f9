#pragma once
// Lines of text over a loopback stream socket, both ways: how the test bed's channels are framed.
#include <winsock2.h>

#include <functional>
#include <string>

namespace standin {

// Sends the whole text; false once the socket fails.
bool send_all(SOCKET socket, const std::string& text);

// Calls `on_line` with each line (without its newline) as it arrives, until the peer closes the
// socket or `on_line` returns false.
void read_lines(SOCKET socket, const std::function<bool(const std::string& line)>& on_line);

}  // namespace standin
