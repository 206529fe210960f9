#pragma once
// GLib's references and allocations, given back when their holder goes.
#include <glib-object.h>

#include "core/unique_handle.hpp"

namespace tz::gtk {

// Owns one reference to a GObject (a full one: sink floating references first).
template <class T>
using GObjectPtr = UniqueHandle<T*, g_object_unref>;
using GVariantPtr = UniqueHandle<GVariant*, g_variant_unref>;
using GBytesPtr = UniqueHandle<GBytes*, g_bytes_unref>;
using GErrorPtr = UniqueHandle<GError*, g_error_free>;
using GCharPtr = UniqueHandle<gchar*, g_free>;
using KeyFilePtr = UniqueHandle<GKeyFile*, g_key_file_free>;
// A source of the main loop (a timeout, a watched descriptor), removed when its holder goes.
// One that ends itself (G_SOURCE_REMOVE) is let go of by its callback first.
using SourceId = UniqueHandle<guint, g_source_remove>;

}  // namespace tz::gtk
