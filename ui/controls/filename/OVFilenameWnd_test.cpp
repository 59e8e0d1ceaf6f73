// The file-name field with the real controls connected: the path each mode hands out,
// the folder suggestions over folders made for the test (and Wine's C:\), completion
// through the edit control and the combo box, "Browse" through the tools module's
// pickers under automation (answers queued, no dialog shown), the folder tree of mode 6,
// sizes and layout, the factory's field, and the field on screen in modes 3 and 6, kept
// as the screenshot artifacts filename_field.png and filename_field_tree.png.

#include "ui/controls/filename/OVFilenameWnd.h"

#include <gtest/gtest.h>

#include <objbase.h>

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <string>
#include <thread>
#include <vector>

#include "system/modules/OVBridges.h"
#include "system/modules/OVModuleTestSupport.h"
#include "testing/OVScreenshot.h"
#include "testing/OVTestSupport.h"
#include "ui/controls/OVControlsTestSupport.h"
#include "ui/controls/buttons/OVButton.h"
#include "ui/controls/combo/OVComboBox.h"
#include "ui/controls/edit/OVEditTestSupport.h"
#include "ui/controls/factory/OVControlsSetup.h"
#include "ui/controls/shell/OVShellFolderTree.h"
#include "ui/framework/OVFrameworkTestSupport.h"
#include "ui/framework/composite/OVControlMakers.h"
#include "ui/framework/composite/OVFieldHooks.h"
#include "ui/framework/dispatch/OVDispatchTestSupport.h"
#include "ui/framework/layout/OVLayoutMetrics.h"
#include "ui/framework/skin/OVSkin.h"
#include "ui/framework/windows/OVWindowTestSupport.h"
#include "ui/lists/report/OVEditorHost.h"

namespace {

using ovctrltest::TextsOf;
using ovctrltest::W;

// Common ground for the groups below: the real controls are connected through process-wide hooks,
// and the pickers answer from a queue. What SetUp connects, TearDown has to take back, or the next
// test would inherit it.
class FilenameFieldTest : public ovuitest::ModulesTest {
 protected:
  void SetUp() override {
    ovuitest::ModulesTest::SetUp();
    ASSERT_NE(ovui::EnsureSkinService(), nullptr);
    // Empty makers first, so that ConnectControls starts from a known state whatever ran before.
    ovui::SetControlMakers(ovui::OVControlMakers());
    ovui::ConnectControls();
    dialogs_ = GetDialogService(true);
    ASSERT_NE(dialogs_, nullptr);
    // Under automation a picker takes its answer from the queue and leaves a record of the call;
    // without it OnBrowse would open a real dialog and wait.
    dialogs_->SetAutomation(true);
    host_.Create(nullptr);
    host_.rect = RECT{0, 0, 700, 600};
    listener_.Create(nullptr);
  }
  void TearDown() override {
    // The fields go first, while the services and hooks they were made with are still in place.
    host_.RemoveAllChildren();
    // TearDown runs even when an ASSERT in SetUp has failed, and dialogs_ may then still be null.
    if (dialogs_ != nullptr) dialogs_->SetAutomation(false);
    ovui::SetControlMakers(ovui::OVControlMakers());
    ovui::SetStaticTextHooks(ovui::OVStaticTextHooks());
    ovui::SetFieldHooks(ovui::OVFieldHooks());
    ovlists::SetEditorHostHooks(ovlists::OVEditorHostHooks());
  }
  // A field of mode in the host, created with path.
  OVFilenameWnd* Add(int mode, const wchar_t* path, const wchar_t* filter = L"") {
    // The host owns the field after AddChild. The pointer returned is borrowed and holds until the
    // host removes its children.
    auto* field = new OVFilenameWnd();
    // EXPECT and not ASSERT, because the ASSERT macros return without a value and this function
    // returns a pointer.
    EXPECT_TRUE(field->Create(OVWndRef(&host_), OVFilename(path), mode, OVString(filter)));
    host_.AddChild(OVWndRef(field), true);
    return field;
  }
  // The text part: the edit control, or the combo box (an edit control too).
  static OVEditCtrl* Edit(OVFilenameWnd* field) { return static_cast<OVEditCtrl*>(field->GetTextPart()); }
  static OVComboBox* Combo(OVFilenameWnd* field) { return static_cast<OVComboBox*>(field->GetCombo().Get()); }
  static OVButton* Browse(OVFilenameWnd* field) { return static_cast<OVButton*>(field->GetBrowseButton().Get()); }
  // The person types text into the field's edit control.
  static void Type(OVFilenameWnd* field, const wchar_t* text) { Edit(field)->SetText(text); }

