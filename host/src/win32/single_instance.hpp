#pragma once
// One program per user session. Two instances would show two clocks and two tray icons and
// share one web view data folder; so the first start holds a named mutex in the session's
// namespace, and a later start only asks the running program to bring its window back, and
// ends. A program on its way out lets go of the mutex and answers no more: a start that comes
// meanwhile becomes the clock itself, once the ending one has let go of the data folder.
#include <windows.h>

#include <string_view>

#include "core/result.hpp"
#include "win32/handles.hpp"

namespace tz::win32 {

class SingleInstance {
public:
    // Claims the identifier for this session. Without the mutex every start is on its own.
    explicit SingleInstance(std::string_view identifier);
    // Claims it once more, after the program that held it stepped aside.
    void claim();

    // Another instance holds the identifier in this session.
    bool runs_elsewhere() const { return elsewhere_; }

    // The clock that runs here takes the data folder, once an ending one has let go of it (it
    // holds it until its web view's browser process has ended), waiting at most `within`.
    void take_data_folder(DWORD within_ms);

    // This program ends: a later start is the clock, and is not answered by this one.
    void step_aside();
    bool stepped_aside() const { return stepped_aside_; }

    // How the running program answered a later start.
    enum class Answer { shown, ending };
    // From a later start: asks the running program's window (found by its class) to show
    // itself, restored and focused; returns once it has answered. `ending`: that program is
    // on its way out (or went meanwhile) and has ended now: this start may claim the clock.
    Result<Answer> ask_running_instance_to_show(const wchar_t* window_class) const;

    // The message a later start sends; the running window answers it by showing itself and
    // returning `shown_reply`, or, while ending, with 0.
    static UINT show_request();
    static constexpr LRESULT shown_reply = 1;

private:
    std::wstring name_;
    std::wstring data_name_;
    KernelHandle mutex_;
    KernelHandle data_folder_;
    bool elsewhere_ = false;
    bool stepped_aside_ = false;
};

}  // namespace tz::win32
