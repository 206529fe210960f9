/*
 * Turns Win32 error codes and failed HRESULTs into error text: the first in the system's own words
 * with the code behind, the second as a hexadecimal number alone.
 */
#include "win32/system_message.hpp"

#include <windows.h>

#include <cstdio>

#include "win32/handles.hpp"
#include "win32/wide_text.hpp"

namespace tz::win32 {

std::string system_message(unsigned long code) {
    LocalMemory<wchar_t*> text;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(text.out()), 0, nullptr);
    std::string message;
    if (length > 0 && text) {
        message = narrowed(std::wstring_view(text.get(), length));
        // Trimmed so that "Access is denied.\r\n" gets back one full stop and one space, with no
        // line break before the code.
        while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                                    message.back() == ' ' || message.back() == '.')) {
            message.pop_back();
        }
        message += ". ";
    }
    return message + "(" + std::to_string(code) + ")";
}

Result<> com_result(long hr, const char* what) {
    if (SUCCEEDED(hr)) return {};
    // "0x" and eight digits take 11 bytes with the terminator.
    char code[16];
    std::snprintf(code, sizeof(code), "0x%08lx", static_cast<unsigned long>(hr));
    return fail(std::string(what) + " failed with " + code);
}

}  // namespace tz::win32
