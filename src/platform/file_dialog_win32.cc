// Windows backend of platform/file_dialog.h: the common file-open dialog, owned by the
// program's window (the active one of this thread) so it cannot fall behind it.
#include <shobjidl.h>
#include <windows.h>

#include "platform/file_dialog.h"
#include "platform/text_win32.h"

namespace kiosk::platform {
namespace {

template <typename T>
struct Released {
  T* p = nullptr;
  ~Released() {
    if (p) p->Release();
  }
};

}  // namespace

std::optional<std::string> open_image_dialog() {
  Released<IFileOpenDialog> dialog;
  if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                              reinterpret_cast<void**>(&dialog.p))))
    return std::nullopt;
  FILEOPENDIALOGOPTIONS options = 0;
  dialog.p->GetOptions(&options);
  dialog.p->SetOptions(options | FOS_FILEMUSTEXIST | FOS_FORCEFILESYSTEM);
  const COMDLG_FILTERSPEC filter[] = {{L"Image Files", L"*.png;*.jpg"}};
  dialog.p->SetFileTypes(1, filter);
  // The page's window is the active one while its command runs; the dialog is modal to it.
  if (FAILED(dialog.p->Show(GetActiveWindow()))) return std::nullopt;  // cancelled, or failed to show
  Released<IShellItem> item;
  if (FAILED(dialog.p->GetResult(&item.p))) return std::nullopt;
  PWSTR path = nullptr;
  if (FAILED(item.p->GetDisplayName(SIGDN_FILESYSPATH, &path)) || !path) return std::nullopt;
  std::string chosen = narrow(path);
  CoTaskMemFree(path);
  return chosen;
}

}  // namespace kiosk::platform
