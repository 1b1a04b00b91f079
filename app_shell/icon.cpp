// The app's icon for every window that sets none of its own (the app's windows, the
// update window, dialogs): the PNGs drawn at build time, each size read once at start,
// so the window manager and the task bar pick the size they show.
#include <string_view>
#include <vector>

#include "core/log.hpp"
#include "shell.hpp"

namespace zenip::app_shell {

extern const std::vector<std::string_view> app_icon_pngs;

namespace {

GdkPixbuf* read_png(std::string_view bytes, GError** error) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", error);
  if (loader == nullptr) return nullptr;
  GdkPixbuf* pixbuf = nullptr;
  const bool read = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), error);
  if (gdk_pixbuf_loader_close(loader, read ? error : nullptr) && read) {
    pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
    if (pixbuf != nullptr) g_object_ref(pixbuf);
  }
  g_object_unref(loader);
  return pixbuf;
}

}  // namespace

void set_default_window_icon() {
  GList* icons = nullptr;
  for (std::string_view png : app_icon_pngs) {
    GError* error = nullptr;
    GdkPixbuf* pixbuf = read_png(png, &error);
    if (pixbuf == nullptr) {
      log::warn("zenip::app", "the app's icon of {} bytes cannot be read: {}", png.size(),
                error != nullptr ? error->message : "no picture");
      if (error != nullptr) g_error_free(error);
      continue;
    }
    icons = g_list_append(icons, pixbuf);
  }
  if (icons == nullptr) return;  // the windows keep the system's generic icon
  gtk_window_set_default_icon_list(icons);
  g_list_free_full(icons, g_object_unref);
}

}  // namespace zenip::app_shell
