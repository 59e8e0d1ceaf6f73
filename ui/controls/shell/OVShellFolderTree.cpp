// OVShellFolderTree: the shell namespace's folders as a lazily listed tree, and the
// conversions between its selection and file-system paths.

#include "ui/controls/shell/OVShellFolderTree.h"

#include <shlobj.h>

#include <memory>
#include <vector>

#include "core/OVSortWorker.h"
#include "ui/framework/shell/OVShellDesktop.h"
#include "ui/lists/model/OVListUpdateBlock.h"
#include "ui/lists/view/OVListView.h"

namespace {

// One subfolder while a folder is listed: its list relative to the folder (what the
// folder's CompareIDs takes) and its absolute list.
struct ListedChild {
  OVItemIdList relative;
  OVItemIdList absolute;
};

// Made for one listing: the desktop's folder, the folder being listed and its
// IShellFolder; sorts that folder's children the way the shell does.
class OVShellFolderLister {
 public:
  OVShellFolderLister() {
    if (FAILED(::SHGetDesktopFolder(&desktop_))) desktop_ = nullptr;
  }
  ~OVShellFolderLister() {
    if (folder_ != nullptr) folder_->Release();
    if (desktop_ != nullptr) desktop_->Release();
  }
  OVShellFolderLister(const OVShellFolderLister&) = delete;
  OVShellFolderLister& operator=(const OVShellFolderLister&) = delete;

  // The folder of folderList; the Desktop (an empty list, which cannot be bound) is the
  // desktop folder itself. False when neither is at hand.
  bool Bind(const OVItemIdList& folderList) {
    if (desktop_ == nullptr || folderList.IsEmpty()) return false;
    folderList_ = folderList;
    if (folderList.GetItemCount() > 0 &&
        SUCCEEDED(desktop_->BindToObject(folderList.Get(), nullptr, IID_IShellFolder,
                                         reinterpret_cast<void**>(&folder_)))) {
      return folder_ != nullptr;
    }
    folder_ = desktop_;
    folder_->AddRef();
    return true;
  }

  // The folder's subfolders (hidden ones only with the include-hidden flag), unsorted.
  void Enumerate(HWND owner, std::vector<std::unique_ptr<ListedChild>>& children) {
    IEnumIDList* enumerator = nullptr;
    const SHCONTF flags = SHCONTF_FOLDERS | (includeHidden_ ? SHCONTF_INCLUDEHIDDEN : 0);
    if (folder_ == nullptr || folder_->EnumObjects(owner, flags, &enumerator) != S_OK || enumerator == nullptr) {
      return;
    }
    LPITEMIDLIST child = nullptr;
    ULONG fetched = 0;
    while (enumerator->Next(1, &child, &fetched) == S_OK && fetched == 1) {
      auto listed = std::make_unique<ListedChild>();
      listed->relative.Attach(child);
      CombineItemIdLists(folderList_, listed->relative, listed->absolute);
      children.push_back(std::move(listed));
      child = nullptr;
    }
    enumerator->Release();
  }

  // The folder's CompareIDs on the two children: its 16-bit code, 0 when it fails.
  int Compare(ListedChild* const& a, ListedChild* const& b) {
    HRESULT result = folder_->CompareIDs(0, a->relative.Get(), b->relative.Get());
    if (FAILED(result)) return 0;
    return static_cast<short>(HRESULT_CODE(result));
  }

 private:
  IShellFolder* desktop_ = nullptr;
  OVItemIdList folderList_;
  IShellFolder* folder_ = nullptr;
  // Hidden folders are never shown in this system.
  bool includeHidden_ = false;
};

// The list of a special folder; empty when the shell has none.
OVItemIdList SpecialFolderList(HWND owner, int folder) {
  OVItemIdList list;
  LPITEMIDLIST found = nullptr;
  if (SUCCEEDED(::SHGetSpecialFolderLocation(owner, folder, &found)) && found != nullptr) list.Attach(found);
  return list;
}

// The shell's display name of a list.
OVString DisplayNameOf(const OVItemIdList& list) {
  SHFILEINFOW info{};
  if (list.IsEmpty() ||
      ::SHGetFileInfoW(reinterpret_cast<LPCWSTR>(list.Get()), 0, &info, sizeof(info),
                       SHGFI_PIDL | SHGFI_DISPLAYNAME | SHGFI_ATTRIBUTES) == 0) {
    return OVString();
  }
  return OVString(info.szDisplayName);
}

// Whether the shell calls what list names a folder (a file is not one).
bool IsFolderList(const OVItemIdList& list) {
  SHFILEINFOW info{};
  info.dwAttributes = SFGAO_FOLDER;
  return !list.IsEmpty() &&
         ::SHGetFileInfoW(reinterpret_cast<LPCWSTR>(list.Get()), 0, &info, sizeof(info),
                          SHGFI_PIDL | SHGFI_ATTRIBUTES | SHGFI_ATTR_SPECIFIED) != 0 &&
         (info.dwAttributes & SFGAO_FOLDER) != 0;
}

// The shell folder item of a row of this tree; every row is made by its CreateItem.
OVShellFolderItem* AsFolderItem(OVListItem* item) { return static_cast<OVShellFolderItem*>(item); }

}  // namespace

