// The file-name field: its children, the path in and out, the pickers, the folder tree,
// the folder suggestions and the layout.

#include "ui/controls/filename/OVFilenameWnd.h"

#include <algorithm>
#include <cstring>

#include "core/OVBStr.h"
#include "system/files/OVFileList.h"
#include "system/modules/OVBridges.h"
#include "system/paths/OVPaths.h"
#include "ui/controls/buttons/OVButton.h"
#include "ui/controls/shell/OVShellFolderTree.h"
#include "ui/framework/layout/OVLayoutMetrics.h"
#include "ui/framework/layout/OVRect.h"

namespace {

// The path text with the folder rule of the field's folder modes: exactly one
// trailing backslash (an empty text and a bare "\\" pair stay as they are).
OVString FolderText(const OVString& text) {
  // The copy is needed because FixTrailingBackslash changes its string in place and the argument
  // is const. In the folder modes "C:\Music" leaves here as "C:\Music\", and
  // "C:\Music\Downloads\\\" as "C:\Music\Downloads\".
  OVString folder = text;
  folder.FixTrailingBackslash();
  return folder;
}

// The length is tested first, so that neither character is read from a shorter text. A bare pair
// of backslashes already counts as a network path.
bool IsNetworkPath(const OVString& text) { return text.GetLength() >= 2 && text[0] == L'\\' && text[1] == L'\\'; }

}  // namespace

// ---- The text parts ----

bool OVFilenameEdit::GetAutoCompleteList(OVStringArray& out) {
  if (field_ == nullptr) return false;
  // GetFolderSuggestions returns true even when it finds nothing, so the answer comes from the
  // count of entries in out.
  field_->GetFolderSuggestions(OVEditCore::GetText(false, 0), out);
  return out.GetCount() > 0;
}

OVString OVFilenameEdit::GetWordSeparators() { return OVString(L"\\"); }

OVFilenameCombo::OVFilenameCombo(OVFilenameWnd* field) : field_(field) {}

OVFilenameCombo::~OVFilenameCombo() {
  // The search reads the field and the text on its own thread: it ends first.
  DestroySuggestions();
}

bool OVFilenameCombo::GetAutoCompleteList(OVStringArray& out) {
  OVFilenameWnd* field = nullptr;
  OVString text;
  {
    // The lock covers just the copying of the two members. The folder listing below runs without
    // it, so a slow disk does not hold up the UI thread in RequestLayout.
    OVLock lock(&lock_);
    field = field_;
    text = text_;
  }
  if (field == nullptr) return false;
  field->GetFolderSuggestions(text, out);
  return out.GetCount() > 0;
}

OVString OVFilenameCombo::GetWordSeparators() { return OVString(L"\\"); }

void OVFilenameCombo::RequestLayout() {
  // The text is read from the control here, on the UI thread, before the lock is taken; the worker
  // then uses the copy and leaves the control alone.
  const OVString text = OVEditCore::GetText(false, 0);
  {
    OVLock lock(&lock_);
    text_ = text;
  }
  OVComboBox::RequestLayout();
}

void OVFilenameCombo::DetachField() {
  // This comes before the lock: a search still running may be waiting for lock_ in
  // GetAutoCompleteList, and ending it while holding the lock could block both threads. It also
  // means that no search still uses the field pointer it copied.
  DestroySuggestions();
  OVLock lock(&lock_);
  field_ = nullptr;
}

// ---- The field ----

OVFilenameWnd::OVFilenameWnd() = default;

OVFilenameWnd::~OVFilenameWnd() {
  // combo_ is a weak reference, so it gives null in the edit modes, before Initialize and once the
  // combo box is gone.
  if (auto* combo = static_cast<OVFilenameCombo*>(combo_.Get())) combo->DetachField();
}

const char* OVFilenameWnd::GetClassName() const { return "OVFilenameWnd"; }

bool OVFilenameWnd::IsKindOf(const char* className) const {
  return std::strcmp(className, "OVFilenameWnd") == 0 || OVControlWnd::IsKindOf(className);
}