  // The text-changed events the listener heard from field's text part from now on.
  void Listen(OVFilenameWnd* field) {
    // Clearing makes Changes count from this call. Tests that type a text first call Listen
    // afterwards, so the typing is not counted.
    listener_.events.clear();
    Edit(field)->BindCommand(&listener_, OVEditCore::kTextChanged, &ovedittest::Listener::OnEvent);
  }
  int Changes() const { return listener_.Count(OVEditCore::kTextChanged); }

  OVDialogService* dialogs_ = nullptr;
  ovctrltest::HostWnd host_;
  ovedittest::Listener listener_;
};

using OVFilenameWndPath = FilenameFieldTest;

TEST_F(OVFilenameWndPath, FolderModesEndInExactlyOneBackslashOthersKeepTheText) {
  // The rows of modes 3, 4 and 5 cover surplus backslashes, a missing one, a single one, the empty
  // text and the bare pair. The same double backslash in modes 0, 2 and -1 shows that the rule
  // stops at the folder modes.
  const struct {
    int mode;
    const wchar_t* typed;
    const wchar_t* path;
  } cases[] = {
      {3, L"C:\\Music\\Downloads\\\\\\", L"C:\\Music\\Downloads\\"},
      {3, L"C:\\Music", L"C:\\Music\\"},
      {3, L"C:\\Music\\", L"C:\\Music\\"},
      {3, L"", L""},
      {3, L"\\\\", L"\\\\"},
      {5, L"D:\\Audio\\\\", L"D:\\Audio\\"},
      {5, L"Music", L"Music\\"},
      {4, L"C:\\Music\\Downloads\\\\\\", L"C:\\Music\\Downloads\\"},
      {4, L"", L""},
      {2, L"C:\\Music\\\\", L"C:\\Music\\\\"},
      {0, L"C:\\Music\\", L"C:\\Music\\"},
      {0, L"C:\\Music\\\\", L"C:\\Music\\\\"},
      {1, L"song.mp3", L"song.mp3"},
      {-1, L"C:\\Music\\\\", L"C:\\Music\\\\"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " typed " << testing::PrintToString(std::wstring(c.typed)));
    // A new field for each row, so that no text or stored path carries over from the row before.
    OVFilenameWnd* field = Add(c.mode, L"");
    Type(field, c.typed);
    EXPECT_EQ(W(field->GetPath().GetPath()), c.path);
    EXPECT_EQ(W(field->GetText()), c.path);
    // The path handed out leaves the typed text alone.
    EXPECT_EQ(W(Edit(field)->GetText()), c.typed);
  }
}

TEST_F(OVFilenameWndPath, SetPathShowsTheTextAndAFieldWithoutTextPartKeepsItsPath) {
  OVFilenameWnd* field = Add(3, L"C:\\Start");
  // Creation does not apply the folder rule to the text shown, even in mode 3; the backslash is
  // added when the path is read.
  EXPECT_EQ(W(Edit(field)->GetText()), L"C:\\Start");
  EXPECT_EQ(field->GetMode(), 3);
  field->SetText(L"E:\\Other");
  EXPECT_EQ(W(Edit(field)->GetText()), L"E:\\Other");
  // With both flags false the path is stored and nothing is shown. The text part is alive, so the
  // next GetPath replaces the stored path with the text.
  field->SetPath(OVFilename(L"F:\\Stored"), false, false);
  EXPECT_EQ(W(Edit(field)->GetText()), L"E:\\Other");
  // Read back from the text, which the person may have changed meanwhile.
  EXPECT_EQ(W(field->GetPath().GetPath()), L"E:\\Other\\");

  // Not created yet: the stored path, as given.
  OVFilenameWnd unborn;
  // This field has no children, so GetPath skips the text and the folder rule and returns path_
  // with both backslashes.
  unborn.SetPath(OVFilename(L"C:\\Music\\\\"));
  EXPECT_EQ(W(unborn.GetPath().GetPath()), L"C:\\Music\\\\");
  EXPECT_EQ(unborn.GetTextPart(), nullptr);
}

TEST_F(OVFilenameWndPath, IsAControlOfItsOwnKindWithTheModesTextPart) {
  OVFilenameWnd* field = Add(0, L"");
  EXPECT_STREQ(field->GetClassName(), "OVFilenameWnd");
  EXPECT_TRUE(field->IsKindOf("OVFilenameWnd"));
  EXPECT_TRUE(field->IsKindOf("OVControlWnd"));
  // The field contains an edit control but is none itself; code that casts by kind must go through
  // GetTextPart.
  EXPECT_FALSE(field->IsKindOf("OVEditCtrl"));
  // Mode 6 is missing here because its tree is tested in a group that initialises COM.
  const struct {
    int mode;
    const char* kind;
  } cases[] = {{0, "OVEditCtrl"}, {1, "OVEditCtrl"}, {2, "OVComboBox"}, {3, "OVEditCtrl"},
               {4, "OVComboBox"}, {5, "OVEditCtrl"}, {-1, "OVEditCtrl"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode);
    OVFilenameWnd* made = Add(c.mode, L"C:\\Music\\");
    ASSERT_NE(made->GetTextPart(), nullptr);
    EXPECT_STREQ(made->GetTextPart()->GetClassName(), c.kind);
    // Exactly one of the two references is set. GetTextPart and OnLayout rely on this when they
    // take the combo box if it is set and the edit control if not.
    EXPECT_EQ(made->GetCombo().IsSet(), std::strcmp(c.kind, "OVComboBox") == 0);
    EXPECT_EQ(made->GetEdit().IsSet(), std::strcmp(c.kind, "OVEditCtrl") == 0);
    EXPECT_EQ(Edit(made)->widthChars, OVFilenameWnd::kTextWidthChars);
    EXPECT_EQ(W(Edit(made)->GetText()), L"C:\\Music\\");
    // This holds for modes 5 and -1 as well: the button exists there although it opens nothing.
    EXPECT_TRUE(made->GetBrowseButton().IsSet());
    EXPECT_FALSE(made->GetTree().IsSet());
  }
  // An editable combo box, its items given before or after its creation.
  OVFilenameWnd* combo = Add(4, L"C:\\Music\\");
  EXPECT_FALSE(Combo(combo)->IsDropDownList());
  OVStringArray items;
  items.Add(OVString(L"C:\\Earlier\\"));
  items.Add(OVString(L"D:\\Other\\"));
  // The combo box is alive here, so SetItems passes the items straight on; the field made further
  // down takes the other way, through Initialize.
  combo->SetItems(items);
  OVStringArray shown;
  Combo(combo)->GetItemTexts(shown);
  EXPECT_EQ(TextsOf(shown), TextsOf(items));
  OVFilenameWnd early;
  // No combo box exists yet, so the items stay in items_ until Create leads to Initialize.
  early.SetItems(items);
  ASSERT_TRUE(early.Create(OVWndRef(&host_), OVFilename(L""), 2, OVString()));
  shown.RemoveAll();
  Combo(&early)->GetItemTexts(shown);
  EXPECT_EQ(TextsOf(shown), TextsOf(items));
  // This field lives on the stack and was not handed to the host with AddChild, so the test ends
  // its window itself before the object goes out of scope.
  early.Destroy();
}

// ---- Folder suggestions ----

class OVFilenameWndSuggestions : public FilenameFieldTest {
 protected:
  void SetUp() override {
    FilenameFieldTest::SetUp();
    // At the drive's root, where the tree of the tests below finds it quickly.
    root_ = ovctrltest::MakeDriveRootScratchFolder(L"ovfilename");
    // Parents come before children, since CreateDirectoryW makes one level at a time. root_ ends
    // in a backslash, so names are simply appended.
    for (const wchar_t* folder : {L"Alpha", L"Beta", L"Beta\\Inner"}) {
      ASSERT_TRUE(::CreateDirectoryW((root_ + folder).c_str(), nullptr)) << folder;
    }
    // A file beside the folders: it would turn up in the suggestions if the listing included
    // files.
    ovmodtest::WriteTextFile(root_ + L"gamma.txt", "not a folder");
  }
  void TearDown() override {
    ::DeleteFileW((root_ + L"gamma.txt").c_str());
    // RemoveDirectoryW removes empty folders only, so the file goes first, then "Beta\Inner"
    // before "Beta", and the empty name at the end stands for root_ itself.
    for (const wchar_t* folder : {L"Beta\\Inner", L"Beta", L"Alpha", L""}) ::RemoveDirectoryW((root_ + folder).c_str());
    FilenameFieldTest::TearDown();
  }
  std::vector<std::wstring> Suggestions(OVFilenameWnd* field, const std::wstring& text) {
    OVStringArray out;
    // The result is true even where nothing is found; the tests tell the cases apart by the list.
    EXPECT_TRUE(field->GetFolderSuggestions(OVString(text.c_str()), out));
    std::vector<std::wstring> texts = TextsOf(out);
    // The order of a folder listing depends on the file system, so the names are sorted before
    // they are compared.
    std::sort(texts.begin(), texts.end());
    return texts;
  }

