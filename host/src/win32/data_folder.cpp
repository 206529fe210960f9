#include "win32/data_folder.hpp"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include "win32/com.hpp"
#include "win32/wide_text.hpp"

namespace tz::win32 {

std::optional<std::filesystem::path> data_folder(std::string_view identifier) {
    CoString folder;
    // KF_FLAG_DONT_VERIFY: the answer only names the place; the engine creates what it needs.
    const HRESULT result = SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DONT_VERIFY,
                                                nullptr, folder.put());
    if (FAILED(result) || !folder.get() || !*folder.get()) return std::nullopt;
    return std::filesystem::path(folder.get()) / widened(identifier);
}

}  // namespace tz::win32