// ---- Items ----

OVShellFolderItem::~OVShellFolderItem() {
  if (info_ != nullptr && info_->hIcon != nullptr) ::DestroyIcon(info_->hIcon);
  delete info_;
}

const SHFILEINFOW& OVShellFolderItem::GetFileInfo(bool reload, bool withoutIcon) {
  if (reload || info_ == nullptr) {
    auto* fresh = new SHFILEINFOW{};
    UINT flags = SHGFI_PIDL | SHGFI_SYSICONINDEX | SHGFI_DISPLAYNAME;
    if (!withoutIcon) flags |= SHGFI_ICON | SHGFI_SMALLICON;
    const bool deep = idList_.GetItemCount() > 2;
    if (deep) flags |= SHGFI_ATTRIBUTES;
    if (!idList_.IsEmpty()) {
      ::SHGetFileInfoW(reinterpret_cast<LPCWSTR>(idList_.Get()), 0, fresh, sizeof(*fresh), flags);
    }
    if (!deep) fresh->dwAttributes = SFGAO_HASSUBFOLDER;
    if (fresh->dwAttributes == 0xFFFFFFFFu) fresh->dwAttributes = 0;
    if (info_ != nullptr && info_->hIcon != nullptr) ::DestroyIcon(info_->hIcon);
    delete info_;
    info_ = fresh;
  }
  return *info_;
}

int OVShellFolderItem::GetImageKey(OVString& key) {
  key.Format(L"My Computer Icon: %d", GetFileInfo(false, true).iIcon);
  OVImageListService* images = ovlists::GetSharedImageList();
  if (images == nullptr) return -1;
  int index = images->IndexOf(key.GetText());
  if (index < 0) {
    const SHFILEINFOW& withIcon = GetFileInfo(true, false);
    if (withIcon.hIcon != nullptr) index = images->AddIcon(key.GetText(), withIcon.hIcon);
  }
  return index;
}

// ---- The tree ----

OVShellFolderTree::OVShellFolderTree(OVSkinService* skin) : OVReportCtrl(skin) {
  SetTreeLook(true);
  SetBorder(true);
  SetKeepButtonSpace(true);
  SetSingleSelect(true);
}

OVShellFolderTree::~OVShellFolderTree() = default;

HWND OVShellFolderTree::GetHostHandle() {
  OVWndRef host = GetHost(true);
  return host.IsSet() ? host.GetHwnd() : nullptr;
}

OVListItem* OVShellFolderTree::CreateItem(OVListItem*) { return new OVShellFolderItem(this); }

bool OVShellFolderTree::FillItems() {
  OVItemIdList desktop = SpecialFolderList(GetHostHandle(), CSIDL_DESKTOP);
  if (!desktop.IsEmpty()) InsertFolderItem(nullptr, desktop, false);
  return true;
}

void OVShellFolderTree::OnRefreshed() {
  if (OVListItem* first = GetFirstItem()) SetItemExpanded(first, 1, false);
}

bool OVShellFolderTree::OnItemExpanding(OVListItem* item, int state) {
  if (item == nullptr || item == GetRoot()) return true;
  OVShellFolderItem* folder = AsFolderItem(item);
  if (state != 0) {
    if (item->GetChildCount() == 0) {
      HCURSOR previous = ::SetCursor(::LoadCursorW(nullptr, IDC_APPSTARTING));
      InsertChildren(item, folder->GetIdList(), GetItemLevel(item) == 0);
      ::SetCursor(previous);
    }
    return true;
  }
  // The Desktop's children keep theirs: My Computer lists the drives, and those again
  // would ask every drive.
  if (folder->GetIdList().GetItemCount() > 1 && item->GetChildCount() > 0) {
    if (!ReloadItemChildren(item, false)) {
      // The selection lies inside: it moves to the folder, whose children stay.
      SelectItem(item, false, 1, false, 0);
    }
  }
  return true;
}

