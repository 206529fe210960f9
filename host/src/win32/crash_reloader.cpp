#include "win32/crash_reloader.hpp"

#include <chrono>
#include <string>

#include "core/log.hpp"

namespace tz::win32 {
namespace {

const char* failed_process(COREWEBVIEW2_PROCESS_FAILED_KIND kind) {
    switch (kind) {
    case COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED: return "browser";
    case COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED: return "page";
    case COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE: return "unresponsive page";
    default: return nullptr;  // helpers the runtime restarts by itself
    }
}

// The runtime repeats an unresponsive page's report every few seconds while it lasts; a report
// this long after the last starts afresh.
constexpr std::chrono::seconds unresponsive_repeat{15};

}  // namespace

CrashReloader::CrashReloader(HWND window, std::function<void()> reload, std::function<void()> remake)
    : window_(window), reload_(std::move(reload)), remake_(std::move(remake)) {}

CrashReloader::~CrashReloader() = default;

void CrashReloader::on_process_failed(COREWEBVIEW2_PROCESS_FAILED_KIND kind) {
    const char* which = failed_process(kind);
    if (!which) return;
    if (kind == COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE) {
        // A page busy for a moment is left to finish; one that still hangs at the next report
        // is loaded again.
        const auto now = ReloadBackoff::Clock::now();
        const bool repeated = unresponsive_since_ && now - *unresponsive_since_ < unresponsive_repeat;
        unresponsive_since_ = repeated ? std::nullopt : std::optional(now);
        if (!repeated) {
            log_line("the web view's page does not respond; waiting for it");
            return;
        }
    }
    if (given_up_) return;
    browser_lost_ = browser_lost_ || kind == COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED;
    const auto pause = backoff_.report_death("the web view's " + std::string(which) + " process failed",
                                             ReloadBackoff::Clock::now());
    if (!pause) given_up_ = true;
    if (!pause || pause_) return;
    pause_.start(window_, reinterpret_cast<UINT_PTR>(this), static_cast<UINT>(pause->count()), on_pause_over);
}

void CALLBACK CrashReloader::on_pause_over(HWND, UINT, UINT_PTR id, DWORD) {
    auto* reloader = reinterpret_cast<CrashReloader*>(id);
    reloader->pause_.stop();  // once: the pause is over
    reloader->recover();
}

void CrashReloader::revive() {
    if (!given_up_ || pause_) return;
    given_up_ = false;
    backoff_.reset();
    recover();
}

void CrashReloader::recover() {
    loaded();
    if (!browser_lost_) return reload_();
    // The browser process took the whole web view with it.
    browser_lost_ = false;
    remake_();
}

}  // namespace tz::win32
