// GTK backend of platform/file_dialog.h, a library of its own (kiosk_file_dialog) that the
// program links, so the rest of the platform library needs only GLib.
#include <gtk/gtk.h>

#include "platform/file_dialog.h"
#include "platform/owned.h"

namespace kiosk::platform {

std::optional<std::string> open_image_dialog() {
  // A native chooser (portal where one runs), no title, parent or start folder of our own.
  Owned<GtkFileChooserNative, g_object_unref> dialog{
      gtk_file_chooser_native_new(nullptr, nullptr, GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr)};
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog.get());
  GtkFileFilter* filter = gtk_file_filter_new();  // floating: the chooser takes it
  gtk_file_filter_set_name(filter, "Image Files");
  gtk_file_filter_add_pattern(filter, "*.[pP][nN][gG]");  // the system filter ignores case
  gtk_file_filter_add_pattern(filter, "*.[jJ][pP][gG]");
  gtk_file_chooser_add_filter(chooser, filter);
  gtk_file_chooser_set_select_multiple(chooser, FALSE);

  if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(dialog.get())) != GTK_RESPONSE_ACCEPT) return std::nullopt;
  Owned<gchar, g_free> path{gtk_file_chooser_get_filename(chooser)};
  if (!path) return std::nullopt;
  return std::string(path.get());
}

}  // namespace kiosk::platform
