#include "core/program_arguments.hpp"

#include <string_view>

namespace tz {

std::optional<std::string> command_line_answer(std::span<const char* const> arguments,
                                               const AppIdentity& identity) {
    for (const char* argument : arguments) {
        const std::string_view text = argument ? argument : "";
        if (text == "--") break;
        if (text == "--help") return help_text(identity);
        if (text == "--version") return version_text(identity);
    }
    return std::nullopt;
}

std::string help_text(const AppIdentity& identity) {
    std::string text = "Usage: ";
    text += identity.product_name;
    text += " [--help | --version]\n\n";
    text += identity.display_name;
    text +=
        " shows the time in two zones in a small window that stays above\n"
        "the others. Without an option it starts the clock, or shows the window of the\n"
        "clock that runs already. Closing the window only hides it: its icon in the\n"
        "notification area brings it back, and Quit in that icon's menu ends the\n"
        "program.\n"
        "\n"
        "  --help     print this text and exit\n"
        "  --version  print the version and exit\n"
        "\n"
        "Any other argument is ignored.\n";
    return text;
}

std::string version_text(const AppIdentity& identity) {
    std::string text(identity.display_name);
    text += ' ';
    text += identity.version;
    text += '\n';
    return text;
}

}  // namespace tz
