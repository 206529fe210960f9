#pragma once
// A file descriptor that closes itself.
#include <unistd.h>

#include "core/unique_handle.hpp"

namespace tz::gtk {

using UniqueFd = UniqueHandle<int, ::close, -1>;

}  // namespace tz::gtk
