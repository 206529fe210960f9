#pragma once
// What the command line asks of the program before the clock starts. Only "--help" and
// "--version" are read; every other argument, "--minimized" of the login entry among them,
// is ignored, and the clock starts as it always does.
#include <optional>
#include <span>
#include <string>

#include "core/identity.hpp"

namespace tz {

// The text to print before ending with status 0, or nothing when the clock is to start. The
// first of the two options decides; nothing after "--" counts as an option.
std::optional<std::string> command_line_answer(std::span<const char* const> arguments,
                                               const AppIdentity& identity);

std::string help_text(const AppIdentity& identity);
std::string version_text(const AppIdentity& identity);

}  // namespace tz
