// Any address the web view can ask the private scheme for, against the bundle that is built
// into the program: an answer is always 200 with a body or 500 with the reason.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/assets.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view address(reinterpret_cast<const char*>(data), size);
    const auto response = tz::respond_to_asset_request(tz::asset_bundle(), address);
    if (response.status != 200 && response.status != 500) std::abort();
    if (response.headers.empty()) std::abort();  // the content type is always there
    (void)tz::get_asset(tz::asset_bundle(), address);
    return 0;
}