  std::wstring root_;
};

TEST_F(OVFilenameWndSuggestions, ListsTheSubFoldersOfTheTypedFolderOnly) {
  OVFilenameWnd* folderField = Add(3, L"");
  OVFilenameWnd* bareField = Add(5, L"");
  const std::vector<std::wstring> both{L"Alpha\\", L"Beta\\"};
  // "Beta\" is expected although "Al" was typed: the field lists the whole folder and leaves the
  // matching to the completion. "Inner\" is missing because the listing goes one level deep.
  EXPECT_EQ(Suggestions(folderField, root_ + L"Al"), both);
  EXPECT_EQ(Suggestions(bareField, root_), both);
  // The closing backslash makes "Beta" the folder listed; without it the list would be that of
  // root_.
  EXPECT_EQ(Suggestions(folderField, root_ + L"Beta\\"), std::vector<std::wstring>{L"Inner\\"});
  EXPECT_TRUE(Suggestions(folderField, root_ + L"Alpha\\").empty());
  // A folder that does not exist gives an empty list and no failure, as happens whenever someone
  // types a new path.
  EXPECT_TRUE(Suggestions(folderField, root_ + L"Missing\\x").empty());

  // The first five rows fail the drive test: "C:" has no backslash, and in the others the second
  // character is no colon, even in the one that has "C:\" further on. The last three are valid
  // drive paths and fail on the mode alone.
  const struct {
    int mode;
    std::wstring text;
  } nothing[] = {
      {3, L"\\\\server\\share\\"},
      {3, L"Music\\"},
      {3, L"C:"},
      {3, L"\\Windows\\"},
      {3, L"http://host/C:\\"},
      {0, root_},
      {1, root_},
      {-1, root_},
  };
  for (const auto& c : nothing) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " " << testing::PrintToString(c.text));
    EXPECT_TRUE(Suggestions(Add(c.mode, L""), c.text).empty());
  }
}

