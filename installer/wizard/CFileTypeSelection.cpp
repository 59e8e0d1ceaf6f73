// The choice of file types the product opens.

#include "installer/wizard/CFileTypeSelection.h"

#include "installer/options/CSetupOptions.h"
#include "shell/associations/OVAssociationContext.h"
#include "system/filetypes/OVFileTypeTable.h"
#include "system/modules/OVBridges.h"
#include "system/programs/OVRunProgram.h"
#include "system/settings/OVSettings.h"

namespace {

constexpr const wchar_t* kSelectedTypesValue = L"File Associations - Selected Media Types";
// Marks the absence of a stored choice. It is passed as the default when the value is read, so a
// missing value and a stored "NONE" read alike, while a stored empty text counts as a choice of no
// types.
constexpr const wchar_t* kNoSelection = L"NONE";

// The categories of the list: a list of the file-type table and the row's name.
struct Category {
  int list;
  const wchar_t* name;
};
// BuildRows walks this table from top to bottom, so its order is the order of the groups in the
// list. The names are looked up with GetLocalizedString when the header rows are made.
constexpr Category kCategories[] = {
    {kFileTypesAudio, L"Audio"}, {kFileTypesImage, L"Image"},         {kFileTypesVideo, L"Video"},
    {kFileTypesData, L"Data"},   {kFileTypesPlaylist, L"Playlists"}, {kFileTypesUnknown, L"Other"},
};

}  // namespace

CFileTypeSelection::CFileTypeSelection() { LoadSelection(); }

void CFileTypeSelection::LoadSelection() {
  OVString stored;
  {
    OVSettings properties(L"Properties", 0);
    properties.GetString(stored, kSelectedTypesValue, OVString(kNoSelection));
  }
  hasSavedSelection_ = stored != kNoSelection;
  selection_.RemoveAll(true);
  if (hasSavedSelection_) selection_.Split(stored, L";");
}

// hasSavedSelection_ is set when the selection is loaded and Apply leaves it alone, so the answer
// stays the same after this object has stored a choice of its own.
bool CFileTypeSelection::UsesDefaults(const CSetupOptions& options) const {
  return !hasSavedSelection_ && !options.noAssociations && !options.portable;
}

void CFileTypeSelection::PrepareDefaults(const CSetupOptions& options) {
  if (!UsesDefaults(options)) return;
  // The stored value holds extensions, whichever way it was chosen: the default list's
  // description entries are reduced to theirs.
  OVStringArray entries;
  OVFileTypeTable::GetDefaultTypes(entries, true);
  CollectExtensions(entries, selection_, true);
}

// Changes the selection in memory only; Apply stores it. The old entries are removed before the
// new ones are read, so the argument must not be selection_ itself.
void CFileTypeSelection::SetSelection(const OVStringArray& selection) {
  selection_.RemoveAll(true);
  for (int i = 0; i < selection.GetCount(); ++i) selection_.Add(selection.Get(i));
}

bool CFileTypeSelection::Apply() {
  {
    OVSettings properties(L"Properties", 0);
    properties.SetString(kSelectedTypesValue, selection_.Join(L";"));
  }
  // The selection has to be stored before this call: the command line carries only the switch, and
  // Kitloader registers what it finds stored.
  RunKitloader(L"/RegFileAssociations", true);
  return true;
}

// Rebuilds rows as flat groups, a category row followed by its sorted types. The page inserts its
// list rows by the same indexes, so the order must not change afterwards. With a null context
// every type starts unticked.
void CFileTypeSelection::BuildRows(OVAssociationContext* context, OVObjArray<CFileTypeRow>& rows) {
  rows.RemoveAll(true);
  OVStringArray known;
  OVFileTypeTable::FilterKnownTypes(known);
  for (const Category& category : kCategories) {
    OVStringArray entries;
    OVFileTypeTable::GetList(category.list, entries);
    OVStringArray kept;
    for (int i = 0; i < entries.GetCount(); ++i) {
      if (known.Find(entries.Get(i), true, true) >= 0) kept.Add(entries.Get(i));
    }
    // A category with no known type gets no header row.
    if (kept.GetCount() == 0) continue;
    kept.Sort(1);
    auto* header = new CFileTypeRow;
    header->text = GetLocalizedString(category.name);
    header->category = true;
    rows.Add(header);
    for (int i = 0; i < kept.GetCount(); ++i) {
      auto* row = new CFileTypeRow;
      row->text = kept.Get(i);
      ParseFileTypeList(row->text, row->extensions);
      // One associated extension is enough to tick the whole type, and the search ends there.
      for (int e = 0; context != nullptr && e < row->extensions.GetCount() && !row->checked; ++e) {
        row->checked = context->IsFileTypeAssociated(row->extensions.Get(e));
      }
      rows.Add(row);
    }
  }
}

void CFileTypeSelection::SelectDefaults(OVObjArray<CFileTypeRow>& rows) {
  OVStringArray defaults;
  OVFileTypeTable::GetDefaultTypes(defaults, true);
  for (int i = 0; i < rows.GetCount(); ++i) {
    CFileTypeRow* row = rows[i];
    if (row->category) continue;
    row->checked = false;
    // Whole extensions: "aif" must not match inside "aiff".
    for (int e = 0; e < row->extensions.GetCount() && !row->checked; ++e) {
      row->checked = DescriptionListContains(defaults, row->extensions.Get(e));
    }
  }
}

void CFileTypeSelection::OfferSavedSelection(OVObjArray<CFileTypeRow>& rows) const {
  if (!hasSavedSelection_) return;
  // A tick at this point means the product already opens some type, and that current state wins
  // over the saved choice.
  for (int i = 0; i < rows.GetCount(); ++i) {
    if (!rows[i]->category && rows[i]->checked) return;
  }
  for (int i = 0; i < rows.GetCount(); ++i) {
    CFileTypeRow* row = rows[i];
    if (row->category) continue;
    for (int e = 0; e < row->extensions.GetCount() && !row->checked; ++e) {
      row->checked = selection_.Find(row->extensions.Get(e), false, true) >= 0;
    }
  }
}

// Category rows count neither for the result nor for allChecked, which may be null and is true
// when there are no type rows.
void CFileTypeSelection::GetSelection(const OVObjArray<CFileTypeRow>& rows, OVStringArray& out, bool* allChecked) {
  out.RemoveAll(true);
  bool all = true;
  for (int i = 0; i < rows.GetCount(); ++i) {
    const CFileTypeRow* row = rows[i];
    if (row->category) continue;
    if (!row->checked) {
      all = false;
      continue;
    }
    for (int e = 0; e < row->extensions.GetCount(); ++e) {
      // Extensions shared with another checked type count once.
      if (out.Find(row->extensions.Get(e), false, true) < 0) out.Add(row->extensions.Get(e));
    }
  }
  if (allChecked != nullptr) *allChecked = all;
}
