/*
 * Reads the old value before overwriting it and writes it back on destruction, so overlapping
 * overrides of one name must end in reverse order.
 */
#include "win32/environment_override.hpp"

#include <windows.h>

namespace tz::win32 {
namespace {

std::optional<std::wstring> variable(const std::wstring& name) {
    const DWORD size = GetEnvironmentVariableW(name.c_str(), nullptr, 0);
    if (size == 0) return std::nullopt;  // not set (or set to nothing, which is the same here)
    std::wstring value(size, L'\0');
    const DWORD length = GetEnvironmentVariableW(name.c_str(), value.data(), size);
    // For `abc`, size is 4 with the terminator and length is 3; a value that grew between the
    // calls becomes empty.
    value.resize(length < size ? length : 0);
    return value;
}

}  // namespace

EnvironmentOverride::EnvironmentOverride(std::wstring name, const std::wstring& value)
    : name_(std::move(name)), before_(variable(name_)) {
    SetEnvironmentVariableW(name_.c_str(), value.c_str());
}

EnvironmentOverride::~EnvironmentOverride() {
    SetEnvironmentVariableW(name_.c_str(), before_ ? before_->c_str() : nullptr);
}

}  // namespace tz::win32