TEST_F(OVFilenameWndSuggestions, DriveRootOffersItsFoldersEachWithABackslash) {
  OVFilenameWnd* field = Add(3, L"");
  // The last backslash is at index 2, so the folder listed is "C:\" and "Pro" plays no part in the
  // result.
  const std::vector<std::wstring> listed = Suggestions(field, L"C:\\Pro");
  ASSERT_FALSE(listed.empty());
  bool programFiles = false;
  for (const std::wstring& name : listed) {
    EXPECT_EQ(name.back(), L'\\') << name;
    // The first backslash must also be the last character, which proves that the entry is a bare
    // name and no longer holds the folder's path.
    EXPECT_EQ(name.find(L'\\'), name.size() - 1) << name;
    // The comparison ignores case, as Windows file names do.
    programFiles = programFiles || _wcsicmp(name.c_str(), L"Program Files\\") == 0;
  }
  EXPECT_TRUE(programFiles);
}

TEST_F(OVFilenameWndSuggestions, TypingCompletesTheFolderInline) {
  OVFilenameWnd* field = Add(3, L"");
  OVEditCtrl* edit = Edit(field);
  EXPECT_EQ(W(edit->GetWordSeparators()), L"\\");
  // Setting the text directly only prepares the field. The completion is started by InsertText
  // below, which acts as a typed letter at the end of the text.
  edit->OVEditCore::SetText(OVString(root_.c_str()), 0, 0);
  edit->ResetToEnd();
  // "b" fits "Beta" and not "Alpha", so there is one match to complete.
  ASSERT_TRUE(edit->InsertText(OVString(L"b"), false, false, 0));
  // The rest of the one match is added, selected, and taken with the completion.
  EXPECT_EQ(W(edit->GetText()), root_ + L"beta\\");
  // The selected part is what the completion added: "b" was typed and "eta\" follows. Until it is
  // accepted the typed letter keeps its case; accepting puts in the name as it is on disk,
  // "Beta\".
  EXPECT_EQ(W(edit->OVEditCore::GetText(true, 0)), L"eta\\");
  ASSERT_TRUE(edit->AcceptCompletion());
  EXPECT_EQ(W(edit->GetText()), root_ + L"Beta\\");
  EXPECT_EQ(W(field->GetPath().GetPath()), root_ + L"Beta\\");

  // A file-name field completes nothing.
  OVFilenameWnd* fileField = Add(0, L"");
  OVEditCtrl* fileEdit = Edit(fileField);
  fileEdit->OVEditCore::SetText(OVString(root_.c_str()), 0, 0);
  fileEdit->ResetToEnd();
  // The folder and the letter are the same as before, so the missing completion comes from the
  // mode.
  ASSERT_TRUE(fileEdit->InsertText(OVString(L"b"), false, false, 0));
  EXPECT_EQ(W(fileEdit->GetText()), root_ + L"b");
}

