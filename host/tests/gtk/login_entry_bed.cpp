// The XDG autostart entry in a configuration folder of the test's own.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "gtk/temporary_folder.hpp"
#include "gtk/xdg_autostart.hpp"
#include "platform/login_entry_bed.hpp"

namespace tz {
namespace {

namespace fs = std::filesystem;

// The stored text is judged by what lies in the folder, not by asking the entry under test.
class XdgEntryBed final : public LoginEntryBed {
public:
    Autostart& entry() override { return autostart_; }
    // A missing folder and an empty one both count as nothing stored. The files are counted before
    // the expected path is looked at, so a leftover second file or an entry under another name
    // comes back as a bracketed text that matches no real entry.
    std::optional<std::string> stored() override {
        const fs::path autostart_folder = folder_ / "autostart";
        std::error_code error;
        if (!fs::is_directory(autostart_folder, error)) return std::nullopt;
        const auto entries = std::distance(fs::directory_iterator(autostart_folder), {});
        if (entries == 0) return std::nullopt;
        if (entries > 1) return "<several>";
        if (!fs::exists(autostart_.entry_path())) return "<not at " + autostart_.entry_path().string() + ">";
        std::ifstream file(autostart_.entry_path(), std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    // Path and argument must match those given to autostart_ below.
    std::string switched_on() override {
        return "[Desktop Entry]\n"
               "Type=Application\n"
               "Name=Tzolvan Clock\n"
               "Exec=/opt/tzolvan/tzolvan-clock --minimized\n"
               "TryExec=/opt/tzolvan/tzolvan-clock\n"
               "X-GNOME-Autostart-enabled=true\n"
               "Terminal=false\n";
    }

private:
    // The order of these three members matters: folder_ refers into temporary_, and autostart_ is
    // built from folder_.
    gtk::TemporaryFolder temporary_{"tz-login-entry"};
    const fs::path& folder_ = temporary_.path();
    gtk::XdgAutostart autostart_{folder_, "/opt/tzolvan/tzolvan-clock", {"--minimized"}};
};

}  // namespace

std::unique_ptr<LoginEntryBed> make_login_entry_bed() { return std::make_unique<XdgEntryBed>(); }

}  // namespace tz
