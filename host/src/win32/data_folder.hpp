#pragma once
#include <filesystem>
#include <optional>
#include <string_view>

namespace tz::win32 {

// The web view's per-user data folder: <local application data>\<identifier>, the known
// folder FOLDERID_LocalAppData (%LOCALAPPDATA%). Nothing when the system cannot say where
// that is: the web view then keeps its engine's own default place.
std::optional<std::filesystem::path> data_folder(std::string_view identifier);

}  // namespace tz::win32
