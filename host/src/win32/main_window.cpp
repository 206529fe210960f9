#include "win32/main_window.hpp"

#include <commctrl.h>
#include <dwmapi.h>
#include <shellscalingapi.h>

#include <algorithm>
#include <vector>

#include "core/resize_edge.hpp"
#include "win32/handles.hpp"
#include "win32/window_place.hpp"
#include "win32/wide_text.hpp"
#include "win32/window_class.hpp"

// How the frameless window is made, and why it is see-through on Windows 10 and 11:
// - Frame: the styles of a normal resizable overlapped window (WS_OVERLAPPEDWINDOW: a caption,
//   a sizing frame, the system menu and the minimize/maximize boxes), so that the taskbar,
//   Alt+Tab, snapping, the minimize animation and the system's drop shadow all treat it as a
//   real window, and so that CW_USEDEFAULT lets the system place it, as it places any new
//   application window (CreateWindowExW: CW_USEDEFAULT is valid only for overlapped windows; a
//   pop-up gets x and y of zero, the screen's top-left corner). WM_NCCALCSIZE
//   answers that the client area is the whole window, so nothing of the frame is drawn. This is
//   the "borderless window with Aero snap and shadow" recipe (Microsoft's WM_NCCALCSIZE
//   reference: returning 0 for wParam TRUE makes the client area the whole window; the public
//   melak47/BorderlessWindow sample; DwmExtendFrameIntoClientArea with a one-pixel margin keeps
//   the DWM shadow). When maximized, the client area is cut back to the monitor's work area,
//   which the frame would otherwise overhang.
// - See-through: DwmEnableBlurBehindWindow with an empty blur region makes DWM compose the
//   window with its per-pixel alpha and no blur (Microsoft's DWM_BLURBEHIND reference; the same
//   call is the usual way web-view shells make a transparent top-level window). The window
//   itself paints nothing (alpha 0), and the web view's DefaultBackgroundColor is set to alpha
//   0, which shows the host window's content, i.e. nothing, under the page (Microsoft's
//   ICoreWebView2Controller2 reference and the WebView2 BackgroundColor spec). Where the page
//   paints nothing, the desktop shows through.
// - Not used: a colour-keyed layered window (WS_EX_LAYERED + LWA_COLORKEY), which WebView2's
//   own child windows ignore (WebView2Feedback #118). If the windowed web view ever shows stale
//   content after a resize (WebView2Feedback #2419), the fallback is WS_EX_NOREDIRECTIONBITMAP
//   with the web view in visual hosting (composition) mode.
// - Screen edges: the system's move loop snaps a resizable window that is dragged against an
//   edge (maximized at the top, half the screen at a side: Aero Snap), which for a topmost
//   widget means a clock the size of the work area. Snapping applies to windows with a sizing
//   frame and a maximize box, so a drag runs the move loop without those two styles, and the
//   size the drag started with is kept against any change during it. Maximizing on request
//   (the page's double click) and resizing from the edges are untouched.
// None of this can be seen under Wine, which has no DWM: it is confirmed only on Windows.
namespace tz::win32 {
namespace {

// DwmSetWindowAttribute's DWMWA_BORDER_COLOR and DWMWA_COLOR_NONE (Windows 11, build 22000),
// which Debian's mingw-w64 headers do not have yet.
constexpr DWORD dwm_border_color = 34;
constexpr COLORREF dwm_color_none = 0xFFFFFFFE;

// The timer that ends the wait for the page's first drawing.
constexpr UINT_PTR present_timer = 1;

// No WS_POPUP: see the comment at the top.
constexpr DWORD window_style = WS_OVERLAPPEDWINDOW;

// Where a window of `window`'s size starts so that it lies inside `area`: moved as little as
// possible; a window larger than the area keeps the area's top-left corner in view.
POINT inside(const RECT& window, const RECT& area) {
    const LONG width = window.right - window.left;
    const LONG height = window.bottom - window.top;
    return {std::max(area.left, std::min(window.left, area.right - width)),
            std::max(area.top, std::min(window.top, area.bottom - height))};
}

Point corner(const RECT& area) { return {area.left, area.top}; }
Size size_of(const RECT& area) { return {area.right - area.left, area.bottom - area.top}; }

double scale_of(UINT dpi) { return static_cast<double>(dpi) / USER_DEFAULT_SCREEN_DPI; }

std::optional<Monitor> monitor_of(HMONITOR monitor) {
    if (!monitor) return std::nullopt;
    MONITORINFOEXW info{};
    info.cbSize = sizeof(info);
    if (!GetMonitorInfoW(monitor, &info)) return std::nullopt;
    UINT dpi_x = 0;
    UINT dpi_y = 0;
    if (FAILED(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpi_x, &dpi_y))) dpi_x = USER_DEFAULT_SCREEN_DPI;
    return Monitor{.name = narrowed(info.szDevice),
                   .scale_factor = scale_of(dpi_x),
                   .position = corner(info.rcMonitor),
                   .size = size_of(info.rcMonitor),
                   .work_position = corner(info.rcWork),
                   .work_size = size_of(info.rcWork)};
}

BOOL CALLBACK collect_monitor(HMONITOR monitor, HDC, LPRECT, LPARAM list) {
    reinterpret_cast<std::vector<HMONITOR>*>(list)->push_back(monitor);
    return TRUE;
}

}  // namespace

