#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "core/autostart.hpp"
#include "gtk/gobject_ptr.hpp"

namespace tz::gtk {

// The XDG autostart entry <config_home>/autostart/tzolvan-clock.desktop.
class XdgAutostart final : public Autostart {
public:
    XdgAutostart(std::filesystem::path config_home, std::filesystem::path executable,
                 std::vector<std::string> args);
    Result<bool> is_enabled() override;
    Result<> enable() override;
    Result<> disable() override;
    Result<> follow_running_program() override;

    std::filesystem::path entry_path() const;

private:
    Result<KeyFilePtr> read_enabled_entry() const;

    std::filesystem::path config_home_;
    // Must be absolute, or enable fails before touching the disk.
    std::filesystem::path executable_;
    std::vector<std::string> args_;
};

}  // namespace tz::gtk
