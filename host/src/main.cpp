#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>

#include "core/identity.hpp"
#include "core/platform.hpp"
#include "core/program_arguments.hpp"
#include "lib/run_host.hpp"

int main(int argc, char** argv) {
    // The arguments after the program's own name.
    const auto arguments = std::span<const char* const>(argv, static_cast<std::size_t>(argc))
                               .subspan(argc > 0 ? 1 : 0);
    if (const auto answer = tz::command_line_answer(arguments, tz::app_identity)) {
        tz::attach_terminal_output();
        std::fputs(answer->c_str(), stdout);
        return std::fflush(stdout) == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
    }
    const auto backend = tz::make_platform();
    // Ends here, with what the backend made still standing: a running host ends the process
    // itself, and the toolkit's objects are not torn down one by one on the way out.
    std::exit(tz::run_host_on(*backend));
}
