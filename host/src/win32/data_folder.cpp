#include "win32/data_folder.hpp"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include "win32/wide_text.hpp"

namespace tz::win32 {

std::optional<std::filesystem::path> data_folder(std::string_view identifier) {
    wchar_t* folder = nullptr;
    // KF_FLAG_DONT_VERIFY: the answer only names the place; the engine creates what it needs.
    const HRESULT result = SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DONT_VERIFY,
                                                nullptr, &folder);
    std::optional<std::filesystem::path> path;
    if (SUCCEEDED(result) && folder && *folder) {
        path = std::filesystem::path(folder) / widened(identifier);
    }
    CoTaskMemFree(folder);
    return path;
}

}  // namespace tz::win32
