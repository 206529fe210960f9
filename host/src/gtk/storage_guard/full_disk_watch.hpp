#pragma once
// What a full disk must not cost while the program runs. Every few seconds the host looks at
// the free space beside the page's storage. While the disk is full, and once after, it
// compares the page's local storage with the database on disk: what the disk did not take
// is stored again through the page once there is room, and meanwhile noted for the next
// start (the note goes as soon as the disk holds what the page does). Once there is room and
// nothing is left unsaved, the host takes its reserve back.
#include <gio/gio.h>

#include "gtk/storage_guard/unsaved_items.hpp"
#include "gtk/storage_guard/disk_reserve.hpp"
#include "gtk/gobject_ptr.hpp"
#include "gtk/storage_guard/storage_backup.hpp"
#include "gtk/storage_guard/lost_change_note.hpp"

typedef struct _WebKitWebView WebKitWebView;

namespace tz::gtk {

class FullDiskWatch {
public:
    FullDiskWatch(WebKitWebView* view, StorageFiles files, DiskReserve reserve,
                  LostChangeNote note);
    ~FullDiskWatch();
    FullDiskWatch(const FullDiskWatch&) = delete;
    FullDiskWatch& operator=(const FullDiskWatch&) = delete;

private:
    static gboolean on_poll(gpointer self);
    static void on_page_items(GObject* view, GAsyncResult* result, gpointer self);
    void poll();
    void compare(const StorageItems& page);

    WebKitWebView* view_;
    StorageFiles files_;
    DiskReserve reserve_;
    LostChangeNote note_;
    UnsavedItems unsaved_;
    GObjectPtr<GCancellable> cancellable_;
    SourceId timer_;
    bool was_full_ = false;
    bool comparing_ = false;
};

}  // namespace tz::gtk
