// The skin rules of the product's two views.

#include "installer/wizard/CSkinSelection.h"

#include <cmath>

#include "core/OVXMLDoc.h"
#include "installer/options/CSetupProduct.h"
#include "system/files/OVFileFinder.h"
#include "system/paths/OVSpecialFolders.h"
#include "system/settings/OVSettings.h"

namespace {

// One row per view: its settings, folder, root element and version.
struct ViewRules {
  // The value of this product setting is itself a name: that of the "Properties" value in which
  // the view's skin path is kept. keyDefault is that name when the product leaves the setting out.
  const wchar_t* keySetting;
  const wchar_t* keyDefault;
  const wchar_t* defaultSetting;
  const wchar_t* folder;
  const wchar_t* root;
  double version;
};
constexpr ViewRules kViews[2] = {
    {L"/*/General/DoveZozaKey", L"Standard View Skin", L"/*/General/DoveZoza", L"Skins\\Standard View\\", L"QZMS",
     3.0},
    {L"/*/General/MiniSkinKey", L"Mini View Skin", L"/*/General/MiniSkin", L"Skins\\Mini View\\", L"QZS", 1.0},
};

// Any number other than kMiniView picks the Standard View row, so no view value can index past the
// table.
const ViewRules& Rules(int view) { return kViews[view == CSkinSelection::kMiniView ? 1 : 0]; }

OVString WithFixedTrailingBackslash(const OVString& path) {
  OVString fixed(path);
  fixed.FixTrailingBackslash();
  return fixed;
}

// Loads folder's "main.xml" and finds the view's root element in it.
bool LoadSkinDocument(int view, const OVString& folder, OVXMLDoc& document) {
  // An empty path and the built-in skin are turned down before a file name is built from them.
  if (folder.IsEmpty() || CSkinSelection::IsBuiltInSkin(folder)) return false;
  // On success the root element is the current one; the callers' GetCurrentAttribute and FindChild
  // calls depend on that.
  return document.LoadFile(WithFixedTrailingBackslash(folder) + L"main.xml") && document.FindElement(Rules(view).root);
}

}  // namespace

bool CSkinSelection::IsBuiltInSkin(const OVString& path) {
  return WithFixedTrailingBackslash(path).CompareNoCase(kSlimPath) == 0;
}

OVString CSkinSelection::GetSkinKeyName(int view) const {
  return ovsetup::GetServiceValue(Rules(view).keySetting, Rules(view).keyDefault);
}

OVString CSkinSelection::GetSkinsFolder(int view) const {
  return WithFixedTrailingBackslash(GetProgramFolder() + Rules(view).folder);
}

OVString CSkinSelection::GetSkinRootName(int view) const { return Rules(view).root; }

bool CSkinSelection::IsValidSkin(int view, const OVString& path) const {
  OVXMLDoc document;
  if (!LoadSkinDocument(view, path, document)) return false;
  const double version = OVString::ParseDouble(document.GetCurrentAttribute(L"version"), nullptr, true);
  // A tolerance, not equality: for the Standard View "3.005" is 0.005 off and passes, while "2.9"
  // is 0.1 off and fails.
  if (std::fabs(version - Rules(view).version) > 0.01) return false;
  const OVString style = document.GetCurrentAttribute(L"style");
  // The Mini View is decided here; the style list and the "MAINFRAME" child concern the Standard
  // View alone.
  if (view != kStandardView) return style.IsEmpty();
  OVStringArray styles;
  styles.Split(ovsetup::GetServiceValue(L"/*/General/DoveZozaStyles", L""), L";", false, false);
  // With no entries Find would refuse even a skin without a style, so one empty entry stands for
  // "no style".
  if (styles.GetCount() == 0) styles.Add(OVString());
  if (styles.Find(style, false, true) < 0) return false;
  return document.FindChild(L"MAINFRAME", true);
}

// Version and style play no part here, so a folder that IsValidSkin refuses for either can still
// show the name from its "main.xml".
OVString CSkinSelection::GetSkinDisplayName(int view, const OVString& path) const {
  if (path.IsEmpty()) return L"Unknown";
  if (IsBuiltInSkin(path)) return L"Slim";
  OVXMLDoc document;
  if (LoadSkinDocument(view, path, document)) {
    if (!document.FindChild(L"Skin", true)) return L"Unknown";
    return document.GetAttribute(document.GetCurrentChild(), L"Name");
  }
  OVString folder(path);
  // The trailing '\' goes first, or the text after the last '\' would be empty: "C:\Skins\Red\"
  // becomes "C:\Skins\Red" and gives "Red".
  folder.TrimRightChar(L'\\');
  return folder.MidToEnd(folder.ReverseFind(L'\\') + 1);
}

OVString CSkinSelection::GetDefaultSkin(int view) const {
  const OVString name = ovsetup::GetServiceValue(Rules(view).defaultSetting, L"");
  // Only the Mini View treats "Slim" specially; for the Standard View it is a folder name like
  // others.
  if (view == kMiniView && name.CompareNoCase(L"Slim") == 0) return kSlimPath;
  return WithFixedTrailingBackslash(GetSkinsFolder(view) + name);
}

OVString CSkinSelection::GetSkin(int view, bool ignoreStored, bool useDefault) {
  OVString path;
  if (!ignoreStored) {
    OVSettings properties(L"Properties", 0);
    properties.GetString(path, GetSkinKeyName(view), OVString());
    path = WithFixedTrailingBackslash(path);
  }
  // With ignoreStored the path is still empty here, and IsValidSkin refuses an empty path, so both
  // cases go on to the default.
  if (!IsValidSkin(view, path)) path.Empty();
  if (path.IsEmpty() && useDefault) {
    path = GetDefaultSkin(view);
    SetSkin(view, path);
  }
  return path;
}

void CSkinSelection::SetSkin(int view, const OVString& path) {
  OVSettings properties(L"Properties", 0);
  properties.SetString(GetSkinKeyName(view), WithFixedTrailingBackslash(path));
}

void CSkinSelection::EnumerateSkins(int view, OVStringArray& names, OVStringMap& paths, OVString& currentName) {
  names.RemoveAll(true);
  paths.RemoveAll();
  // Filling the list can write: GetSkin stores the default when the stored skin does not qualify.
  currentName = GetSkinDisplayName(view, GetSkin(view, false, true));
  OVFileFinder finder;
  OVFindData entry;
  const OVString pattern = GetSkinsFolder(view) + L"*.*";
  while (finder.FindNext(entry, pattern)) {
    if (!entry.IsFolder() || entry.IsDotEntry()) continue;
    const OVString path = WithFixedTrailingBackslash(entry.GetPath());
    if (!IsValidSkin(view, path)) continue;
    const OVString name = GetSkinDisplayName(view, path);
    names.Add(name);
    paths.SetValue(name, path);
  }
  // Sorting comes before the insertion below, which keeps "Slim" at index 0 whatever the other
  // names are.
  names.Sort(1);
  if (view == kMiniView) {
    names.InsertAt(0, L"Slim");
    paths.SetValue(L"Slim", kSlimPath);
  }
}
