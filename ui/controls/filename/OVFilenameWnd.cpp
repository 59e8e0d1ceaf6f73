// The file-name field: its children, the path in and out, the pickers, the folder
// suggestions and the layout.

#include "ui/controls/filename/OVFilenameWnd.h"

#include <algorithm>
#include <cstring>

#include "core/OVBStr.h"
#include "system/files/OVFileList.h"
#include "system/modules/OVBridges.h"
#include "system/paths/OVPaths.h"
#include "ui/controls/buttons/OVButton.h"
#include "ui/framework/layout/OVLayoutMetrics.h"
#include "ui/framework/layout/OVRect.h"

namespace {

// The path text with the folder rule of the field's folder modes: exactly one
// trailing backslash (an empty text and a bare "\\" pair stay as they are).
OVString FolderText(const OVString& text) {
  OVString folder = text;
  folder.FixTrailingBackslash();
  return folder;
}

}  // namespace

// ---- The text part ----

bool OVFilenameEdit::GetAutoCompleteList(OVStringArray& out) {
  if (field_ == nullptr) return false;
  field_->GetFolderSuggestions(OVEditCore::GetText(false, 0), out);
  return out.GetCount() > 0;
}

OVString OVFilenameEdit::GetWordSeparators() { return OVString(L"\\"); }

// ---- The field ----

OVFilenameWnd::OVFilenameWnd() = default;

OVFilenameWnd::~OVFilenameWnd() = default;

const char* OVFilenameWnd::GetClassName() const { return "OVFilenameWnd"; }

bool OVFilenameWnd::IsKindOf(const char* className) const {
  return std::strcmp(className, "OVFilenameWnd") == 0 || OVControlWnd::IsKindOf(className);
}

bool OVFilenameWnd::Create(const OVWndRef& parent, const OVFilename& path, int mode, const OVString& filter) {
  path_ = path;
  mode_ = mode;
  filter_ = filter;
  return OVControlWnd::Create(parent);
}

void OVFilenameWnd::Initialize() {
  OVControlWnd::Initialize();
  auto* edit = new OVFilenameEdit(this);
  edit->Create(OVWndRef(this), AllocateControlId());
  AddChild(OVWndRef(edit), true);
  edit->OVEditCore::SetText(path_.GetPath(), 0, 0);
  edit->widthChars = kTextWidthChars;
  edit_ = OVWndRef(edit);

  OVWndRefT<OVButton> button = CreateButton(GetLocalizedString(L"Browse"));
  if (button.Get() != nullptr) button->BindCommand(this, OVButtonBase::kEventClicked, &OVFilenameWnd::OnBrowse);
  browseButton_ = button;
}

OVControlWnd* OVFilenameWnd::GetTextPart() const {
  OVWnd* part = edit_.Get();
  return part != nullptr && part->IsWindow() ? static_cast<OVControlWnd*>(part) : nullptr;
}

OVFilename OVFilenameWnd::GetPath() {
  if (OVControlWnd* part = GetTextPart()) {
    const OVString text = part->GetText();
    path_ = OVFilename(IsFolderMode() ? FolderText(text) : text);
  }
  return path_;
}

void OVFilenameWnd::SetPath(const OVFilename& path, bool updateText, bool) {
  path_ = path;
  if (!updateText) return;
  if (OVControlWnd* part = GetTextPart()) part->SetText(path_.GetPath().GetText());
}

OVString OVFilenameWnd::GetText() { return GetPath().GetPath(); }

void OVFilenameWnd::SetText(const wchar_t* text) { SetPath(OVFilename(text), true, true); }

bool OVFilenameWnd::GetFolderSuggestions(const OVString& text, OVStringArray& out) const {
  if (!IsFolderMode()) return true;
  const int lastBackslash = text.ReverseFind(L'\\');
  // Drive paths only: a share's folders may be slow to list, a relative path has no
  // folder to list.
  if (lastBackslash < 1 || text.GetLength() < 2 || text[1] != L':') return true;
  if (!IsPlainFilePath(text.GetText(), false, false, false, false)) return true;
  OVFileList list(text.Left(lastBackslash + 1), OVString(), false);
  list.SetIncludeFolders(true);
  list.SetIncludeFiles(false);
  OVStringArray folders;
  list.CopyTo(folders);
  for (int i = 0; i < folders.GetCount(); ++i) {
    const OVString& folder = folders[i];
    out.Add(folder.MidToEnd(folder.ReverseFind(L'\\') + 1) + L"\\");
  }
  return true;
}

void OVFilenameWnd::OnBrowse() {
  const OVFilename current = GetPath();
  OVDialogService* dialogs = GetDialogService(true);
  if (dialogs == nullptr) return;
  OVWndRef host = GetHost(true);
  const HWND owner = host.IsSet() ? host.GetHwnd() : nullptr;
  OVBStr chosen;
  switch (mode_) {
    case 0:
      dialogs->SelectFile(chosen.Receive(), owner, current.GetPath().GetText(),
                          GetLocalizedString(L"Select Filename").GetText(), filter_.GetText());
      break;
    case 1:
      dialogs->SelectFileInFolder(chosen.Receive(), owner, current.GetFolder().GetText(),
                                  GetLocalizedString(L"Select Filename").GetText(), 0, filter_.GetText());
      break;
    case 3:
      dialogs->BrowseForFolder(chosen.Receive(), owner, GetLocalizedString(L"Select Path").GetText(),
                               current.GetFolder().GetText(), 1);
      break;
    default:
      return;
  }
  const OVString result(chosen);
  if (result.IsEmpty()) return;
  path_ = OVFilename(result);
  // Through the text model with notification, so that the owner hears of the change.
  if (auto* edit = static_cast<OVEditCtrl*>(GetTextPart())) edit->OVEditCore::SetText(path_.GetPath(), 1, 0);
}

bool OVFilenameWnd::Enable(bool enable) {
  if (OVWnd* button = browseButton_.Get()) button->Enable(enable);
  if (OVControlWnd* part = GetTextPart()) part->Enable(enable);
  return OVControlWnd::Enable(enable);
}

SIZE OVFilenameWnd::GetPreferredSize(const OVSizeQuery&) {
  SIZE size{0, 0};
  if (OVControlWnd* part = GetTextPart()) size = part->GetPreferredSize(OVSizeQuery{});
  size.cy = std::max<LONG>(size.cy, GetWindowFrameSkinMetric());
  if (mode_ != 5) {
    if (OVWnd* button = browseButton_.Get()) {
      size.cx += GapSize(1) + button->GetPreferredSize(OVSizeQuery{-1, -1, OVSizeQuery::kWantWidth}).cx;
    }
  }
  return size;
}

void OVFilenameWnd::OnLayout(OVRect* layout) {
  OVControlWnd::OnLayout(layout);
  if (mode_ != 5) PlaceChildRight(browseButton_, layout, GapSize(1), 0);
  PlaceChildFill(edit_, layout);
}
