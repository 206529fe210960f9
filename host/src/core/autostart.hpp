#pragma once
// Start at login: a per-user login entry that starts the executable with fixed arguments.
#include <filesystem>
#include <string>
#include <vector>

#include "core/result.hpp"

namespace tz {

class Autostart {
public:
    virtual ~Autostart() = default;
    virtual Result<bool> is_enabled() = 0;
    virtual Result<> enable() = 0;
    virtual Result<> disable() = 0;
};

// The XDG autostart entry <config_home>/autostart/tzolvan-clock.desktop.
class XdgAutostart final : public Autostart {
public:
    XdgAutostart(std::filesystem::path config_home, std::filesystem::path executable,
                 std::vector<std::string> args);
    Result<bool> is_enabled() override;
    Result<> enable() override;
    Result<> disable() override;

    std::filesystem::path entry_path() const;

private:
    std::filesystem::path config_home_;
    std::filesystem::path executable_;
    std::vector<std::string> args_;
};

}  // namespace tz