TEST_F(OVFilenameWndSuggestions, ComboBoxOffersTheFoldersNotItsItemsOnAnyThread) {
  OVFilenameWnd* field = Add(4, L"");
  // The item is there to be left out: a plain combo box would offer its items, this one the
  // folders.
  OVStringArray items;
  items.Add(OVString(L"C:\\Earlier\\"));
  field->SetItems(items);
  OVComboBox* combo = Combo(field);
  EXPECT_EQ(W(combo->GetWordSeparators()), L"\\");
  // Changing the text leads to RequestLayout, which stores the copy that the worker reads below.
  combo->SetText((root_ + L"Al").c_str());
  // The autocompletion job asks on its own thread.
  OVStringArray offered;
  bool answered = false;
  std::thread worker([&] { answered = combo->GetAutoCompleteList(offered); });
  // The join comes before answered and offered are read, so the two threads do not touch them at
  // the same time.
  worker.join();
  EXPECT_TRUE(answered);
  std::vector<std::wstring> texts = TextsOf(offered);
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(texts, (std::vector<std::wstring>{L"Alpha\\", L"Beta\\"}));
  // A file-name combo box (mode 2) offers nothing.
  OVFilenameWnd* files = Add(2, L"");
  Combo(files)->SetText((root_ + L"Al").c_str());
  OVStringArray none;
  // GetFolderSuggestions itself returns true in mode 2; the combo box turns the empty list into
  // false.
  EXPECT_FALSE(Combo(files)->GetAutoCompleteList(none));
  EXPECT_EQ(none.GetCount(), 0);
}

// ---- Browse ----

using OVFilenameWndBrowse = FilenameFieldTest;

TEST_F(OVFilenameWndBrowse, EachModeOpensItsPickerOnTheCurrentPath) {
  // For a row with a picker, initial is what the picker is opened on, shown the text afterwards
  // and path what GetPath returns. In mode 3 the typed "C:\Music\Downloads\\" opens the picker
  // with one backslash; the answer "E:\New" is shown unchanged and handed out as "E:\New\".
  const struct {
    int mode;
    const wchar_t* typed;
    int picker;  // -1: none opens
    const wchar_t* initial;
    const wchar_t* title;
    const wchar_t* answer;
    const wchar_t* shown;
    const wchar_t* path;
  } cases[] = {
      {0, L"C:\\Music\\a.mp3", kOVPickerFile, L"C:\\Music\\a.mp3", L"Select Filename", L"D:\\b.flac", L"D:\\b.flac",
       L"D:\\b.flac"},
      {1, L"C:\\Music\\a.mp3", kOVPickerFileInFolder, L"C:\\Music\\", L"Select Filename", L"D:\\c.wav", L"D:\\c.wav",
       L"D:\\c.wav"},
      {3, L"C:\\Music\\Downloads\\\\", kOVPickerFolder | 1, L"C:\\Music\\Downloads\\", L"Select Path", L"E:\\New",
       L"E:\\New", L"E:\\New\\"},
      {2, L"C:\\Music\\a.mp3", kOVPickerFileInFolder, L"C:\\Music\\", L"Select Filename", L"D:\\d.aiff",
       L"D:\\d.aiff", L"D:\\d.aiff"},
      {4, L"C:\\Music", kOVPickerFolder | 1, L"C:\\Music\\", L"Select Path", L"F:\\Later\\\\", L"F:\\Later\\\\",
       L"F:\\Later\\"},
      {5, L"C:\\Music", -1, nullptr, nullptr, L"E:\\New", L"C:\\Music", L"C:\\Music\\"},
      {-1, L"C:\\Music", -1, nullptr, nullptr, L"E:\\New", L"C:\\Music", L"C:\\Music"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode);
    // Automation is switched on again for each row because the row expects its records to count
    // from zero.
    dialogs_->SetAutomation(true);
    dialogs_->QueueAutomationAnswer(L"OK", c.answer);
    OVFilenameWnd* field = Add(c.mode, L"", L"Audio|*.mp3;*.flac|");
    // Typing comes before Listen, so the changes counted below come from the picker alone.
    Type(field, c.typed);
    Listen(field);
    ASSERT_NE(Browse(field), nullptr);
    // The click goes through the command bound in Initialize, so a lost binding would fail here
    // too.
    Browse(field)->OnClicked();
    EXPECT_EQ(W(Edit(field)->GetText()), c.shown);
    EXPECT_EQ(W(field->GetPath().GetPath()), c.path);
    // In modes 5 and -1 the queued answer must stay unused: no record, no event and the text as
    // typed.
    if (c.picker < 0) {
      EXPECT_EQ(dialogs_->GetAutomationRecordCount(), 0);
      EXPECT_EQ(Changes(), 0);
      continue;
    }
    ASSERT_EQ(dialogs_->GetAutomationRecordCount(), 1);
    const ovmodtest::AutomationRecord record = ovmodtest::GetAutomationRecord(0);
    EXPECT_EQ(record.style, c.picker);
    EXPECT_EQ(record.text, c.title);
    EXPECT_EQ(record.caption, c.initial);
    EXPECT_EQ(record.answer, c.answer);
    // The owner hears of the new text.
    EXPECT_GE(Changes(), 1);
  }
}