bool OVFilenameWnd::Create(const OVWndRef& parent, const OVFilename& path, int mode, const OVString& filter) {
  // The members are set before the base creates the window, because Initialize reads path_ and
  // mode_ to choose and fill the children.
  path_ = path;
  mode_ = mode;
  filter_ = filter;
  return OVControlWnd::Create(parent);
}

void OVFilenameWnd::Initialize() {
  OVControlWnd::Initialize();
  const OVString text = path_.GetPath();
  if (HasCombo()) {
    auto* combo = new OVFilenameCombo(this);
    combo->Create(OVWndRef(this), false, AllocateControlId());
    AddChild(OVWndRef(combo), true);
    combo->SetSelectionFromText(text, nullptr, nullptr);
    combo->widthChars = kTextWidthChars;
    // Items handed to SetItems before creation have waited in items_ and reach the combo box here.
    if (items_.GetCount() > 0) combo->SetItems(items_, nullptr);
    combo_ = OVWndRef(combo);
  } else {
    auto* edit = new OVFilenameEdit(this);
    edit->Create(OVWndRef(this), AllocateControlId());
    AddChild(OVWndRef(edit), true);
    // The zero in second place keeps this first text silent; OnBrowse passes 1 there to have the
    // change announced.
    edit->OVEditCore::SetText(text, 0, 0);
    edit->widthChars = kTextWidthChars;
    edit_ = OVWndRef(edit);
  }

  if (mode_ == 6) {
    auto* tree = new OVShellFolderTree();
    tree->Create(OVWndRef(this), RECT{0, 0, 0, 0}, AllocateControlId());
    AddChild(OVWndRef(tree), true);
    tree_ = OVWndRef(tree);
    tree->Refresh();
    // The first selection is made before the command is bound, so filling the tree cannot write
    // back into the text part. The path keeps the form the caller gave it.
    SelectInTree(text);
    tree->BindCommand(this, OVReportCtrl::kSelectionChanged, &OVFilenameWnd::OnTreeSelection);
    return;
  }
  OVWndRefT<OVButton> button = CreateButton(GetLocalizedString(L"Browse"));
  // Modes 5 and -1 get the button and its binding too; OnBrowse does nothing for them.
  if (button.Get() != nullptr) button->BindCommand(this, OVButtonBase::kEventClicked, &OVFilenameWnd::OnBrowse);
  browseButton_ = button;
}

OVControlWnd* OVFilenameWnd::GetTextPart() const {
  OVWnd* part = combo_.IsSet() ? combo_.Get() : edit_.Get();
  // A part whose window is gone counts as missing, which makes GetPath fall back to path_ and lets
  // SetPath store without showing.
  return part != nullptr && part->IsWindow() ? static_cast<OVControlWnd*>(part) : nullptr;
}

OVFilename OVFilenameWnd::GetPath() {
  if (OVControlWnd* part = GetTextPart()) {
    // A live text part wins over path_. After SetPath stored "F:\Stored" without updating a text
    // of "E:\Other", a mode 3 field returns "E:\Other\" and stores that.
    const OVString text = part->GetText();
    path_ = OVFilename(IsFolderMode() ? FolderText(text) : text);
  }
  return path_;
}

void OVFilenameWnd::SetPath(const OVFilename& path, bool updateText, bool updateTree) {
  path_ = path;
  if (updateText) {
    if (OVControlWnd* part = GetTextPart()) part->SetText(path_.GetPath().GetText());
  }
  if (updateTree) SelectInTree(path_.GetPath());
}

void OVFilenameWnd::SelectInTree(const OVString& text) {
  auto* tree = static_cast<OVShellFolderTree*>(tree_.Get());
  if (tree == nullptr || !tree->IsWindow() || IsNetworkPath(text)) return;
  // Selecting in the tree can raise the event that OnTreeSelection handles. Without the flag,
  // setting a folder that does not exist yet would put the nearest existing folder into the text.
  selectingInTree_ = true;
  tree->SetPath(OVFilename(text));
  selectingInTree_ = false;
}

