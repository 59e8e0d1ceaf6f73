// The dialog service's pickers for a person: the shell's folder browser and the common
// open-file dialog. Tests never reach these: under automation the service answers from
// its queue (OVToolsDialogs.cpp).

#include <windows.h>

#include <commdlg.h>
#include <shlobj.h>

#include <algorithm>
#include <string>
#include <vector>

#include "modules/tools/OVToolsModule.h"

namespace {

// The browser opens on the initial folder: a relative or missing one leaves the
// browser where it starts.
int CALLBACK OnBrowseEvent(HWND window, UINT message, LPARAM, LPARAM data) {
  if (message == BFFM_INITIALIZED && data != 0) {
    const auto* folder = reinterpret_cast<const wchar_t*>(data);
    if (folder[0] != L'\0') SendMessageW(window, BFFM_SETSELECTIONW, TRUE, data);
  }
  return 0;
}

// The filter in the form the common dialog reads: every '|' becomes a NUL and the list
// ends in two NULs; an empty filter (or one without a pattern) offers every file.
std::vector<wchar_t> CommonDialogFilter(const wchar_t* filter) {
  std::wstring text = filter != nullptr ? filter : L"";
  if (text.find(L'|') == std::wstring::npos) text = L"All Files (*.*)|*.*|";
  if (text.back() != L'|') text += L'|';
  std::vector<wchar_t> result(text.begin(), text.end());
  for (wchar_t& c : result) {
    if (c == L'|') c = L'\0';
  }
  result.push_back(L'\0');
  return result;
}

}  // namespace

std::wstring DialogService::PickFolder(HWND owner, const wchar_t* title, const wchar_t* initialFolder, int flags) {
  std::wstring initial = initialFolder != nullptr ? initialFolder : L"";
  // The browser selects "C:\Music" but not "C:\Music\"; a drive root keeps its backslash.
  while (initial.size() > 3 && initial.back() == L'\\') initial.pop_back();
  wchar_t display[MAX_PATH] = L"";
  BROWSEINFOW info{};
  info.hwndOwner = owner;
  info.pszDisplayName = display;
  info.lpszTitle = title;
  info.ulFlags = BIF_RETURNONLYFSDIRS | ((flags & 1) != 0 ? BIF_NEWDIALOGSTYLE : BIF_NONEWFOLDERBUTTON);
  info.lpfn = OnBrowseEvent;
  info.lParam = reinterpret_cast<LPARAM>(initial.c_str());
  PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
  if (chosen == nullptr) return std::wstring();
  std::wstring path(MAX_PATH, L'\0');
  const bool found = SHGetPathFromIDListW(chosen, path.data()) != FALSE;
  CoTaskMemFree(chosen);
  if (!found) return std::wstring();
  path.resize(wcslen(path.c_str()));
  return path;
}

std::wstring DialogService::PickFile(HWND owner, const wchar_t* title, const std::wstring& folder,
                                     const std::wstring& name, const wchar_t* filter) {
  // Room for a long path; the name the person starts from goes in first.
  std::vector<wchar_t> file(32768, L'\0');
  name.copy(file.data(), std::min(name.size(), file.size() - 1));
  const std::vector<wchar_t> filterList = CommonDialogFilter(filter);
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = filterList.data();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  dialog.lpstrTitle = title;
  dialog.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  if (!GetOpenFileNameW(&dialog)) return std::wstring();
  return std::wstring(file.data());
}