void OVShellFolderTree::InsertChildren(OVListItem* item, const OVItemIdList& folderList, bool topLevelFilter) {
  OVShellFolderLister lister;
  std::vector<std::unique_ptr<ListedChild>> children;
  if (lister.Bind(folderList)) lister.Enumerate(GetHostHandle(), children);

  std::vector<ListedChild*> order;
  order.reserve(children.size());
  for (auto& child : children) order.push_back(child.get());
  OVSortWorker<ListedChild*, OVShellFolderLister> sorter(lister);
  sorter.SortRange(order.data(), static_cast<int>(order.size()), false);

  OVListUpdateBlock block(this);
  for (ListedChild* child : order) InsertFolderItem(item, child->absolute, topLevelFilter);
  if (children.empty()) SetItemExpandable(item, false);
}

OVListItem* OVShellFolderTree::InsertFolderItem(OVListItem* parent, OVItemIdList& idList, bool topLevelFilter) {
  HWND owner = GetHostHandle();
  if (topLevelFilter && idList.GetPath(true).IsEmpty() && idList != SpecialFolderList(owner, CSIDL_DRIVES) &&
      idList != SpecialFolderList(owner, CSIDL_NETWORK)) {
    idList.Free();
    return nullptr;
  }
  auto* item = static_cast<OVShellFolderItem*>(CreateItem(parent));
  item->GetIdList() = idList;
  idList.Free();
  if ((item->GetFileInfo(false, true).dwAttributes & SFGAO_HASSUBFOLDER) != 0) item->SetFlags(0, kOVItemExpandable);
  if (InsertItemSorted(item, parent, kOVInsertLast, true) == nullptr) return nullptr;
  SetItemText(item, 0, OVString(item->GetFileInfo(false, true).szDisplayName));
  OVString key;
  SetItemImage(item, item->GetImageKey(key));
  return item;
}

bool OVShellFolderTree::SetPath(const OVFilename& path) {
  OVStringArray parts;
  if (path.GetPath().IsEmpty() || !GetPathComponents(GetFirstItem(), path.GetPath(), parts) ||
      !SelectItemByPath(parts, false, 1, true, true)) {
    ClearSelection();
    return false;
  }
  return true;
}

OVFilename OVShellFolderTree::GetPath() {
  OVListItem* selected = GetSelectedItem(false);
  if (selected == nullptr) return OVFilename();
  return OVFilename(AsFolderItem(selected)->GetIdList().GetPath(true));
}

bool OVShellFolderTree::SelectPath(OVListItem* start, const OVFilename& path) {
  OVStringArray parts;
  if (GetPathComponents(start, path.GetPath(), parts)) {
    if (OVListItem* found = FindItemByPath(parts, true, true)) SelectItem(found, false, 1, true, 0);
  }
  return true;
}

bool OVShellFolderTree::GetPathComponents(OVListItem* start, const OVString& path, OVStringArray& texts) {
  texts.RemoveAll();
  if (start == nullptr || !ContainsItem(start)) return false;
  const OVItemIdList& startList = AsFolderItem(start)->GetIdList();
  OVShellDesktop* desktop = GetShellDesktop();
  IShellFolder* desktopFolder = desktop != nullptr ? desktop->GetFolder() : nullptr;
  if (desktopFolder == nullptr) return false;

  // The deepest existing folder: drop trailing parts until what is left parses as a
  // folder (a file's path selects the folder it lies in).
  OVStringArray parts;
  parts.Split(path, L"\\");
  OVItemIdList found;
  found.ParseDisplayName(path.GetText(), desktopFolder);
  while (parts.GetCount() > 0 && (found.IsEmpty() || found == startList || !IsFolderList(found))) {
    parts.RemoveAt(parts.GetCount() - 1);
    if (parts.GetCount() == 0) break;
    OVString shorter = parts.Join(L"\\");
    // A drive alone parses as its root folder.
    if (shorter.GetLength() > 0 && shorter.GetText()[shorter.GetLength() - 1] == L':') shorter += L"\\";
    found.ParseDisplayName(shorter.GetText(), desktopFolder);
  }
  if (found.IsEmpty() || found == startList || !IsFolderList(found)) return false;

  // Up from that folder to start, each display name in front.
  OVStringArray below;
  while (found != startList) {
    if (found.GetItemCount() == 0) return false;
    below.InsertAt(0, DisplayNameOf(found));
    found.RemoveLastItem();
  }
  GetItemPathParts(start, texts, false);
  for (int i = 0; i < below.GetCount(); ++i) texts.Add(below.GetAt(i));
  return true;
}
