#pragma once
// One of this process's environment variables set to a value for a while, then put back as it
// was (or removed, when it was not set): programs started later, such as the browser a link
// opens, inherit the environment as it was.
#include <optional>
#include <string>

namespace tz::win32 {

class EnvironmentOverride {
public:
    EnvironmentOverride(std::wstring name, const std::wstring& value);
    ~EnvironmentOverride();
    EnvironmentOverride(const EnvironmentOverride&) = delete;
    EnvironmentOverride& operator=(const EnvironmentOverride&) = delete;

private:
    std::wstring name_;
    std::optional<std::wstring> before_;
};

}  // namespace tz::win32
