#include <cstdlib>
#include <memory>

#include "core/platform.hpp"
#include "lib/run_host.hpp"

int main() {
    const auto backend = tz::make_platform_backend();
    // Ends here, with what the backend made still standing: a running host ends the process
    // itself, and the toolkit's objects are not torn down one by one on the way out.
    std::exit(tz::run_host_on(*backend));
}
