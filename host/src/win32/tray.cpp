#include "win32/tray.hpp"

#include <shellapi.h>
#include <commctrl.h>
#include <windowsx.h>

#include <cstdio>
#include <cwchar>

#include "core/log.hpp"
#include "win32/handles.hpp"
#include "win32/wide_text.hpp"
#include "win32/window_class.hpp"

namespace tz::win32 {
namespace {

constexpr wchar_t tray_class[] = L"TzolvanClockTray";
constexpr UINT icon_message = WM_APP + 2;
constexpr UINT icon_id = 1;
constexpr UINT_PTR retry_timer = 1;
// How often a notification area that is not ready yet is asked again.
constexpr UINT retry_interval_ms = 2000;

NOTIFYICONDATAW icon_data(HWND window) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof(data);
    data.hWnd = window;
    data.uID = icon_id;
    return data;
}

// Explorer says so when it (re)starts: icons must be added again.
UINT taskbar_created() {
    static const UINT message = RegisterWindowMessageW(L"TaskbarCreated");
    return message;
}

}  // namespace

HICON make_icon(const RgbaIcon& image) {
    BITMAPV5HEADER header{};
    header.bV5Size = sizeof(header);
    header.bV5Width = image.width;
    header.bV5Height = -image.height;  // top row first
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_BITFIELDS;
    header.bV5RedMask = 0x00ff0000;
    header.bV5GreenMask = 0x0000ff00;
    header.bV5BlueMask = 0x000000ff;
    header.bV5AlphaMask = 0xff000000;
    void* bits = nullptr;
    const GdiObject<HBITMAP> colour(CreateDIBSection(ScreenDc(GetDC(nullptr)).get(),
        reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!colour) return nullptr;
    auto* out = static_cast<std::uint8_t*>(bits);
    const std::size_t pixels = static_cast<std::size_t>(image.width) * image.height;
    for (std::size_t i = 0; i < pixels && i * 4 + 3 < image.rgba.size(); ++i) {
        out[i * 4 + 0] = image.rgba[i * 4 + 2];  // blue
        out[i * 4 + 1] = image.rgba[i * 4 + 1];  // green
        out[i * 4 + 2] = image.rgba[i * 4 + 0];  // red
        out[i * 4 + 3] = image.rgba[i * 4 + 3];  // alpha
    }
    const GdiObject<HBITMAP> mask(CreateBitmap(image.width, image.height, 1, 1, nullptr));
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmColor = colour.get();
    info.hbmMask = mask.get();
    return CreateIconIndirect(&info);  // copies both bitmaps
}

Result<std::unique_ptr<Tray>> Tray::create(const TrayDefinition& definition) {
    std::unique_ptr<Tray> tray(new Tray(definition));
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW klass{};
    klass.lpfnWndProc = window_proc;
    klass.lpszClassName = tray_class;
    if (auto registered = register_window_class(klass); !registered) return fail(registered.error());
    // A hidden window of its own: the menu needs a foreground window to close when it should.
    tray->window_.reset(CreateWindowExW(WS_EX_TOOLWINDOW, tray_class, L"", WS_POPUP, 0, 0, 0, 0,
                                        nullptr, nullptr, instance, tray.get()));
    if (!tray->window_) return fail("cannot create the tray's window");

    // The executable's icon at the notification area's size for the system's DPI; the
    // default window icon's 16 pixels when the program carries no icon group.
    if (FAILED(LoadIconMetric(instance, MAKEINTRESOURCEW(32512), LIM_SMALL, tray->icon_.out()))) {
        tray->icon_.reset(make_icon(definition.icon));
    }
    if (!tray->icon_) return fail("the tray icon's image could not be made");
    auto menu = make_tray_menu(definition.menu);
    if (!menu) return fail(menu.error());
    tray->menu_ = std::move(*menu);

    tray->show_icon();
    return tray;
}

Result<> Tray::set_item_checked(std::string_view item_id, bool checked) {
    return check_menu_item(menu_.get(), definition_.menu, item_id, checked);
}

Result<MenuHandle> make_tray_menu(const std::vector<MenuItemDefinition>& items) {
    MenuHandle menu(CreatePopupMenu());
    if (!menu) return fail("the tray menu could not be made");
    UINT command = 1;
    for (const auto& item : items) {
        const UINT flags = MF_STRING | (item.enabled ? MF_ENABLED : MF_GRAYED) |
                           (item.checked.value_or(false) ? MF_CHECKED : MF_UNCHECKED);
        if (!AppendMenuW(menu.get(), flags, command++, widened(item.label).c_str())) {
            return fail("the tray menu item " + item.id + " could not be made");
        }
    }
    return menu;
}

Result<> check_menu_item(HMENU menu, std::vector<MenuItemDefinition>& items, std::string_view item_id,
                         bool checked) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].id != item_id) continue;
        if (!items[i].checked) return fail("the tray item " + std::string(item_id) + " has no check mark");
        items[i].checked = checked;
        CheckMenuItem(menu, static_cast<UINT>(i + 1), MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
        return {};
    }
    return fail("the tray has no item " + std::string(item_id));
}

