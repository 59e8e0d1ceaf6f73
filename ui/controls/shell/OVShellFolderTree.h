#pragma once
// OVShellFolderTree: a report control in the tree look that shows the folders of the
// Windows shell namespace from the Desktop down. A folder's subfolders are listed the
// first time it is expanded, in the order the shell sorts them (its folder's CompareIDs),
// with the shell's display names and small icons; collapsing a folder deeper than the
// Desktop's children drops them again, so the next expansion lists them afresh. Hidden
// folders are never listed; among the Desktop's children only file-system folders, My
// Computer and Network are shown. SetPath selects the folder of a file-system path
// (expanding the way there) and GetPath reads the selected folder's path back.
//
// OVShellFolderItem is the tree's row: a text item that owns its absolute item id list
// and the shell information read for it (the icon in it is destroyed with it).
//
// Icons: each distinct shell icon is added once per process to the shared image list
// (ovlists::GetSharedImageList) under "My Computer Icon: N", N the system icon index;
// without a shared image list the rows show no icon.
//
// Threading: the UI thread, which has initialised COM.

#include <windows.h>

#include <shellapi.h>

#include "core/OVStringArray.h"
#include "system/paths/OVFilename.h"
#include "ui/framework/shell/OVItemIdList.h"
#include "ui/lists/report/OVReportCtrl.h"

class OVShellFolderItem : public OVTextListItem {
 public:
  explicit OVShellFolderItem(OVListModel* owner) : OVTextListItem(owner) {}
  // Destroys the cached icon.
  ~OVShellFolderItem() override;

  OVItemIdList& GetIdList() { return idList_; }
  // The shell information of the id list, read when asked to reload or when nothing is
  // cached yet: display name and system icon index, the small icon too unless
  // withoutIcon, and the attributes only for lists of more than 2 items. Shorter lists
  // (the Desktop, its children and theirs, drives among them) are not asked, which can
  // be slow, and always report subfolders. Attributes of all ones read as 0.
  const SHFILEINFOW& GetFileInfo(bool reload, bool withoutIcon);
  // "My Computer Icon: N" with the system icon index; the icon is added to the shared
  // image list under that name when the list has no such image yet. The image's index,
  // -1 without a shared image list.
  int GetImageKey(OVString& key);

 private:
  SHFILEINFOW* info_ = nullptr;
  OVItemIdList idList_;
};

class OVShellFolderTree : public OVReportCtrl {
 public:
  // Tree look, border, button space kept for rows without children, single selection.
  explicit OVShellFolderTree(OVSkinService* skin = nullptr);
  ~OVShellFolderTree() override;

  // Selects the deepest existing folder of path, listing and expanding the folders on
  // the way. An empty path, or one of which no part exists, clears the selection:
  // false.
  bool SetPath(const OVFilename& path);
  // The file-system path of the selected folder (one trailing backslash); empty when
  // nothing is selected or the folder has no path (My Computer, Network).
  OVFilename GetPath();
  // SetPath's search below start (an item of the tree), selecting what it finds. True.
  bool SelectPath(OVListItem* start, const OVFilename& path);
  // The display names from the top-level item down to the deepest existing folder of
  // path below start: start's own path in the tree, then one name per folder below it.
  // False without a start item, when no part of the path exists, or when the folder
  // found does not lie below start.
  bool GetPathComponents(OVListItem* start, const OVString& path, OVStringArray& texts);

  // ---- Overrides of the report control ----
  // The Desktop as the only top-level item.
  bool FillItems() override;
  // Expands the Desktop: its children are listed.
  void OnRefreshed() override;

  // ---- Overrides of the list model ----
  OVListItem* CreateItem(OVListItem* parent) override;
  // Expanding a folder without children lists them (the Desktop's through the
  // top-level filter); collapsing one below the Desktop's children drops them, unless
  // the selection lies inside, which then moves to the folder. True.
  bool OnItemExpanding(OVListItem* item, int state) override;

 private:
  // Lists the subfolders of item (whose list is folderList) under it, sorted the shell's
  // way; an item whose folder gives none is no longer expandable.
  void InsertChildren(OVListItem* item, const OVItemIdList& folderList, bool topLevelFilter);
  // Links a row for idList (taken over) under parent; with the filter, a folder without
  // a file-system path is dropped unless it is My Computer or Network. Null when dropped.
  OVListItem* InsertFolderItem(OVListItem* parent, OVItemIdList& idList, bool topLevelFilter);
  HWND GetHostHandle();
};
