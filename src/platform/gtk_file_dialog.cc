#include <gtk/gtk.h>

#include "platform/file_dialog.h"

namespace kiosk::platform {

std::optional<std::string> open_image_dialog() {
  // A native chooser (portal where one runs), no title, parent or start folder of our own.
  GtkFileChooserNative* dialog =
      gtk_file_chooser_native_new(nullptr, nullptr, GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr);
  GtkFileFilter* filter = gtk_file_filter_new();
  gtk_file_filter_set_name(filter, "Image Files");
  gtk_file_filter_add_pattern(filter, "*.[pP][nN][gG]");  // the system filter ignores case
  gtk_file_filter_add_pattern(filter, "*.[jJ][pP][gG]");
  gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(dialog), filter);
  gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(dialog), FALSE);

  std::optional<std::string> chosen;
  if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
    if (gchar* path = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
      chosen = path;
      g_free(path);
    }
  }
  g_object_unref(dialog);
  return chosen;
}

}  // namespace kiosk::platform