void Tray::show_icon() {
    shown_ = add_icon();
    if (shown_) {
        retry_.stop();
    } else if (!retry_) {
        // Shell_NotifyIcon fails while Explorer is still starting, as it is when the Run key
        // starts us at login: wait for it, with the window already there.
        log_line("the notification area does not take the tray icon yet; "
                 "trying again every %u s", retry_interval_ms / 1000);
        retry_.start(window_.get(), retry_timer, retry_interval_ms);
    }
}

bool Tray::add_icon() const {
    NOTIFYICONDATAW data = icon_data(window_.get());
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_SHOWTIP;
    data.uCallbackMessage = icon_message;
    data.hIcon = icon_.get();
    std::wcsncpy(data.szTip, widened(definition_.tooltip).c_str(), std::size(data.szTip) - 1);
    // A notification area that still holds the icon (TaskbarCreated also comes when only the
    // taskbar's DPI changed) refuses a second add but takes the update.
    if (!Shell_NotifyIconW(NIM_ADD, &data) && !Shell_NotifyIconW(NIM_MODIFY, &data)) return false;
    data.uVersion = NOTIFYICON_VERSION_4;
    Shell_NotifyIconW(NIM_SETVERSION, &data);
    return true;
}

Tray::~Tray() {
    if (window_) {
        NOTIFYICONDATAW data = icon_data(window_.get());
        Shell_NotifyIconW(NIM_DELETE, &data);
    }
}

LRESULT CALLBACK Tray::window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* tray = owner_of<Tray>(hwnd, message, lparam);
    if (tray && message == icon_message) {
        tray->on_icon(LOWORD(lparam), {GET_X_LPARAM(wparam), GET_Y_LPARAM(wparam)});
        return 0;
    }
    if (tray && (message == taskbar_created() || (message == WM_TIMER && wparam == retry_timer))) {
        tray->show_icon();
        return 0;
    }
    return DefWindowProcW(hwnd, message, wparam, lparam);
}

// With version 4 a left click arrives as WM_LBUTTONUP and then NIN_SELECT, a right click as
// WM_CONTEXTMENU: only one of each pair is handled, or one click would act twice.
void Tray::on_icon(UINT event, POINT at) {
    auto report = [this](TrayEvent::Kind kind, ButtonState state) {
        if (definition_.on_event) {
            definition_.on_event({.kind = kind, .button = MouseButton::left, .state = state});
        }
    };
    switch (event) {
    case WM_LBUTTONDOWN:
        report(TrayEvent::Kind::click, ButtonState::down);
        if (definition_.menu_on_left_click) show_menu(at);
        break;
    case NIN_SELECT:
        report(TrayEvent::Kind::click, ButtonState::up);
        break;
    case NIN_KEYSELECT: {
        // One key press on the icon can arrive as two NIN_KEYSELECT, depending on the key: one
        // press is one toggle, so a second one within the double-click time is the same press.
        const DWORD now = GetTickCount();
        const bool repeat = key_selected_ && now - last_key_select_ < GetDoubleClickTime();
        key_selected_ = true;
        last_key_select_ = now;
        if (!repeat) report(TrayEvent::Kind::click, ButtonState::up);
        break;
    }
    case WM_LBUTTONDBLCLK:
        // The second press of a double click comes instead of its WM_LBUTTONDOWN: still a
        // press, which opens the menu as every press does.
        report(TrayEvent::Kind::click, ButtonState::down);
        report(TrayEvent::Kind::double_click, ButtonState::down);
        if (definition_.menu_on_left_click) show_menu(at);
        break;
    case WM_CONTEXTMENU:
        show_menu(at);
        break;
    default:
        break;
    }
}

void Tray::show_menu(POINT at) {
    // The menu closes when the user clicks elsewhere only if its owner is in the foreground.
    SetForegroundWindow(window_.get());
    const UINT command = static_cast<UINT>(TrackPopupMenu(
        menu_.get(), TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, at.x, at.y, 0, window_.get(), nullptr));
    PostMessageW(window_.get(), WM_NULL, 0, 0);
    // Dismissed (Escape, a click elsewhere): the keyboard focus goes back to the notification
    // area, where the user was.
    if (command == 0) {
        NOTIFYICONDATAW data = icon_data(window_.get());
        Shell_NotifyIconW(NIM_SETFOCUS, &data);
    }
    if (command >= 1 && command <= definition_.menu.size() && definition_.on_menu_choice) {
        definition_.on_menu_choice(definition_.menu[command - 1].id);
    }
}

}  // namespace tz::win32
