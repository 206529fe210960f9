#pragma once
// A login entry of the backend under test, kept where its test can look (a temporary folder, the
// test prefix's registry), made to start the program with --minimized.
#include <memory>
#include <optional>
#include <string>

#include "core/autostart.hpp"

namespace tz {

class LoginEntryBed {
public:
    virtual ~LoginEntryBed() = default;
    virtual Autostart& entry() = 0;
    // What the system holds for the entry, as text; nothing when there is none. More than one
    // entry of the program shows as "<several>".
    virtual std::optional<std::string> stored() = 0;
    // What `stored` gives once the entry is switched on.
    virtual std::string switched_on() = 0;
};

// One for this backend (host/tests/gtk/, host/tests/win32/), with no entry yet.
std::unique_ptr<LoginEntryBed> make_login_entry_bed();

}  // namespace tz
