// The program's entry, apart from run_host_on so that tests can run the host against a
// fake shell without the platform's.
#include <cstdlib>

#include "core/platform.hpp"
#include "lib/run_host.hpp"

namespace tz {

void run_host() {
    auto backend = make_platform_shell();
    std::exit(run_host_on(*backend));
}

}  // namespace tz
