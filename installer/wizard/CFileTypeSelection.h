#pragma once
// The choice of media file types the installed product is to open, as the File
// Associations page makes it: the rows it offers (one per category of the file-type
// table with a known type, then that category's types, sorted; system/filetypes/
// OVFileTypeTable.h), the selection stored in "Properties" as the chosen extensions
// joined with ';' ("File Associations - Selected Media Types", "NONE" while the page was
// never applied), and its registration, which Kitloader does at "/RegFileAssociations".
//
// Threading: the UI thread.

#include "core/OVArray.h"
#include "core/OVString.h"
#include "core/OVStringArray.h"

class CSetupOptions;
class OVAssociationContext;

// One row of the type list: a category (its name) or a type (the table's description
// entry with its extensions), checked or not.
struct CFileTypeRow {
  OVString text;
  bool category = false;
  OVStringArray extensions;
  bool checked = false;
};

class CFileTypeSelection {
 public:
  // The stored selection (LoadSelection).
  CFileTypeSelection();

  // Reads the stored selection; HasSavedSelection is false for "NONE" (or nothing).
  void LoadSelection();
  // Without a saved selection, the NoAssociations switch or a portable installation:
  // the extensions of the table's default-associated types.
  void PrepareDefaults(const CSetupOptions& options);
  // Whether the defaults apply to the rows (the same rule).
  bool UsesDefaults(const CSetupOptions& options) const;

  bool HasSavedSelection() const { return hasSavedSelection_; }
  const OVStringArray& GetSelection() const { return selection_; }
  void SetSelection(const OVStringArray& selection);

  // Stores the selection and has Kitloader register it (waited for; its result is
  // ignored). True.
  bool Apply();

  // ---- The rows ----
  // The six categories in the table's order (audio, image, video, data, playlists,
  // other), each only with known types: a category row, then its types sorted, each
  // checked when one of its extensions is associated with the product now (context
  // null: none are).
  static void BuildRows(OVAssociationContext* context, OVObjArray<CFileTypeRow>& rows);
  // Every type row checked when one of its extensions is associated by default.
  static void SelectDefaults(OVObjArray<CFileTypeRow>& rows);
  // With a stored selection and no type row checked (none of the types opens with the
  // product now, as after an uninstallation, which keeps the selection): every type row
  // checked when one of its extensions is in the selection (whole extensions, case
  // ignored). Otherwise the rows stay as they are: they show what is associated now.
  void OfferSavedSelection(OVObjArray<CFileTypeRow>& rows) const;
  // The extensions of the checked type rows in order, each once; allChecked: no type row
  // is unchecked.
  static void GetSelection(const OVObjArray<CFileTypeRow>& rows, OVStringArray& out, bool* allChecked);

 private:
  OVStringArray selection_;
  bool hasSavedSelection_ = false;
};
