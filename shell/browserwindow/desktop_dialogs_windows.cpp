#include <windows.h>
// After windows.h, which it needs.
#include <shobjidl.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "mirelo/platform/files.h"
#include "mirelo/platform/support_windows.h"
#include "shell/window_shell.h"

// The desktop's dialogs on Windows: the system's open-file dialog (IFileOpenDialog), shown on the
// thread of the call that asks for it, and the message box of a failure, both without an owner
// window (the window is another program's).
namespace mireloui::shell {

namespace {

using mirelo::platform::Utf16;
using mirelo::platform::Utf8;

// A test hook: when this variable names a file, the failure's message box is not shown and its text
// is written to that file instead, for a test under Wine, where nobody presses OK.
constexpr const wchar_t* kFailureBoxFile = L"MIRELOUI_FAILURE_BOX_FILE";

// Deleter for COM pointers: gives back the one reference held, since COM objects are released, not
// deleted.
struct ComRelease {
  void operator()(IUnknown* object) const { object->Release(); }
};
template <typename Interface>
using ComObject = std::unique_ptr<Interface, ComRelease>;

// COM for this thread, for as long as the object lives.
class ComApartment {
 public:
  ComApartment() : result_(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
  ~ComApartment() {
    // Each successful CoInitializeEx needs its own CoUninitialize, also when it returned S_FALSE
    // because the thread was set up already. A failed one must not be balanced.
    if (SUCCEEDED(result_)) ::CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

  HRESULT Result() const { return result_; }

 private:
  HRESULT result_;
};

mirelo::Error DialogError(HRESULT result) {
  return mirelo::Error::Format("the open-file dialog failed: {}",
                               mirelo::platform::SystemMessage(static_cast<DWORD>(result)));
}

BOOL CALLBACK CloseWindow(HWND window, LPARAM) {
  ::PostMessageW(window, WM_CLOSE, 0, 0);
  return TRUE;
}

class FileDialogs {
 public:
  // The chosen file's path; empty when the user cancelled.
  mirelo::Result<std::string> Open(const FileDialogOptions& options) {
    // An early refusal that spares the COM work. ShowUnlessClosing checks again, because CloseAll
    // may run in between.
    if (Closed()) return {{}, mirelo::Error::New("the window is closing; no file dialog can be shown")};
    const ComApartment apartment;
    if (FAILED(apartment.Result())) return {{}, DialogError(apartment.Result())};
    IFileOpenDialog* made = nullptr;
    const HRESULT created =
        ::CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&made));
    if (FAILED(created)) return {{}, DialogError(created)};
    // Declared after the apartment, so the dialog is released before COM is shut down for the
    // thread.
    const ComObject<IFileOpenDialog> dialog(made);
    if (const HRESULT set = Describe(*dialog, options); FAILED(set)) return {{}, DialogError(set)};
    const HRESULT shown = ShowUnlessClosing(*dialog);
    if (shown == HRESULT_FROM_WIN32(ERROR_CANCELLED)) return {"", {}};
    if (FAILED(shown)) return {{}, DialogError(shown)};
    return ChosenPath(*dialog);
  }

  // Cancels the dialogs on screen and refuses later ones.
  void CloseAll() {
    const std::lock_guard lock(mutex_);
    closed_ = true;
    for (const DWORD thread : showing_) ::EnumThreadWindows(thread, CloseWindow, 0);
  }

 private:
  bool Closed() {
    const std::lock_guard lock(mutex_);
    return closed_;
  }

  // The title and the filters, as the page's method gives them (Windows' own patterns: "*.*" is every file).
  static HRESULT Describe(IFileOpenDialog& dialog, const FileDialogOptions& options) {
    // All texts are stored before any pointer into them is taken, since a growing vector moves its
    // strings. Two filters give four texts, paired as 0 with 1 and 2 with 3. The texts must live
    // until SetFileTypes has returned.
    std::vector<std::wstring> texts;
    for (const FileFilter& filter : options.filters) {
      texts.push_back(Utf16(filter.displayName));
      texts.push_back(Utf16(filter.pattern));
    }
    std::vector<COMDLG_FILTERSPEC> filters;
    for (std::size_t i = 0; i < texts.size(); i += 2)
      filters.push_back({texts[i].c_str(), texts[i + 1].c_str()});
    FILEOPENDIALOGOPTIONS flags = 0;
    HRESULT result = dialog.GetOptions(&flags);
    if (SUCCEEDED(result)) {
      // Added to the dialog's default options. FOS_FORCEFILESYSTEM limits the choice to items with
      // a file system path, which ChosenPath asks for.
      result = dialog.SetOptions(flags | FOS_FILEMUSTEXIST | FOS_PATHMUSTEXIST | FOS_FORCEFILESYSTEM);
    }
    if (SUCCEEDED(result)) result = dialog.SetTitle(Utf16(options.title).c_str());
    if (SUCCEEDED(result) && !filters.empty()) {
      result = dialog.SetFileTypes(static_cast<UINT>(filters.size()), filters.data());
    }
    return result;
  }

  HRESULT ShowUnlessClosing(IFileOpenDialog& dialog) {
    const DWORD thread = ::GetCurrentThreadId();
    {
      // The check and the insert happen under one lock, so CloseAll either comes first and the
      // dialog is refused, or finds this thread in the set. The refusal looks like a user's
      // cancel, which Open turns into an empty path without error.
      const std::lock_guard lock(mutex_);
      if (closed_) return HRESULT_FROM_WIN32(ERROR_CANCELLED);
      showing_.insert(thread);
    }
    // Shown without the lock: Show blocks until the dialog ends, and CloseAll needs the mutex to
    // end it.
    const HRESULT shown = dialog.Show(nullptr);
    const std::lock_guard lock(mutex_);
    showing_.erase(thread);
    return shown;
  }

  static mirelo::Result<std::string> ChosenPath(IFileOpenDialog& dialog) {
    IShellItem* item = nullptr;
    if (const HRESULT got = dialog.GetResult(&item); FAILED(got)) return {{}, DialogError(got)};
    const ComObject<IShellItem> chosen(item);
    wchar_t* path = nullptr;
    if (const HRESULT named = chosen->GetDisplayName(SIGDN_FILESYSPATH, &path); FAILED(named)) {
      return {{}, DialogError(named)};
    }
    std::string text = Utf8(path);
    ::CoTaskMemFree(path);
    return {std::move(text), {}};
  }

  std::mutex mutex_;
  std::set<DWORD> showing_;
  bool closed_ = false;
};

// The failure in a message box of its own, waiting for OK. Should the box fail, standard error has the
// text already.
void ShowFailureBox(const std::string& text) {
  if (const wchar_t* record = _wgetenv(kFailureBoxFile); record != nullptr && *record != L'\0') {
    if (const mirelo::Error failure = mirelo::platform::ReplacePrivateFile(Utf8(record), text)) {
      std::fprintf(stderr, "mireloui: %s\n", failure.Text().c_str());
    }
    return;
  }
  ::MessageBoxW(nullptr, Utf16(text).c_str(), L"mireloui", MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

}  // namespace

int RunWithDesktopDialogs(const std::function<int(const DesktopDialogs&)>& run) {
  FileDialogs dialogs;
  DesktopDialogs desktop;
  desktop.openFile = [&dialogs](const FileDialogOptions& options) { return dialogs.Open(options); };
  desktop.closeAll = [&dialogs] { dialogs.CloseAll(); };
  desktop.showFailure = ShowFailureBox;
  return run(desktop);
}

}  // namespace mireloui::shell
