// The Run key's value in the registry of the Wine prefix the tests run in.
#include <windows.h>

#include <stdexcept>

#include "platform/login_entry_bed.hpp"
#include "win32/module_path.hpp"
#include "win32/run_key_autostart.hpp"
#include "win32/wide_text.hpp"

namespace tz {
namespace {

// Backs LoginEntryBed with the current user's Run key. Tests act through entry(), while stored()
// reads the registry itself and switched_on() spells out the expected command line, so neither
// relies on what the autostart object reports. The bed disables the entry when built and when
// destroyed, ignoring failures, to keep one test's value from reaching the next.
std::filesystem::path this_executable() {
    auto self = win32::running_executable();
    if (!self) throw std::runtime_error(self.error());
    return *self;
}

class RunKeyBed final : public LoginEntryBed {
public:
    RunKeyBed() { (void)autostart_.disable(); }
    ~RunKeyBed() override { (void)autostart_.disable(); }
    Autostart& entry() override { return autostart_; }
    std::optional<std::string> stored() override {
        wchar_t text[2048] = {};
        DWORD size = sizeof text;
        if (RegGetValueW(HKEY_CURRENT_USER, win32::run_key_path.data(), win32::run_value_name.data(),
                         RRF_RT_REG_SZ, nullptr, text, &size) != ERROR_SUCCESS) {
            return std::nullopt;
        }
        return win32::narrowed(text);
    }
    std::string switched_on() override {
        return win32::narrowed(L"\"" + executable_.wstring() + L"\" --minimized");
    }

private:
    // Must stay above autostart_: members are initialised in declaration order, and autostart_
    // takes this path.
    std::filesystem::path executable_ = this_executable();
    win32::RunKeyAutostart autostart_{executable_, {"--minimized"}};
};

}  // namespace

std::unique_ptr<LoginEntryBed> make_login_entry_bed() { return std::make_unique<RunKeyBed>(); }

}  // namespace tz