void OVFilenameWnd::SetItems(const OVStringArray& items) {
  items_.RemoveAll();
  for (int i = 0; i < items.GetCount(); ++i) items_.Add(items[i]);
  auto* combo = static_cast<OVComboBox*>(combo_.Get());
  if (combo != nullptr && combo->IsWindow()) combo->SetItems(items_, nullptr);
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
  // The part after the last backslash is dropped and not used as a filter. For "C:\Music\Al" the
  // backslash is at index 8, so Left(9) lists "C:\Music\" with all its sub-folders; matching "Al"
  // is left to the completion.
  OVFileList list(text.Left(lastBackslash + 1), OVString(), false);
  list.SetIncludeFolders(true);
  list.SetIncludeFiles(false);
  OVStringArray folders;
  list.CopyTo(folders);
  for (int i = 0; i < folders.GetCount(); ++i) {
    const OVString& folder = folders[i];
    // An entry such as "C:\Music\Alpha" is cut to "Alpha" and becomes "Alpha\", which fits behind
    // the typed folder and is ready for the next level.
    out.Add(folder.MidToEnd(folder.ReverseFind(L'\\') + 1) + L"\\");
  }
  return true;
}

void OVFilenameWnd::OnBrowse() {
  // Going through GetPath matters for the folder pickers: "C:\Music" becomes "C:\Music\" first, so
  // that GetFolder below gives the folder itself and not its parent.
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
    case 2:
      dialogs->SelectFileInFolder(chosen.Receive(), owner, current.GetFolder().GetText(),
                                  GetLocalizedString(L"Select Filename").GetText(), 0, filter_.GetText());
      break;
    case 3:
    case 4:
      dialogs->BrowseForFolder(chosen.Receive(), owner, GetLocalizedString(L"Select Path").GetText(),
                               current.GetFolder().GetText(), 1);
      break;
    default:
      return;
  }
  const OVString result(chosen);
  // An empty result means that the picker was cancelled; leaving before path_ is set keeps both
  // path and text.
  if (result.IsEmpty()) return;
  path_ = OVFilename(result);
  // Through the text model with notification, so that the owner hears of the change.
  if (auto* part = static_cast<OVEditCtrl*>(GetTextPart())) part->OVEditCore::SetText(path_.GetPath(), 1, 0);
}

void OVFilenameWnd::OnTreeSelection() {
  auto* tree = static_cast<OVShellFolderTree*>(tree_.Get());
  if (selectingInTree_ || tree == nullptr) return;
  const OVString path = tree->GetPath().GetPath();
  OVControlWnd* part = GetTextPart();
  if (!path.IsEmpty() && part != nullptr) part->SetText(path.GetText());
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
  if (mode_ == 6) {
    // The gap and the tree add 8 + 400 = 408 pixels at a gap of 8.
    size.cy += GapSize(1) + kTreeHeight;
  } else if (mode_ != 5) {
    if (OVWnd* button = browseButton_.Get()) {
      size.cx += GapSize(1) + button->GetPreferredSize(OVSizeQuery{-1, -1, OVSizeQuery::kWantWidth}).cx;
    }
  }
  return size;
}

void OVFilenameWnd::OnLayout(OVRect* layout) {
  OVControlWnd::OnLayout(layout);
  const OVWndRef text = combo_.IsSet() ? combo_ : edit_;
  if (mode_ == 6) {
    // The order counts: the text takes its strip and the gap off layout, and the tree fills what
    // is left.
    PlaceChildTop(text, layout, GapSize(1), 0);
    PlaceChildFill(tree_, layout);
    return;
  }
  // The button is placed before the text for the same reason. With a width of 600, a gap of 8 and
  // a button 80 wide, the button spans 520 to 600 and the text ends at 512.
  if (mode_ != 5) PlaceChildRight(browseButton_, layout, GapSize(1), 0);
  PlaceChildFill(text, layout);
}
