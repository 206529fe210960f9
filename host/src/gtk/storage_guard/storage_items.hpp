#pragma once
// The page's local-storage items, key to value (UTF-8), as the disk and the page hold them.
#include <map>
#include <string>

namespace tz::gtk {

using StorageItems = std::map<std::string, std::string>;

}  // namespace tz::gtk
