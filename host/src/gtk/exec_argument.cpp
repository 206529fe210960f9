/*
 * Quotes one argument for a desktop entry's command line in a single pass: a%b becomes a%%b with
 * no quotes, and an empty argument becomes a pair of quotes.
 */
#include "gtk/exec_argument.hpp"

namespace tz::gtk {

std::string exec_argument(std::string_view argument) {
    const bool quote =
        argument.empty() || argument.find_first_of(" \t\n\"'\\><~|&;$*?#()`") != std::string_view::npos;
    std::string quoted;
    if (quote) quoted.push_back('"');
    for (char c : argument) {
        if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) quoted.push_back('\\');
        if (c == '%') quoted.push_back('%');
        quoted.push_back(c);
    }
    if (quote) quoted.push_back('"');
    return quoted;
}

}  // namespace tz::gtk
