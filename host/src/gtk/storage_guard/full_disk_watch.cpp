#include "gtk/storage_guard/full_disk_watch.hpp"

#include <string>
#include <utility>

#include <webkit2/webkit2.h>

namespace tz::gtk {
namespace {

// Often enough to catch a full disk while the user changes a setting, rarely enough to cost
// nothing: a look at the free space, nothing more while the disk has room.
constexpr guint poll_seconds = 5;

// The host's own script world: the page's scripts cannot change what the host's see.
constexpr const char* host_world = "tzolvan-clock-host";

}  // namespace

FullDiskWatch::FullDiskWatch(WebKitWebView* view, StorageFiles files, DiskReserve reserve,
                             LostChangeNote note)
    : view_(view), files_(std::move(files)), reserve_(std::move(reserve)), note_(std::move(note)),
      cancellable_(g_cancellable_new()), timer_(g_timeout_add_seconds(poll_seconds, on_poll, this)) {}

FullDiskWatch::~FullDiskWatch() {
    g_cancellable_cancel(cancellable_.get());
}

gboolean FullDiskWatch::on_poll(gpointer self) {
    static_cast<FullDiskWatch*>(self)->poll();
    return G_SOURCE_CONTINUE;
}

void FullDiskWatch::poll() {
    const bool full = reserve_.disk_full();
    const bool look = full || was_full_ || unsaved_.any();
    was_full_ = full;
    if (!look) {
        reserve_.take_if_room();
        return;
    }
    if (comparing_) return;
    comparing_ = true;
    const auto script = storage_items_script();
    webkit_web_view_evaluate_javascript(view_, script.data(), static_cast<gssize>(script.size()),
                                        host_world, nullptr, cancellable_.get(), on_page_items, this);
}

void FullDiskWatch::on_page_items(GObject* view, GAsyncResult* result, gpointer self) {
    GErrorPtr error;
    const GObjectPtr<JSCValue> value(
        webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, error.out()));
    if (g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;  // the watch is gone
    auto* watch = static_cast<FullDiskWatch*>(self);
    watch->comparing_ = false;
    std::optional<StorageItems> page;
    if (value && jsc_value_is_string(value.get())) {
        page = parse_storage_items(GCharPtr(jsc_value_to_string(value.get())).get());
    }
    // No page (its process died, it is loading): the next look compares.
    if (page) watch->compare(*page);
}

void FullDiskWatch::compare(const StorageItems& page) {
    const auto disk = read_storage_items(files_.database, Sharing::web_view);
    if (!disk) return;  // cannot be read now: no verdict
    const auto not_taken = unsaved_.compare(page, *disk);
    if (!unsaved_.any()) {
        note_.clear();
        return;
    }
    if (not_taken.empty()) return;  // may still be on its way
    note_.note(*disk);
    if (reserve_.disk_full()) return;
    const std::string script = store_again_script(not_taken);
    webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()),
                                        host_world, nullptr, cancellable_.get(), nullptr, nullptr);
}

}  // namespace tz::gtk
