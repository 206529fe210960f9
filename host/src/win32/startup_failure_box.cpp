#include "win32/startup_failure_box.hpp"

#include <windows.h>

#include <string>

#include "win32/wide_text.hpp"

namespace tz::win32 {

void show_startup_failure(std::string_view title, std::string_view reason) {
    std::string text = std::string(title) + " could not start:\n\n" + std::string(reason);
    if (!text.empty() && text.back() != '.') text += '.';
    // Brought to the front: there is no window of ours yet for it to belong to.
    MessageBoxW(nullptr, widened(text).c_str(), widened(title).c_str(),
                MB_OK | MB_ICONERROR | MB_SETFOREGROUND | MB_TOPMOST);
}

}  // namespace tz::win32
