// What the command line asks of the program: only --help and --version are answered; any
// other argument starts the clock as a bare start does.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/identity.hpp"
#include "core/program_arguments.hpp"

namespace tz {
namespace {

enum class Answer { start, help, version };

Answer answer_to(const std::vector<const char*>& arguments) {
    const std::optional<std::string> text = command_line_answer(arguments, app_identity);
    if (!text) return Answer::start;
    if (*text == help_text(app_identity)) return Answer::help;
    EXPECT_EQ(*text, version_text(app_identity));
    return Answer::version;
}

TEST(CommandLineAnswer, ReadsOnlyHelpAndVersion) {
    const struct {
        std::vector<const char*> arguments;
        Answer answer;
    } cases[] = {
        {{}, Answer::start},
        {{"--minimized"}, Answer::start},  // the login entry's argument
        {{"--automation"}, Answer::start},
        {{"-h"}, Answer::start},
        {{"-v"}, Answer::start},
        {{"--Help"}, Answer::start},
        {{"--help=yes"}, Answer::start},
        {{"help"}, Answer::start},
        {{""}, Answer::start},
        {{"--help"}, Answer::help},
        {{"--version"}, Answer::version},
        {{"--minimized", "--help"}, Answer::help},
        {{"--version", "--help"}, Answer::version},  // the first one decides
        {{"--help", "--version"}, Answer::help},
        {{"--", "--help"}, Answer::start},  // after "--", an argument like any other
        {{"--version", "--"}, Answer::version},
    };
    for (const auto& [arguments, answer] : cases) {
        std::string line;
        for (const char* argument : arguments) line += std::string(" '") + argument + "'";
        EXPECT_EQ(answer_to(arguments), answer) << "arguments:" << line;
    }
}

TEST(CommandLineAnswer, HelpNamesTheOptionsAndHowTheClockEnds) {
    const std::string help = help_text(app_identity);
    EXPECT_TRUE(help.starts_with("Usage: tzolvan-clock [--help | --version]\n")) << help;
    for (const char* part : {"--help", "--version", "Quit", "ignored"}) {
        EXPECT_NE(help.find(part), std::string::npos) << part << " in\n" << help;
    }
    EXPECT_TRUE(help.ends_with('\n'));
    // a short text: no line wider than a terminal
    std::size_t start = 0;
    for (std::size_t end; (end = help.find('\n', start)) != std::string::npos; start = end + 1) {
        EXPECT_LE(end - start, 79u) << help.substr(start, end - start);
    }
}

TEST(CommandLineAnswer, VersionIsTheNameAndVersionOnOneLine) {
    EXPECT_EQ(version_text(app_identity),
              "Tzolvan Clock " + std::string(app_identity.version) + "\n");
}

}  // namespace
}  // namespace tz
