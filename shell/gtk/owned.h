#pragma once

#include <glib-object.h>

#include <memory>

namespace mireloui::shell::gtk {

// Owning holders for the C handles of GLib, GObject and WebKit: the holder releases its handle with
// the function the library names for it, once, when it goes out of scope.
template <auto Release>
struct ReleaseWith {
  template <typename Handle>
  void operator()(Handle* handle) const {
    Release(handle);
  }
};

template <typename Handle, auto Release>
using Owned = std::unique_ptr<Handle, ReleaseWith<Release>>;

// One reference to any GObject (views, contexts, streams, JSCValues, dialogs).
template <typename Object>
using OwnedObject = Owned<Object, g_object_unref>;

// A text GLib hands over for the caller to free.
using OwnedText = Owned<char, g_free>;

}  // namespace mireloui::shell::gtk
