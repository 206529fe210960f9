#pragma once
// A copy of a GDK event (gtk_get_current_event, gdk_event_new), freed when its holder goes.
#include <gdk/gdk.h>

#include "core/unique_handle.hpp"

namespace tz::gtk {

using GdkEventPtr = UniqueHandle<GdkEvent*, gdk_event_free>;

}  // namespace tz::gtk
