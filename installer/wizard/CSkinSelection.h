#pragma once
// CSkinSelection: the skin rules of the installed product's two views, as the
// Appearance page chooses and stores them. View 0 is the Standard View, view 1 the Mini
// View. A skin is a folder path with a trailing '\' holding "main.xml"; the Mini View
// also has the built-in skin "Slim" ("skin:\\Slim\"). The chosen skin of each view is
// stored in "Properties" under the value the view's key setting names.
//
// A folder is a valid skin of a view when its "main.xml" loads with the view's root
// element ("QZMS" or "QZS") whose "version" lies within 0.01 of the view's (3 or 1) and
// whose "style" fits: for the Standard View one of "/*/General/DoveZozaStyles" (split at
// ';', compared whole and without regard to case; an empty setting allows only the
// empty style) with a "MAINFRAME" child; for the Mini View the empty style. The
// built-in skin is never a valid folder skin. "main.xml" is read through OVXMLDoc,
// whose limits apply.
//
// Threading: the UI thread. No state beyond one string array.

#include "core/OVHashTable.h"
#include "core/OVString.h"
#include "core/OVStringArray.h"

class CSkinSelection {
 public:
  static constexpr int kStandardView = 0;
  static constexpr int kMiniView = 1;
  // The path of the Mini View's built-in skin.
  static constexpr const wchar_t* kSlimPath = L"skin:\\\\Slim\\";

  // The "Properties" value name of the view's skin.
  OVString GetSkinKeyName(int view) const;
  // Program folder + "Skins\Standard View\" or "Skins\Mini View\".
  OVString GetSkinsFolder(int view) const;
  OVString GetSkinRootName(int view) const;
  bool IsValidSkin(int view, const OVString& path) const;
  // "Slim" for the built-in skin; the "Name" of main.xml's "Skin" child ("Unknown"
  // without one) when it loads with the view's root; else the folder's own name;
  // "Unknown" for an empty path.
  OVString GetSkinDisplayName(int view, const OVString& path) const;
  // The skins folder + the configured default skin's folder name ("/*/General/DoveZoza"
  // or "/*/General/MiniSkin", where "Slim" in any case is the built-in skin), with a
  // trailing '\'; not tested for validity.
  OVString GetDefaultSkin(int view) const;
  // The stored skin (unless ignoreStored) when it is valid; else, with useDefault, the
  // default, which is stored at once; else "".
  OVString GetSkin(int view, bool ignoreStored, bool useDefault);
  // Stores path (given a trailing '\').
  void SetSkin(int view, const OVString& path);
  // The display names of the valid skins in the view's folder, sorted (for the Mini View
  // "Slim" first), each mapped to its path (a later folder of the same name replaces
  // the path; both names stay listed); currentName: the display name of GetSkin (view,
  // false, true).
  void EnumerateSkins(int view, OVStringArray& names, OVStringMap& paths, OVString& currentName);

  // True for the built-in skin's path (any case, with or without its trailing '\').
  static bool IsBuiltInSkin(const OVString& path);

 private:
  OVStringArray styles_;
};