TEST_F(OVFilenameWndBrowse, CancelledPickerChangesNothing) {
  // An answer without a path, and no answer at all.
  for (const wchar_t* cancel : {L"Cancel", L""}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(cancel)));
    dialogs_->SetAutomation(true);
    // With "Cancel" an answer without a path is queued; for the empty string nothing is queued.
    // OnBrowse must treat both as cancelled.
    if (cancel[0] != 0) dialogs_->QueueAutomationAnswer(cancel, nullptr);
    OVFilenameWnd* field = Add(3, L"C:\\Music");
    Listen(field);
    field->OnBrowse();
    EXPECT_EQ(W(Edit(field)->GetText()), L"C:\\Music");
    // The added backslash is the folder rule at work on reading, not a change made by the picker.
    EXPECT_EQ(W(field->GetPath().GetPath()), L"C:\\Music\\");
    EXPECT_EQ(Changes(), 0);
    // The record shows that a picker did open, so the unchanged text comes from the cancelling and
    // not from an early return.
    ASSERT_EQ(dialogs_->GetAutomationRecordCount(), 1);
    EXPECT_EQ(ovmodtest::GetAutomationRecord(0).answer, L"");
  }
}

// ---- Size, layout, state ----

using OVFilenameWndLayout = FilenameFieldTest;

TEST_F(OVFilenameWndLayout, BrowseSitsRightOfTheTextExceptInModeFive) {
  for (int mode : {3, 0, 5}) {
    SCOPED_TRACE(testing::Message() << "mode " << mode);
    OVFilenameWnd* field = Add(mode, L"C:\\Music\\");
    // The expected numbers are built from the parts' own sizes, so the test does not depend on the
    // font or the skin. The 8 below is the gap of one unit.
    const SIZE text = Edit(field)->GetPreferredSize(OVSizeQuery{});
    const int buttonWidth = Browse(field)->GetPreferredSize(OVSizeQuery{-1, -1, OVSizeQuery::kWantWidth}).cx;
    ASSERT_GT(buttonWidth, 0);
    const SIZE preferred = field->GetPreferredSize(OVSizeQuery{});
    EXPECT_EQ(preferred.cy, std::max<LONG>(text.cy, GetWindowFrameSkinMetric()));
    EXPECT_EQ(preferred.cx, mode == 5 ? text.cx : text.cx + 8 + buttonWidth);

    // The field is 600 wide and starts at 10, 20. The children's rectangles are relative to the
    // field, so they start at 0, 0.
    field->SetWindowPos(RECT{10, 20, 610, 20 + preferred.cy}, SWP_SHOWWINDOW, OVWndRef());
    const RECT edit = Edit(field)->GetRectInParent();
    const RECT button = Browse(field)->GetRectInParent();
    EXPECT_EQ(edit.left, 0);
    EXPECT_EQ(edit.top, 0);
    EXPECT_EQ(edit.bottom, preferred.cy);
    if (mode == 5) {
      EXPECT_EQ(edit.right, 600);
      // OnLayout does not place the button in mode 5. Its rectangle stays empty, and it must not
      // be reachable with the keyboard either.
      EXPECT_TRUE(::IsRectEmpty(&button));
      EXPECT_FALSE(Browse(field)->CanTakeFocus());
    } else {
      EXPECT_EQ(button.right, 600);
      EXPECT_EQ(button.left, 600 - buttonWidth);
      // The text takes what is left after the button and the gap, which shows that the button is
      // placed first.
      EXPECT_EQ(edit.right, button.left - 8);
    }
  }
}

TEST_F(OVFilenameWndLayout, EnableReachesTheTextAndTheButton) {
  OVFilenameWnd* field = Add(3, L"C:\\Music\\");
  field->Enable(false);
  EXPECT_FALSE(field->IsEnabled(false));
  EXPECT_FALSE(Edit(field)->IsEnabled(false));
  EXPECT_FALSE(Browse(field)->IsEnabled(false));
  // Switching back on is tested too, so that a part which stays disabled is noticed.
  field->Enable(true);
  EXPECT_TRUE(Edit(field)->IsEnabled(false));
  EXPECT_TRUE(Browse(field)->IsEnabled(false));
}

// ---- The folder tree (mode 6) ----

