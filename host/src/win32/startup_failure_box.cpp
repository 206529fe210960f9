#include "win32/startup_failure_box.hpp"

#include <windows.h>

#include <cstddef>
#include <string>

#include "win32/wide_text.hpp"

namespace tz::win32 {

void show_startup_failure(std::string_view title, std::string_view reason) {
    std::string text = std::string(title) + " could not start.\n\n" + std::string(reason);
    // The reason is written to follow "error while running ...: "; here it opens a sentence.
    const std::size_t first = text.size() - reason.size();
    if (first < text.size() && text[first] >= 'a' && text[first] <= 'z') text[first] = static_cast<char>(text[first] - 'a' + 'A');
    // Brought to the front: there is no window of ours yet for it to belong to.
    MessageBoxW(nullptr, widened(text).c_str(), widened(title).c_str(),
                MB_OK | MB_ICONERROR | MB_SETFOREGROUND | MB_TOPMOST);
}

}  // namespace tz::win32
