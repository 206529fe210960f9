#pragma once
// What a full disk must not cost while the program runs. Every few seconds the host looks at
// the free space beside the page's storage. While the disk is full, and once after, it
// compares the page's local storage with the database on disk: what the disk did not take
// is stored again through the page once there is room, and meanwhile noted in a marker file,
// which the next start reports and which goes as soon as the disk holds what the page does.
// Once there is room and nothing is left unsaved, the host takes its reserve back.
#include <filesystem>

#include <gio/gio.h>

#include "core/unsaved_items.hpp"
#include "gtk/disk_reserve.hpp"
#include "gtk/storage_backup.hpp"

typedef struct _WebKitWebView WebKitWebView;

namespace tz::gtk {

class FullDiskWatch {
public:
    FullDiskWatch(WebKitWebView* view, StorageFiles files, DiskReserve reserve,
                  std::filesystem::path marker);
    ~FullDiskWatch();
    FullDiskWatch(const FullDiskWatch&) = delete;
    FullDiskWatch& operator=(const FullDiskWatch&) = delete;

    // At start: one line on stderr when the last run noted a change it could not keep.
    static void report_unkept_change(const std::filesystem::path& marker);

private:
    static gboolean on_poll(gpointer self);
    static void on_page_items(GObject* view, GAsyncResult* result, gpointer self);
    void poll();
    void compare(const StorageItems& page);

    WebKitWebView* view_;
    StorageFiles files_;
    DiskReserve reserve_;
    std::filesystem::path marker_;
    UnsavedItems unsaved_;
    GCancellable* cancellable_;
    guint timer_ = 0;
    bool was_full_ = false;
    bool comparing_ = false;
};

}  // namespace tz::gtk