class OVFilenameWndTree : public OVFilenameWndSuggestions {
 protected:
  void SetUp() override {
    OVFilenameWndSuggestions::SetUp();
    // The shell needs COM on this thread. S_FALSE, for COM already initialised, counts as success
    // and must be balanced as well; a failed call must not be, hence the flag.
    comInitialised_ = SUCCEEDED(::CoInitialize(nullptr));
  }
  void TearDown() override {
    // The trees are removed before COM is closed, because shell objects must not outlive it. The
    // base then deletes the folders, when no tree shows them any more.
    host_.RemoveAllChildren();
    if (comInitialised_) ::CoUninitialize();
    OVFilenameWndSuggestions::TearDown();
  }
  static OVShellFolderTree* Tree(OVFilenameWnd* field) {
    return static_cast<OVShellFolderTree*>(field->GetTree().Get());
  }
  static std::wstring Lower(std::wstring text) {
    for (wchar_t& c : text) c = static_cast<wchar_t>(::towlower(c));
    return text;
  }
  // The tree's folder, in long form and lower case.
  static std::wstring TreePath(OVFilenameWnd* field) { return Long(W(Tree(field)->GetPath().GetPath())); }
  // The same folder can be written with short names or in another case. Both sides of a comparison
  // are brought into one form here, so that only a different folder makes it fail.
  static std::wstring Long(const std::wstring& path) {
    wchar_t longPath[MAX_PATH] = L"";
    ::GetLongPathNameW(path.c_str(), longPath, MAX_PATH);
    return Lower(longPath);
  }

  bool comInitialised_ = false;
};

TEST_F(OVFilenameWndTree, TreeBelowTheComboBoxAndNoBrowse) {
  OVFilenameWnd* field = Add(6, (root_ + L"Alpha\\").c_str());
  ASSERT_NE(Tree(field), nullptr);
  EXPECT_FALSE(field->GetBrowseButton().IsSet());
  ASSERT_NE(Combo(field), nullptr);
  // The tree shows the field's folder; the text stays as given.
  EXPECT_EQ(TreePath(field), Long(root_ + L"Alpha\\"));
  EXPECT_EQ(W(Combo(field)->GetText()), root_ + L"Alpha\\");

  const SIZE text = Combo(field)->GetPreferredSize(OVSizeQuery{});
  const SIZE preferred = field->GetPreferredSize(OVSizeQuery{});
  const int textHeight = std::max<int>(text.cy, GetWindowFrameSkinMetric());
  // 408 is the tree's height of 400 and one gap of 8. The width does not grow, since mode 6 has no
  // button.
  EXPECT_EQ(preferred.cy, textHeight + 408);
  EXPECT_EQ(preferred.cx, text.cx);

  field->SetWindowPos(RECT{0, 0, 500, preferred.cy}, SWP_SHOWWINDOW, OVWndRef());
  const RECT combo = Combo(field)->GetRectInParent();
  const RECT tree = Tree(field)->GetRectInParent();
  EXPECT_EQ(combo.top, 0);
  // The combo box gets its own preferred height even where the field reckoned with the larger
  // standard height; the tree starts one gap below and takes the rest.
  EXPECT_EQ(combo.bottom, Combo(field)->GetPreferredSize(OVSizeQuery{}).cy);
  EXPECT_EQ(combo.right, 500);
  EXPECT_EQ(tree.top, combo.bottom + 8);
  EXPECT_EQ(tree.bottom, preferred.cy);
  EXPECT_EQ(tree.right, 500);
}

TEST_F(OVFilenameWndTree, PickingAFolderReplacesTheTextTypingKeepsIt) {
  OVFilenameWnd* field = Add(6, root_.c_str());
  Listen(field);
  // The person picks "Beta" in the tree.
  OVShellFolderTree* tree = Tree(field);
  // The selection is made on the tree itself and not through the field, so selectingInTree_ is
  // false and OnTreeSelection treats it as a person's choice.
  ASSERT_TRUE(tree->SelectPath(tree->GetFirstItem(), OVFilename((root_ + L"Beta").c_str())));
  EXPECT_EQ(Long(W(Combo(field)->GetText())), Long(root_ + L"Beta\\"));
  EXPECT_GE(Changes(), 1);
  // Mode 6 does not apply the folder rule; the closing backslash comes from the path the tree
  // returned.
  EXPECT_EQ(Long(W(field->GetPath().GetPath())), Long(root_ + L"Beta\\"));

  // A folder set through the field: the tree follows, and a folder that does not exist
  // yet keeps its text whatever the tree could select.
  field->SetText((root_ + L"Alpha").c_str());
  EXPECT_EQ(TreePath(field), Long(root_ + L"Alpha\\"));
  EXPECT_EQ(W(Combo(field)->GetText()), root_ + L"Alpha");
  // "Beta" exists and "Planned" does not, so the tree can get no further than "Beta". If its
  // selection were written back, the planned name would be lost.
  const std::wstring planned = root_ + L"Beta\\Planned\\";
  field->SetText(planned.c_str());
  EXPECT_EQ(W(Combo(field)->GetText()), planned);

  // A network path is not looked for in the tree.
  const std::wstring before = TreePath(field);
  // The text still takes the share; SelectInTree returns at the two leading backslashes, so the
  // tree keeps the folder it had.
  field->SetText(L"\\\\server\\share\\");
  EXPECT_EQ(W(field->GetPath().GetPath()), L"\\\\server\\share\\");
  EXPECT_EQ(TreePath(field), before);
}

