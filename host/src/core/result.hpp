#pragma once
// Every operation of the host answers with a value or an error text.
#include <expected>
#include <string>

namespace tz {

template <class T = void>
using Result = std::expected<T, std::string>;

inline std::unexpected<std::string> fail(std::string message) {
    return std::unexpected(std::move(message));
}

}  // namespace tz
