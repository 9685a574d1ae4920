// Owners of C library objects (GObject references, cairo and pango objects, GLib memory):
// one release when the owner goes, move-only so a copy can never release twice.
//   platform::Owned<PangoLayout, g_object_unref> layout{pango_layout_new(context)};
#pragma once
#include <memory>

namespace kiosk::platform {

template <auto Release>
struct ReleaseWith {
  template <typename T>
  void operator()(T* object) const {
    Release(object);
  }
};

template <typename T, auto Release>
using Owned = std::unique_ptr<T, ReleaseWith<Release>>;

}  // namespace kiosk::platform
