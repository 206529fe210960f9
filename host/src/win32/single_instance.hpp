#pragma once
// One program per user session. Two instances would show two clocks and two tray icons and
// share one web view data folder; so the first start holds a named mutex in the session's
// namespace, and a later start only asks the running program to bring its window back, and
// ends.
#include <windows.h>

#include <string_view>

#include "core/result.hpp"
#include "win32/handles.hpp"

namespace tz::win32 {

class SingleInstance {
public:
    // Claims the identifier for this session. Without the mutex every start is on its own.
    explicit SingleInstance(std::string_view identifier);

    // Another instance holds the identifier in this session.
    bool runs_elsewhere() const { return elsewhere_; }

    // From a later start: asks the running program's window (found by its class) to show
    // itself, restored and focused; returns once it has answered.
    Result<> ask_running_instance_to_show(const wchar_t* window_class) const;

    // The message a later start sends; the running window answers it by showing itself.
    static UINT show_request();

private:
    KernelHandle mutex_;
    bool elsewhere_ = false;
};

}  // namespace tz::win32
