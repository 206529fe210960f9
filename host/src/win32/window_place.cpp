#include "win32/window_place.hpp"

#include <vector>

#include "core/log.hpp"

namespace tz::win32 {
namespace {

BOOL CALLBACK collect_work_area(HMONITOR monitor, HDC, LPRECT, LPARAM list) {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (GetMonitorInfoW(monitor, &info)) {
        const RECT& work = info.rcWork;
        reinterpret_cast<std::vector<Area>*>(list)->push_back(
            {.position = {work.left, work.top}, .size = {work.right - work.left, work.bottom - work.top}});
    }
    return TRUE;
}

}  // namespace

Point place_of(HWND window) {
    RECT area{};
    GetWindowRect(window, &area);
    return {area.left, area.top};
}

void open_at_kept_place(HWND window, const KeptPlace& kept) {
    if (!kept.keeping()) return;
    const auto place = kept.stored();
    if (!place) return;
    RECT area{};
    GetWindowRect(window, &area);
    std::vector<Area> work_areas;
    EnumDisplayMonitors(nullptr, nullptr, collect_work_area, reinterpret_cast<LPARAM>(&work_areas));
    const UINT dpi = GetDpiForWindow(window);
    const int strip = MulDiv(title_strip_height, dpi ? static_cast<int>(dpi) : USER_DEFAULT_SCREEN_DPI,
                             USER_DEFAULT_SCREEN_DPI);
    if (!place_is_reachable(*place, {area.right - area.left, area.bottom - area.top}, strip, work_areas)) {
        log_line("the kept window place %d,%d lies on no monitor's work area: the system places the window",
                 place->x, place->y);
        return;
    }
    SetWindowPos(window, nullptr, place->x, place->y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace tz::win32