const wchar_t main_window_class[] = L"TzolvanClockWindow";

MainWindow::MainWindow(const WindowDefinition& definition, WindowEventHandler on_event)
    : definition_(definition),
      label_(definition.label),
      on_event_(std::move(on_event)),
      fullscreen_rule_({.shown = [this] { return is_shown(); },
                        .hide = [this] { hide_now(); },
                        .show = [this] { show_now(); }}) {}

MainWindow::~MainWindow() {
    fullscreen_watch_.reset();
    if (hwnd_) {
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        DestroyWindow(hwnd_);
    }
}

Result<> MainWindow::create() {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW klass{};
    klass.lpfnWndProc = window_proc;
    klass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    klass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));  // alpha 0 under DWM
    klass.lpszClassName = main_window_class;
    // The executable's icon group 32512, when the program carries one, each at the size the
    // system wants at its DPI: the large one for Alt+Tab, the small one for the taskbar button.
    LoadIconMetric(instance, MAKEINTRESOURCEW(32512), LIM_LARGE, &klass.hIcon);
    LoadIconMetric(instance, MAKEINTRESOURCEW(32512), LIM_SMALL, &klass.hIconSm);
    if (auto registered = register_window_class(klass); !registered) return registered;

    // A taskbar button although it has no title bar, unless the definition keeps it off.
    DWORD ex_style = definition_.skip_taskbar ? WS_EX_TOOLWINDOW : WS_EX_APPWINDOW;
    if (definition_.always_on_top) ex_style |= WS_EX_TOPMOST;
    // Sized for the system's scale first; WM_CREATE resizes it for the monitor it landed on.
    const UINT system_dpi = GetDpiForSystem();
    hwnd_ = CreateWindowExW(ex_style, main_window_class, widened(definition_.title).c_str(), window_style,
                            CW_USEDEFAULT, CW_USEDEFAULT,
                            MulDiv(definition_.width, system_dpi, USER_DEFAULT_SCREEN_DPI),
                            MulDiv(definition_.height, system_dpi, USER_DEFAULT_SCREEN_DPI),
                            nullptr, nullptr, instance, this);
    if (!hwnd_) {
        return fail("cannot create the window (error " + std::to_string(GetLastError()) + ")");
    }

    // See the comment at the top: per-pixel alpha without blur, and the frame's shadow.
    if (definition_.transparent) {
        DWM_BLURBEHIND blur{};
        blur.dwFlags = DWM_BB_ENABLE | DWM_BB_BLURREGION;
        blur.fEnable = TRUE;
        const GdiObject<HRGN> nothing(CreateRectRgn(0, 0, -1, -1));
        blur.hRgnBlur = nothing.get();
        DwmEnableBlurBehindWindow(hwnd_, &blur);
    }
    const MARGINS shadow{0, 0, 0, 1};
    DwmExtendFrameIntoClientArea(hwnd_, &shadow);
    // Windows 11 draws a thin line around every window with a frame; around a see-through
    // widget it outlines empty space. No line, the shadow stays. The attribute is Windows 11's
    // (the call fails harmlessly before). Windows 10 has no such attribute; a public report on
    // this recipe (melak47/BorderlessWindow #13) says Windows 10 draws a 1-pixel border around
    // such a window that cannot be painted over, and that only a window without a frame (and
    // so without the system's shadow and snapping) avoids it.
    const COLORREF no_border = dwm_color_none;
    DwmSetWindowAttribute(hwnd_, dwm_border_color, &no_border, sizeof(no_border));
    keep_inside_work_area();
    return {};
}