// ---- Through the factory ----

using OVFilenameWndFactory = FilenameFieldTest;

TEST_F(OVFilenameWndFactory, FactoryMakesTheFieldAndTheHookReadsItsPath) {
  OVWndRefT<OVFilenameWnd> made = host_.CreateFilenameField(OVString(L"C:\\Music\\\\"), 3, OVString());
  ASSERT_NE(made.Get(), nullptr);
  EXPECT_TRUE(made->IsKindOf("OVFilenameWnd"));
  EXPECT_EQ(made->GetMode(), 3);
  EXPECT_EQ(W(Edit(made.Get())->GetText()), L"C:\\Music\\\\");
  // The hook goes by GetPath, so the double backslash comes back as one, while the text above
  // still shows both.
  EXPECT_EQ(W(ovui::GetFilenamePath(made.Get()).GetPath()), L"C:\\Music\\");
  // Another control is no file-name field.
  OVWndRefT<OVEditCtrl> edit = host_.CreateEdit(OVString(L"C:\\x"));
  // An edit control with a path in it gives an empty path: the hook has to tell the kinds apart
  // and not read any text it is given.
  EXPECT_EQ(W(ovui::GetFilenamePath(edit.Get()).GetPath()), L"");
}

// ---- On screen ----

class OVFilenameWndLook : public FilenameFieldTest {};

TEST_F(OVFilenameWndLook, FolderFieldOnScreen_Screenshot) {
  ovctrltest::FormWnd form;
  ASSERT_TRUE(form.CreateAt(RECT{40, 40, 640, 120}));
  auto* field = new OVFilenameWnd();
  ASSERT_TRUE(field->Create(OVWndRef(&form), OVFilename(L"C:\\Music\\Downloads\\"), 3, OVString()));
  form.AddChild(OVWndRef(field), true);
  const SIZE preferred = field->GetPreferredSize(OVSizeQuery{});
  // The width is fixed by the form, with a margin of 16, and the height is the field's own wish,
  // as an owner would lay it out.
  field->SetWindowPos(RECT{16, 16, 584, 16 + preferred.cy}, SWP_SHOWWINDOW, OVWndRef());
  form.Invalidate(true, nullptr, true);
  // Drawing happens while messages are handled, so the test waits until the form has drawn, for
  // five seconds at most. The second pump lets remaining messages through before the picture is
  // taken.
  ovtest::PumpUntil([&] { return form.draws > 0; }, 5000);
  ovuitest::PumpMessages();
  EXPECT_GT(form.draws, 0);
  EXPECT_FALSE(ovtest::SaveWindowScreenshot(form.GetHwnd(), L"filename_field.png").empty());
  form.Destroy();
}

TEST_F(OVFilenameWndLook, FolderTreeFieldOnScreen_Screenshot) {
  // This group's fixture does not initialise COM, so the test does it for the tree and remembers
  // whether it has to be closed.
  const bool comInitialised = SUCCEEDED(::CoInitialize(nullptr));
  {
    // The inner block ends the form and the tree in it before CoUninitialize is called below it.
    ovctrltest::FormWnd form;
    ASSERT_TRUE(form.CreateAt(RECT{40, 40, 540, 540}));
    auto* field = new OVFilenameWnd();
    ASSERT_TRUE(field->Create(OVWndRef(&form), OVFilename(L"C:\\windows\\"), 6, OVString()));
    form.AddChild(OVWndRef(field), true);
    const SIZE preferred = field->GetPreferredSize(OVSizeQuery{});
    field->SetWindowPos(RECT{16, 16, 484, 16 + preferred.cy}, SWP_SHOWWINDOW, OVWndRef());
    form.Invalidate(true, nullptr, true);
    ovtest::PumpUntil([&] { return form.draws > 0; }, 5000);
    ovuitest::PumpMessages();
    EXPECT_GT(form.draws, 0);
    EXPECT_FALSE(ovtest::SaveWindowScreenshot(form.GetHwnd(), L"filename_field_tree.png").empty());
    form.Destroy();
  }
  if (comInitialised) ::CoUninitialize();
}

}  // namespace
