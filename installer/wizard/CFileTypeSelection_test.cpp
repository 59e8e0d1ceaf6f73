#include "installer/wizard/CFileTypeSelection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "installer/options/CSetupOptions.h"
#include "installer/options/CSetupTestSupport.h"
#include "system/filetypes/OVFileTypeTestSupport.h"

namespace {

using namespace ovsetuptest;

std::vector<std::wstring> Texts(const OVStringArray& array) {
  std::vector<std::wstring> texts;
  for (int i = 0; i < array.GetCount(); ++i) texts.push_back(array.Get(i).GetText());
  return texts;
}

class CFileTypeSelectionRows : public SetupTest {
 protected:
  std::wstring StoredSelection() {
    return ReadRegistryString(HKEY_CURRENT_USER, NodeKey(L"Properties"), L"File Associations - Selected Media Types");
  }
};

// The categories in the table's order, only those with known types (the product's
// "Data" entries and its empty "Other" list give none), each type sorted below its
// category with its extensions.
TEST_F(CFileTypeSelectionRows, BuildRows_CategoriesWithTheirKnownTypesSorted) {
  OVObjArray<CFileTypeRow> rows;
  CFileTypeSelection::BuildRows(nullptr, rows);
  std::vector<std::wstring> categories;
  for (int i = 0; i < rows.GetCount(); ++i) {
    if (rows[i]->category) categories.push_back(rows[i]->text.GetText());
  }
  EXPECT_EQ(categories, (std::vector<std::wstring>{L"Audio", L"Image", L"Video", L"Playlists"}));
  ASSERT_GT(rows.GetCount(), 3);
  EXPECT_EQ(std::wstring(rows[1]->text.GetText()), L"AAC Audio File (aac)");
  EXPECT_EQ(std::wstring(rows[2]->text.GetText()), L"AIFF Audio File (aiff,aif)");
  EXPECT_EQ(Texts(rows[2]->extensions), (std::vector<std::wstring>{L"aiff", L"aif"}));
  for (int i = 0; i < rows.GetCount(); ++i) {
    SCOPED_TRACE(rows[i]->text.GetText());
    EXPECT_FALSE(rows[i]->checked);  // nothing is associated without a context
    EXPECT_NE(std::wstring(rows[i]->text.GetText()), L"Web Page (htm,html)");
  }
}

// The defaults tick the default-associated types; the selection is their extensions,
// each once, in row order.
TEST_F(CFileTypeSelectionRows, SelectDefaultsThenGetSelection) {
  OVObjArray<CFileTypeRow> rows;
  CFileTypeSelection::BuildRows(nullptr, rows);
  CFileTypeSelection::SelectDefaults(rows);
  OVStringArray selection;
  bool all = true;
  CFileTypeSelection::GetSelection(rows, selection, &all);
  EXPECT_EQ(Texts(selection), (std::vector<std::wstring>{L"aiff", L"aif", L"flac", L"mp3", L"m4a", L"wav"}));
  EXPECT_FALSE(all);

  for (int i = 0; i < rows.GetCount(); ++i) rows[i]->checked = true;
  // A type that shares an extension with another checked one adds it once.
  rows[1]->extensions.Add(L"AIF");
  CFileTypeSelection::GetSelection(rows, selection, &all);
  EXPECT_TRUE(all);
  int aif = 0;
  for (int i = 0; i < selection.GetCount(); ++i) aif += selection.Get(i).CompareNoCase(L"aif") == 0 ? 1 : 0;
  EXPECT_EQ(aif, 1);

  for (int i = 0; i < rows.GetCount(); ++i) rows[i]->checked = false;
  CFileTypeSelection::GetSelection(rows, selection, &all);
  EXPECT_EQ(selection.GetCount(), 0);
}

// The choice stored before is offered only where no type is associated now (after an
// uninstallation); rows that show a type associated now stay as they are.
TEST_F(CFileTypeSelectionRows, OfferSavedSelection_OnlyWhereNoTypeIsAssociatedNow) {
  struct Case {
    const char* name;
    const wchar_t* stored;         // null: none
    const wchar_t* associatedNow;  // a row's extension ticked as associated, or null
    std::wstring offered;
  } const cases[] = {
      {"nothing associated", L"OGG;mp3;notatype", nullptr, L"mp3;ogg"},
      {"one extension of a type", L"aif", nullptr, L"aiff;aif"},
      {"a type associated now", L"ogg;mp3", L"wav", L"wav"},
      {"nothing stored", nullptr, nullptr, L""},
      {"stored NONE", L"NONE", nullptr, L""},
      {"an empty choice stored", L"", nullptr, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RegDeleteTreeW(HKEY_CURRENT_USER, NodeKey(L"Properties").c_str());
    if (c.stored != nullptr) {
      WriteRegistryString(HKEY_CURRENT_USER, NodeKey(L"Properties"), L"File Associations - Selected Media Types",
                          c.stored);
    }
    CFileTypeSelection selection;
    OVObjArray<CFileTypeRow> rows;
    CFileTypeSelection::BuildRows(nullptr, rows);
    for (int i = 0; c.associatedNow != nullptr && i < rows.GetCount(); ++i) {
      if (rows[i]->extensions.Find(c.associatedNow, false, true) >= 0) rows[i]->checked = true;
    }
    selection.OfferSavedSelection(rows);
    OVStringArray offered;
    CFileTypeSelection::GetSelection(rows, offered, nullptr);
    EXPECT_EQ(std::wstring(offered.Join(L";").GetText()), c.offered);
  }
}

// The stored selection, the defaults where no selection was stored (not with
// NoAssociations nor portable), and Apply storing the extensions and starting Kitloader.
TEST_F(CFileTypeSelectionRows, LoadPrepareAndApply) {
  CreateDirectoryW(destination_.c_str(), nullptr);
  PlaceRecorder(destination_, L"Kitloader.exe");
  struct Case {
    const char* name;
    const wchar_t* stored;  // null: none
    bool noAssociations, portable;
    bool saved;
    std::wstring applied;
  } const cases[] = {
      {"first installation", nullptr, false, false, false, L"mp3;flac;wav;aiff;aif;m4a"},
      {"stored NONE", L"NONE", false, false, false, L"mp3;flac;wav;aiff;aif;m4a"},
      {"stored selection", L"ogg;mp3", false, false, true, L"ogg;mp3"},
      {"stored empty selection", L"", false, false, true, L""},
      {"no associations", nullptr, true, false, false, L""},
      {"portable", nullptr, false, true, false, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeleteFileW(record_.c_str());
    RegDeleteTreeW(HKEY_CURRENT_USER, NodeKey(L"Properties").c_str());
    if (c.stored != nullptr) {
      WriteRegistryString(HKEY_CURRENT_USER, NodeKey(L"Properties"), L"File Associations - Selected Media Types",
                          c.stored);
    }
    CSetupOptions options;
    options.noAssociations = c.noAssociations;
    options.portable = c.portable;
    CFileTypeSelection selection;
    EXPECT_EQ(selection.HasSavedSelection(), c.saved);
    selection.PrepareDefaults(options);
    EXPECT_TRUE(selection.Apply());
    EXPECT_EQ(StoredSelection(), c.applied);
    EXPECT_NE(RecordedStarts().find("/RegFileAssociations"), std::string::npos);
  }
}

}  // namespace