// The system's place for a new window can overhang the work area (cascading from the last
// window, a position the starting program asked for): the whole clock stays on screen, clear
// of the taskbar.
void MainWindow::keep_inside_work_area() {
    RECT window{};
    GetWindowRect(hwnd_, &window);
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (!GetMonitorInfoW(MonitorFromRect(&window, MONITOR_DEFAULTTONEAREST), &info)) return;
    const POINT at = inside(window, info.rcWork);
    if (at.x == window.left && at.y == window.top) return;
    SetWindowPos(hwnd_, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void MainWindow::keep_place_in(std::filesystem::path file) {
    kept_place_ = std::make_unique<KeptPlace>(std::move(file));
    open_at_kept_place(hwnd_, *kept_place_);
}

bool MainWindow::is_shown() const { return IsWindowVisible(hwnd_) && !IsIconic(hwnd_); }

void MainWindow::report_shown() {
    const bool shown = is_shown();
    if (shown == shown_) return;
    shown_ = shown;
    if (!shown) page_focused_ = false;  // activated again when it comes back
    if (hooks_.shown_changed) hooks_.shown_changed(shown);
}

void MainWindow::present_at_start(std::chrono::milliseconds longest) {
    if (!definition_.visible) return;
    presenting_ = true;
    SetTimer(hwnd_, present_timer, static_cast<UINT>(longest.count()), nullptr);
}

void MainWindow::cancel_presenting() {
    if (!presenting_) return;
    presenting_ = false;
    KillTimer(hwnd_, present_timer);
}

void MainWindow::page_drawn() {
    if (presenting_) present_now();
}

void MainWindow::present_now() {
    presenting_ = false;
    KillTimer(hwnd_, present_timer);
    ShowWindow(hwnd_, definition_.focused ? SW_SHOW : SW_SHOWNOACTIVATE);
    UpdateWindow(hwnd_);
    if (definition_.focused) SetForegroundWindow(hwnd_);
}

RECT MainWindow::client_rect() const {
    RECT client{};
    GetClientRect(hwnd_, &client);
    return client;
}

UINT MainWindow::dpi() const {
    const UINT value = hwnd_ ? GetDpiForWindow(hwnd_) : 0;
    return value ? value : USER_DEFAULT_SCREEN_DPI;
}

LRESULT CALLBACK MainWindow::window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* self = owner_of<MainWindow>(hwnd, message, lparam);
    if (!self) return DefWindowProcW(hwnd, message, wparam, lparam);
    if (message == WM_NCCREATE) self->hwnd_ = hwnd;
    return self->handle(message, wparam, lparam);
}

LRESULT MainWindow::edge_at(POINT screen) const {
    RECT window{};
    GetWindowRect(hwnd_, &window);
    if (IsZoomed(hwnd_) || !definition_.resizable) return HTCAPTION;
    const int border = MulDiv(resize_border, static_cast<int>(dpi()), USER_DEFAULT_SCREEN_DPI);
    const auto edge = resize_edge_at(screen.x - window.left, screen.y - window.top,
                                     window.right - window.left, window.bottom - window.top, border);
    if (!edge) return HTCAPTION;
    static constexpr LRESULT edges[] = {HTTOPLEFT,    HTTOP,        HTTOPRIGHT, HTLEFT,
                                        HTRIGHT,      HTBOTTOMLEFT, HTBOTTOM,   HTBOTTOMRIGHT};
    return edges[static_cast<int>(*edge)];
}

LRESULT MainWindow::handle(UINT message, WPARAM wparam, LPARAM lparam) {
    if (hooks_.request_message && message == hooks_.request_message) {
        return hooks_.requested ? hooks_.requested() : 0;
    }
    if (auto answer = frame_message(message, wparam, lparam)) return *answer;
    if (auto answer = placement_message(message, wparam, lparam)) return *answer;
    if (auto answer = session_message(message, wparam, lparam)) return *answer;
    if (auto answer = lifetime_message(message, wparam, lparam)) return *answer;
    return DefWindowProcW(hwnd_, message, wparam, lparam);
}

// A frameless window: no frame drawn, the whole window client area, its edges resizing it.
std::optional<LRESULT> MainWindow::frame_message(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_NCCALCSIZE:
        // The whole window is client area (for wparam FALSE too, as CreateWindowEx asks first);
        // a maximized one stops at the work area.
        if (wparam) {
            if (IsZoomed(hwnd_)) {
                auto* params = reinterpret_cast<NCCALCSIZE_PARAMS*>(lparam);
                MONITORINFO info{};
                info.cbSize = sizeof(info);
                if (GetMonitorInfoW(MonitorFromWindow(hwnd_, MONITOR_DEFAULTTONEAREST), &info)) {
                    params->rgrc[0] = info.rcWork;
                }
            }
        }
        return 0;
    case WM_NCHITTEST: {
        // Reached only where the web view does not cover the window: its edges resize it.
        const POINT at{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
        const LRESULT edge = edge_at(at);
        return edge == HTCAPTION ? HTCLIENT : edge;
    }
    case WM_NCACTIVATE:
        // Nothing of the frame is drawn, active or not.
        return TRUE;
    case WM_ERASEBKGND:
        return 1;  // nothing painted: the desktop shows through
    default:
        return std::nullopt;
    }
}

// Where the window is and how large: sized for its monitor's DPI, dragged without snapping,
// reported as it changes, its place kept when the user asked for that.
std::optional<LRESULT> MainWindow::placement_message(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_CREATE: {
        // Placed by the system; now sized for the monitor it is on.
        const UINT window_dpi = dpi();
        if (window_dpi != GetDpiForSystem()) {
            SetWindowPos(hwnd_, nullptr, 0, 0,
                         MulDiv(definition_.width, window_dpi, USER_DEFAULT_SCREEN_DPI),
                         MulDiv(definition_.height, window_dpi, USER_DEFAULT_SCREEN_DPI),
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        return 0;
    }
    case WM_NCLBUTTONDOWN:
        // Only start_dragging presses the caption: the page's drags.
        if (wparam == HTCAPTION) return move_without_snapping(lparam);
        return std::nullopt;
    case WM_WINDOWPOSCHANGING: {
        auto* change = reinterpret_cast<WINDOWPOS*>(lparam);
        if (dragged_size_ && !(change->flags & SWP_NOSIZE) &&
            (change->cx != dragged_size_->cx || change->cy != dragged_size_->cy)) {
            change->cx = dragged_size_->cx;
            change->cy = dragged_size_->cy;
        }
        return std::nullopt;
    }
    case WM_SIZE:
        if (hooks_.resized && wparam != SIZE_MINIMIZED) hooks_.resized(client_rect());
        return 0;
    case WM_WINDOWPOSCHANGED: {
        // Shown, hidden, minimized, restored and moved all pass through here.
        const auto* change = reinterpret_cast<const WINDOWPOS*>(lparam);
        report_shown();
        if (!(change->flags & SWP_NOMOVE) && hooks_.moved) hooks_.moved();
        // A move made in one step (a snap, a program, the window manager under Wine) ends at
        // once; a drag ends with WM_EXITSIZEMOVE. Minimized and maximized places are not the user's.
        if (!(change->flags & SWP_NOMOVE) && !in_size_move_ && kept_place_ && is_shown() && !IsZoomed(hwnd_)) {
            kept_place_->move_ended(place_of(hwnd_));
        }
        return std::nullopt;  // DefWindowProc sends WM_SIZE and WM_MOVE
    }
    case WM_ENTERSIZEMOVE:
        in_size_move_ = true;
        return std::nullopt;
    case WM_EXITSIZEMOVE:
        // The user's drag ended: one write, not one per step of it.
        in_size_move_ = false;
        if (kept_place_ && !IsZoomed(hwnd_)) kept_place_->move_ended(place_of(hwnd_));
        return std::nullopt;
    case WM_DPICHANGED: {
        const auto* suggested = reinterpret_cast<const RECT*>(lparam);
        SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    default:
        return std::nullopt;
    }
}

// What the system tells every top-level window: the session ends, the clock was set, the
// machine woke; and what the shell tells the app bar: a full-screen application came or went.
std::optional<LRESULT> MainWindow::session_message(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_QUERYENDSESSION:
        return TRUE;  // nothing to ask the user: the page has stored its settings already
    case WM_ENDSESSION:
        // The session may end as soon as this returns: end in order now.
        if (wparam && hooks_.session_ends) hooks_.session_ends();
        return 0;
    case WM_TIMECHANGE:
        // The system time was set; a change of the time zone is told the same way.
        if (hooks_.clock_changed) hooks_.clock_changed(ClockChange::set);
        return 0;
    case WM_POWERBROADCAST:
        // Sent on every resume, whether or not a user is there (PBT_APMRESUMESUSPEND may follow).
        if (wparam == PBT_APMRESUMEAUTOMATIC && hooks_.clock_changed) hooks_.clock_changed(ClockChange::resumed);
        return TRUE;
    case FullscreenWatch::message:
        if (fullscreen_watch_) {
            if (auto covered = fullscreen_watch_->covered_by(wparam, lparam)) fullscreen_rule_.covered_changed(*covered);
        }
        return 0;
    default:
        return std::nullopt;
    }
}

// The first show, the focus, a close that the owner may cancel, and the end of the window.
std::optional<LRESULT> MainWindow::lifetime_message(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_TIMER:
        if (wparam != present_timer) return std::nullopt;
        // The page has not drawn yet (a busy login, a slow runtime): shown all the same.
        if (presenting_) present_now();
        return 0;
    case WM_SETFOCUS:
        // Activation gives the focus to this window; the page's web view is where keys belong.
        give_focus();
        return 0;
    case WM_ACTIVATE:
        // A window that had the focus when it was hidden gets no WM_SETFOCUS when it is shown
        // and activated again: the page is given the focus here then.
        DefWindowProcW(hwnd_, message, wparam, lparam);  // focuses the window
        if (LOWORD(wparam) == WA_INACTIVE) {
            page_focused_ = false;
        } else if (!HIWORD(wparam) && !page_focused_) {
            give_focus();
        }
        return 0;
    case WM_CLOSE: {
        // Alt+F4, the taskbar's close entry, a close request from outside.
        WindowEvent event{.kind = WindowEvent::Kind::close_requested};
        if (on_event_) on_event_(*this, event);
        if (!event.close_cancelled) DestroyWindow(hwnd_);
        return 0;
    }
    case WM_DESTROY:
        fullscreen_watch_.reset();  // the app bar goes with its window
        hwnd_ = nullptr;
        PostQuitMessage(0);
        return 0;
    default:
        return std::nullopt;
    }
}

Result<bool> MainWindow::is_visible() { return IsWindowVisible(hwnd_) != FALSE; }

Result<bool> MainWindow::is_always_on_top() {
    return (GetWindowLongPtrW(hwnd_, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

Result<> MainWindow::hide() {
    cancel_presenting();
    hide_now();
    fullscreen_rule_.user_showed_or_hid();
    return {};
}

Result<> MainWindow::show() {
    cancel_presenting();  // asked for now
    show_now();
    fullscreen_rule_.user_showed_or_hid();
    return {};
}

void MainWindow::hide_now() { ShowWindow(hwnd_, SW_HIDE); }

void MainWindow::show_now() {
    // A minimized window comes back as it was; a hidden one as it was before hiding.
    ShowWindow(hwnd_, IsIconic(hwnd_) ? SW_RESTORE : SW_SHOW);
}

Result<> MainWindow::set_size(Size logical) {
    const int width = MulDiv(logical.width, static_cast<int>(dpi()), USER_DEFAULT_SCREEN_DPI);
    const int height = MulDiv(logical.height, static_cast<int>(dpi()), USER_DEFAULT_SCREEN_DPI);
    if (IsZoomed(hwnd_) || IsIconic(hwnd_)) {
        // It keeps filling the screen (or its taskbar button); the size shows when it is restored.
        WINDOWPLACEMENT placement{};
        placement.length = sizeof(placement);
        if (!GetWindowPlacement(hwnd_, &placement)) {
            return fail("cannot read the window's placement (error " + std::to_string(GetLastError()) + ")");
        }
        placement.rcNormalPosition.right = placement.rcNormalPosition.left + width;
        placement.rcNormalPosition.bottom = placement.rcNormalPosition.top + height;
        if (!IsWindowVisible(hwnd_)) placement.showCmd = SW_HIDE;
        if (!SetWindowPlacement(hwnd_, &placement)) {
            return fail("cannot size the window (error " + std::to_string(GetLastError()) + ")");
        }
        return {};
    }
    if (!SetWindowPos(hwnd_, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE)) {
        return fail("cannot size the window (error " + std::to_string(GetLastError()) + ")");
    }
    return {};
}

Result<> MainWindow::set_keep_place(bool keep) {
    if (!kept_place_) return fail("the window's place cannot be kept: there is no data folder");
    return kept_place_->keep(keep, is_shown() ? std::optional(place_of(hwnd_)) : std::nullopt);
}

Result<> MainWindow::set_hide_over_fullscreen(bool hide) {
    if (!hide) {
        fullscreen_watch_.reset();
        fullscreen_rule_.set_on(false);
        return {};
    }
    if (fullscreen_rule_.on()) return {};
    auto watch = FullscreenWatch::start(hwnd_);
    if (!watch) return fail(watch.error());
    fullscreen_watch_ = std::move(*watch);
    fullscreen_rule_.set_on(true);
    // A full screen that opened before the rule was on sends no notification of its own.
    fullscreen_rule_.covered_changed(fullscreen_watch_->covered_now());
    return {};
}

void MainWindow::give_focus() {
    page_focused_ = true;
    if (hooks_.focused) hooks_.focused();
}

Result<> MainWindow::set_focus() {
    if (!IsWindowVisible(hwnd_)) return fail("window is not shown");
    if (!SetForegroundWindow(hwnd_)) return fail("the system refused to focus the window");
    // Already in front, so not activated again: the page still gets the keys.
    if (!page_focused_) give_focus();
    return {};
}

Result<> MainWindow::minimize() {
    cancel_presenting();
    ShowWindow(hwnd_, SW_MINIMIZE);
    return {};
}

Result<> MainWindow::set_always_on_top(bool on_top) {
    if (!SetWindowPos(hwnd_, on_top ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                      SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE)) {
        return fail("cannot change the window's stacking (error " + std::to_string(GetLastError()) + ")");
    }
    return {};
}

Result<> MainWindow::start_dragging() {
    // Only while the press that asked for it is still held: a quick click must not leave the
    // window stuck to the pointer.
    const int button = GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
    if ((GetAsyncKeyState(button) & 0x8000) == 0) return fail("no pointer button is held to drag with");
    POINT at{};
    GetCursorPos(&at);
    // The system's own move (or, from the edge band, resize) loop takes over the pointer, as a
    // press on a frame would start it. The page's press is held by the web view: let it go.
    ReleaseCapture();
    PostMessageW(hwnd_, WM_NCLBUTTONDOWN, static_cast<WPARAM>(edge_at(at)), MAKELPARAM(at.x, at.y));
    return {};
}

// The system's move loop, which runs inside DefWindowProc until the button is let go, without
// the styles that make it snap (see the comment at the top); they are back once it returns.
LRESULT MainWindow::move_without_snapping(LPARAM at) {
    const LONG_PTR style = GetWindowLongPtrW(hwnd_, GWL_STYLE);
    RECT window{};
    GetWindowRect(hwnd_, &window);
    dragged_size_ = SIZE{window.right - window.left, window.bottom - window.top};
    SetWindowLongPtrW(hwnd_, GWL_STYLE, style & ~static_cast<LONG_PTR>(WS_THICKFRAME | WS_MAXIMIZEBOX));
    const LRESULT result = DefWindowProcW(hwnd_, WM_NCLBUTTONDOWN, HTCAPTION, at);
    dragged_size_.reset();
    if (hwnd_) SetWindowLongPtrW(hwnd_, GWL_STYLE, style);
    return result;
}

Result<> MainWindow::toggle_maximize() {
    if (!definition_.resizable) return {};
    ShowWindow(hwnd_, IsZoomed(hwnd_) ? SW_RESTORE : SW_MAXIMIZE);
    return {};
}

Result<double> MainWindow::scale_factor() { return scale_of(dpi()); }

Result<Size> MainWindow::inner_size() { return size_of(client_rect()); }

Result<Size> MainWindow::outer_size() {
    RECT window{};
    GetWindowRect(hwnd_, &window);
    return size_of(window);
}

Result<Point> MainWindow::outer_position() {
    RECT window{};
    GetWindowRect(hwnd_, &window);
    return corner(window);
}

Result<Point> MainWindow::inner_position() {
    POINT origin{0, 0};
    ClientToScreen(hwnd_, &origin);
    return Point{origin.x, origin.y};
}

WindowFlags MainWindow::flags() {
    const auto style = GetWindowLongPtrW(hwnd_, GWL_STYLE);
    return {.fullscreen = false,  // the window is never made full screen
            .minimized = IsIconic(hwnd_) != FALSE,
            .maximized = IsZoomed(hwnd_) != FALSE,
            .focused = GetForegroundWindow() == hwnd_,
            .decorated = definition_.decorated,
            .resizable = (style & WS_THICKFRAME) != 0,
            .maximizable = (style & WS_MAXIMIZEBOX) != 0,
            .minimizable = (style & WS_MINIMIZEBOX) != 0,
            .closable = (style & WS_SYSMENU) != 0,
            .enabled = IsWindowEnabled(hwnd_) != FALSE};
}

Result<std::string> MainWindow::title() {
    std::wstring title(static_cast<std::size_t>(GetWindowTextLengthW(hwnd_)) + 1, L'\0');
    title.resize(static_cast<std::size_t>(GetWindowTextW(hwnd_, title.data(), static_cast<int>(title.size()))));
    return narrowed(title);
}

// The user's app theme: Personalize\AppsUseLightTheme 0 means dark.
Result<Theme> MainWindow::theme() {
    DWORD light = 1;
    DWORD bytes = sizeof(light);
    RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                 L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &bytes);
    return light == 0 ? Theme::dark : Theme::light;
}

Result<Point> MainWindow::cursor_position() {
    POINT at{};
    if (!GetCursorPos(&at)) return fail("no pointer position");
    return Point{at.x, at.y};
}

Monitors MainWindow::monitors() {
    Monitors monitors{.current = monitor_of(MonitorFromWindow(hwnd_, MONITOR_DEFAULTTONEAREST)),
                      .primary = monitor_of(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY))};
    std::vector<HMONITOR> handles;
    EnumDisplayMonitors(nullptr, nullptr, collect_monitor, reinterpret_cast<LPARAM>(&handles));
    for (HMONITOR handle : handles) {
        if (auto monitor = monitor_of(handle)) monitors.all.push_back(std::move(*monitor));
    }
    return monitors;
}

}  // namespace tz::win32
