// OVListEditor over a small in-memory source: the command rules on a nested list (moves
// that would leave a parent, nesting at the top, nothing selected), moving, nesting and
// removing with the selection following, the Delete key, check boxes, the commands menu,
// dragging a row and double-clicks,
// the button column against the editor's height, the factory's makers, and screenshots
// of an editor with its buttons and of one that only has room for "Commands...".

#include "ui/controls/listedit/OVListEditor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/OVScreenshot.h"
#include "testing/OVTestStrings.h"
#include "ui/controls/OVControlsTestSupport.h"
#include "ui/controls/buttons/OVButton.h"
#include "ui/controls/factory/OVControlsSetup.h"
#include "ui/controls/listedit/OVListEditorList.h"
#include "ui/controls/listedit/OVListEditorSource.h"
#include "ui/controls/menus/OVMenuItem.h"
#include "ui/controls/menus/OVMenuLevel.h"
#include "ui/controls/menus/OVNotificationWnd.h"
#include "ui/framework/OVFrameworkTestSupport.h"
#include "ui/framework/composite/OVControlMakers.h"
#include "ui/framework/dispatch/OVDispatchTestSupport.h"
#include "ui/framework/layout/OVLayoutMetrics.h"

namespace {

struct Item {
  std::wstring text;
  int level;
  int check;
};

// The edited list: flat items with levels; each change is done the way a real source
// would (an item moves and nests with its nested items) and logged.
class MemorySource : public OVListEditorSource {
 public:
  int GetCount(OVListEditor*) override { return static_cast<int>(items.size()); }
  void GetItemText(OVListEditor*, OVString& out, int index) override { out = OVString(items[index].text.c_str()); }
  int GetItemLevel(OVListEditor*, int index) override { return items[index].level; }
  int GetCheckState(OVListEditor*, int index) override { return items[index].check; }
  void SetCheckState(OVListEditor*, int index, int state) override {
    items[index].check = state;
    log.push_back(L"check " + std::to_wstring(index) + L" " + std::to_wstring(state));
  }
  bool AddItem(OVListEditor*, int position, const RECT&, int& newIndex) override {
    log.push_back(L"add at " + std::to_wstring(position));
    items.insert(items.begin() + position, Item{L"New", 0, 0});
    newIndex = position;
    return true;
  }
  bool EditItem(OVListEditor*, int index, const RECT&) override {
    items[index].text += L"*";
    return true;
  }
  bool RemoveItem(OVListEditor*, int index, const RECT&) override {
    log.push_back(L"remove " + items[index].text);
    items.erase(items.begin() + index, items.begin() + index + 1 + Nested(index));
    return true;
  }
  bool MoveItem(OVListEditor*, int from, int to) override {
    log.push_back(L"move " + std::to_wstring(from) + L" " + std::to_wstring(to));
    std::vector<Item> block(items.begin() + from, items.begin() + from + 1 + Nested(from));
    int insertAt = to < from ? to : to + 1 + Nested(to);
    items.erase(items.begin() + from, items.begin() + from + static_cast<int>(block.size()));
    if (insertAt > from) insertAt -= static_cast<int>(block.size());
    items.insert(items.begin() + insertAt, block.begin(), block.end());
    return true;
  }
  bool SetParent(OVListEditor*, bool testOnly, int index, int newParent, int& newIndex) override {
    if (refuseParent) return false;
    if (testOnly) return true;
    const int nested = Nested(index);
    const int delta = (newParent < 0 ? 0 : items[newParent].level + 1) - items[index].level;
    std::vector<Item> block(items.begin() + index, items.begin() + index + 1 + nested);
    for (Item& item : block) item.level += delta;
    if (delta > 0) {
      // Nested under the previous sibling, which it follows already.
      std::copy(block.begin(), block.end(), items.begin() + index);
      newIndex = index;
      return true;
    }
    // Unnested: right after its old parent's block.
    int parent = index - 1;
    while (items[parent].level >= items[index].level) --parent;
    items.erase(items.begin() + index, items.begin() + index + 1 + nested);
    int end = parent + 1 + Nested(parent);
    items.insert(items.begin() + end, block.begin(), block.end());
    newIndex = end;
    return true;
  }
  int IsCommandEnabled(OVListEditor*, int, const OVString& caption) override {
    return ovtest::Wide(caption) == refused ? 0 : -1;
  }
  void OnSelectionChanged(OVListEditor*, int index) override { selections.push_back(index); }

  int Nested(int index) const {
    int nested = 0;
    while (index + 1 + nested < static_cast<int>(items.size()) && items[index + 1 + nested].level > items[index].level) {
      ++nested;
    }
    return nested;
  }
  std::wstring Outline() const {
    std::wstring text;
    for (const Item& item : items) text += (text.empty() ? L"" : L" ") + std::to_wstring(item.level) + item.text;
    return text;
  }

  std::vector<Item> items;
  std::vector<std::wstring> log;
  std::vector<int> selections;
  std::wstring refused;
  bool refuseParent = false;
};

// A, B and C under A, c1 and c2 under C, then D.
std::vector<Item> Tree() {
  return {{L"A", 0, 0}, {L"B", 1, 0}, {L"C", 1, 0}, {L"c1", 2, 0}, {L"c2", 2, 0}, {L"D", 0, 0}};
}

OVString Caption(const wchar_t* name) { return OVString(name); }

class OVListEditorForm : public ovuitest::ModulesTest {
 protected:
  void SetUp() override {
    ovuitest::ModulesTest::SetUp();
    ovui::ConnectControls();
    source_.items = Tree();
  }
  void TearDown() override {
    if (form_.IsWindow()) form_.Destroy();
    ovuitest::PumpMessages();
  }
  // An editor on a form, with every command and nesting on.
  OVListEditor* MakeEditor(const RECT& rect, bool nesting = true, bool checkList = false) {
    if (!form_.IsWindow()) {
      EXPECT_TRUE(form_.CreateAt(RECT{30, 30, 530, 430}));
    }
    auto* editor = new OVListEditor();
    editor->SetNesting(nesting);
    editor->SetCheckList(checkList);
    editor->Create(OVWndRef(&form_), 900, &source_);
    form_.AddChild(OVWndRef(editor), true);
    editor->CreateButtons(true, true, true, false, true, true);
    editor->SetWindowPos(rect, 0, OVWndRef());
    ovuitest::PumpMessages();
    return editor;
  }
  void Select(OVListEditor* editor, int index) {
    OVListEditorList* list = editor->GetList();
    if (index < 0) {
      list->ClearSelection();
    } else {
      list->SelectItem(list->GetItemAt(index), false, 1, false, 0);
    }
  }
  std::vector<std::wstring> Rows(OVListEditor* editor) {
    std::vector<std::wstring> rows;
    OVListEditorList* list = editor->GetList();
    for (int i = 0; i < list->GetItemCount(); ++i) rows.push_back(ovtest::Wide(list->GetItemTextAt(i, 0)));
    return rows;
  }
  bool ButtonEnabled(OVListEditor* editor, const wchar_t* caption) {
    OVButton* button = editor->FindButton(Caption(caption));
    return button != nullptr && button->IsEnabled(false);
  }

  MemorySource source_;
  ovctrltest::FormWnd form_;
};

TEST_F(OVListEditorForm, Rebuild_RowsIndentedPerLevelAndTheFirstSelected) {
  OVListEditor* editor = MakeEditor(RECT{10, 10, 410, 310});
  EXPECT_EQ(Rows(editor), (std::vector<std::wstring>{L"A", L"    B", L"    C", L"        c1", L"        c2", L"D"}));
  EXPECT_EQ(editor->GetSelectedIndex(), 0);
  EXPECT_FALSE(editor->GetList()->IsHeaderShown());
  EXPECT_TRUE(editor->GetList()->IsSingleSelect());
  EXPECT_TRUE(editor->GetList()->GetBorder());
  // The entries in order; the separators have no button.
  std::vector<std::wstring> captions;
  for (int i = 0; i < editor->GetButtonCount(); ++i) captions.push_back(ovtest::Wide(editor->GetButton(i).caption));
  EXPECT_EQ(captions, (std::vector<std::wstring>{L"Add...", L"Edit...", L"Remove", L"<divider>", L"Move Up",
                                                 L"Move Down", L"<divider>", L"Nest", L"Unnest"}));
  EXPECT_FALSE(editor->GetButton(3).button.IsSet());
}

TEST_F(OVListEditorForm, Commands_NothingSelectedLeavesOnlyAddWhichAppends) {
  OVListEditor* editor = MakeEditor(RECT{10, 10, 410, 310});
  Select(editor, -1);
  EXPECT_EQ(editor->GetSelectedIndex(), -1);
  for (const wchar_t* caption : {L"Edit...", L"Remove", L"Move Up", L"Move Down", L"Nest", L"Unnest"}) {
    SCOPED_TRACE(caption);
    EXPECT_FALSE(editor->IsButtonEnabled(Caption(caption), -1));
    EXPECT_FALSE(ButtonEnabled(editor, caption)) << "the button follows the selection";
  }
  EXPECT_TRUE(ButtonEnabled(editor, L"Add..."));
  // Commands that need an item do nothing.
  editor->ExecuteButton(Caption(L"Remove"), RECT{});
  editor->ExecuteButton(Caption(L"Move Down"), RECT{});
  EXPECT_TRUE(source_.log.empty());
  editor->ExecuteButton(Caption(L"Add..."), RECT{});
  EXPECT_EQ(source_.log, (std::vector<std::wstring>{L"add at 6"}));
  EXPECT_EQ(editor->GetSelectedIndex(), 6) << "the new item is selected";
  EXPECT_EQ(Rows(editor).back(), L"New");
}

TEST_F(OVListEditorForm, Commands_MovesStayInsideTheParentAndNestingNeedsASibling) {
  OVListEditor* editor = MakeEditor(RECT{10, 10, 410, 310});
  struct Case {
    int index;
    bool up, down, nest, unnest;
  };
  const Case cases[] = {
      {0, false, true, false, false},  // A: first and top level
      {1, false, true, false, true},   // B: the first child of A
      {2, true, false, true, true},    // C: the next item after its children is A's next sibling
      {3, false, true, false, true},   // c1: the first child of C
      {4, true, false, true, true},    // c2
      {5, true, false, true, false},   // D: the last item, top level
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    Select(editor, c.index);
    EXPECT_EQ(editor->IsButtonEnabled(Caption(L"Move Up"), c.index), c.up);
    EXPECT_EQ(editor->IsButtonEnabled(Caption(L"Move Down"), c.index), c.down);
    EXPECT_EQ(editor->IsButtonEnabled(Caption(L"Nest"), c.index), c.nest);
    EXPECT_EQ(editor->IsButtonEnabled(Caption(L"Unnest"), c.index), c.unnest);
    EXPECT_EQ(ButtonEnabled(editor, L"Move Up"), c.up);
    EXPECT_EQ(ButtonEnabled(editor, L"Nest"), c.nest);
  }
  // The source may refuse a new parent, and overrule any rule.
  source_.refuseParent = true;
  EXPECT_FALSE(editor->IsButtonEnabled(Caption(L"Nest"), 2));
  EXPECT_FALSE(editor->IsButtonEnabled(Caption(L"Unnest"), 2));
  source_.refused = L"Add...";
  EXPECT_FALSE(editor->IsButtonEnabled(Caption(L"Add..."), 2));
}

TEST_F(OVListEditorForm, Execute_MovesNestsAndRemovesWithTheSelectionFollowing) {
  OVListEditor* editor = MakeEditor(RECT{10, 10, 410, 310});
  struct Step {
    int select;
    const wchar_t* command;
    const wchar_t* outline;
    int selected;
  };
  const Step steps[] = {
      // B moves down past C and C's two children.
      {1, L"Move Down", L"0A 1C 2c1 2c2 1B 0D", 4},
      // And back up past C with its children.
      {4, L"Move Up", L"0A 1B 1C 2c1 2c2 0D", 1},
      // D moves up past A's whole block.
      {5, L"Move Up", L"0D 0A 1B 1C 2c1 2c2", 0},
      // D moves down past A's whole block.
      {0, L"Move Down", L"0A 1B 1C 2c1 2c2 0D", 5},
      // C (with its children) goes under B.
      {2, L"Nest", L"0A 1B 2C 3c1 3c2 0D", 2},
      // And out again, after B.
      {2, L"Unnest", L"0A 1B 1C 2c1 2c2 0D", 2},
      // The last item goes: the new last one is selected.
      {5, L"Remove", L"0A 1B 1C 2c1 2c2", 4},
      {4, L"Remove", L"0A 1B 1C 2c1", 3},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.command);
    Select(editor, step.select);
    editor->ExecuteButton(Caption(step.command), RECT{});
    EXPECT_EQ(source_.Outline(), step.outline);
    EXPECT_EQ(editor->GetSelectedIndex(), step.selected);
    EXPECT_EQ(source_.selections.back(), step.selected) << "the source hears of the selection";
  }
  EXPECT_EQ(Rows(editor).size(), 4u);
}

TEST_F(OVListEditorForm, DeleteKey_RemovesOnlyWhenRemoveIsPossible) {
  OVListEditor* editor = MakeEditor(RECT{10, 10, 410, 310});
  OVListEditorList* list = editor->GetList();
  Select(editor, 5);
  list->OnKeyDown(VK_DELETE, 1, 0);
  EXPECT_EQ(source_.log, (std::vector<std::wstring>{L"remove D"}));
  // The source refuses "Remove": Delete does nothing.
  source_.refused = L"Remove";
  Select(editor, 0);
  list->OnKeyDown(VK_DELETE, 1, 0);
  EXPECT_EQ(source_.log.size(), 1u);
  // Nothing selected.
  source_.refused.clear();
  Select(editor, -1);
  list->OnKeyDown(VK_DELETE, 1, 0);
  EXPECT_EQ(source_.log.size(), 1u);
  // An editor without a "Remove" command.
  editor->CreateButtons(true, true, false, false, true, true);
  Select(editor, 0);
  list->OnKeyDown(VK_DELETE, 1, 0);
  EXPECT_EQ(source_.log.size(), 1u);
}

TEST_F(OVListEditorForm, CheckList_StatesFromTheSourceAndChangesBackToIt) {
  source_.items[1].check = 1;
  OVListEditor* editor = MakeEditor(RECT{10, 10, 410, 310}, true, true);
  OVListEditorList* list = editor->GetList();
  bool cascade = false;
  EXPECT_TRUE(list->IsCheckList());
  EXPECT_EQ(list->GetCheckState(list->GetItemAt(1), &cascade), 1);
  EXPECT_TRUE(source_.log.empty()) << "the rebuild tells the source nothing";
  list->ToggleItemCheck(list->GetItemAt(0));
  EXPECT_EQ(source_.items[0].check, 1);
  EXPECT_EQ(editor->GetSelectedIndex(), 0) << "checking does not select";
  editor->CheckAll(false);
  for (const Item& item : source_.items) EXPECT_EQ(item.check, 0);
}

TEST_F(OVListEditorForm, CommandsMenu_EntriesInTheMenuGrayedByTheRules) {
  OVListEditor* editor = MakeEditor(RECT{10, 10, 410, 310});
  editor->CreateButtons(true, true, true, true, true, true);
  Select(editor, 1);
  auto* menu = new OVNotificationWnd();
  OVMenuLevel* root = menu->Setup(OVWndRef(editor), nullptr);
  editor->BuildCommandsMenu(root);
  std::vector<std::wstring> items;
  for (int i = 0; i < root->GetItemCount(); ++i) {
    const OVMenuItem* item = root->GetItem(i);
    std::wstring text = item->HasFlag(OVMenuItem::Separator) ? L"-" : ovtest::Wide(item->text);
    if (item->HasFlag(OVMenuItem::Disabled)) text += L" (gray)";
    items.push_back(text);
  }
  // "Preset" is a button only; B cannot move up or nest.
  EXPECT_EQ(items, (std::vector<std::wstring>{L"Add...", L"Edit...", L"Remove", L"-", L"Move Up (gray)", L"Move Down",
                                              L"-", L"Nest (gray)", L"Unnest", L"-",
                                              L"Drag items to reorder list (gray)"}));
  EXPECT_EQ(root->GetItem(5)->id, OVListEditor::kCommandMenuId);
  delete menu;
}

TEST_F(OVListEditorForm, Layout_SixButtonsNeedTheirHeightElseOnlyCommands) {
  OVListEditor* editor = MakeEditor(RECT{10, 10, 410, 310}, false);
  editor->CreateButtons(true, true, true, true, true, true);
  const int h = GetWindowFrameSkinMetric();
  ASSERT_GT(h, 0);
  EXPECT_EQ(editor->GetButtonsHeight(), 6 * (h + 2) - 2);
  struct Case {
    int height;
    bool buttons;
  };
  const Case cases[] = {{6 * (h + 2) - 2, true}, {6 * (h + 2) - 3, false}, {300, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    editor->SetWindowPos(RECT{10, 10, 410, 10 + c.height}, 0, OVWndRef());
    EXPECT_EQ(editor->GetCommandsButton()->IsVisible(false), !c.buttons);
    for (int i = 0; i < editor->GetButtonCount(); ++i) {
      if (!editor->GetButton(i).button.IsSet()) continue;
      EXPECT_EQ(editor->GetButton(i).button->IsVisible(false), c.buttons);
    }
    const RECT list = editor->GetList()->GetRectInParent();
    const RECT column = (c.buttons ? editor->FindButton(Caption(L"Add...")) : editor->GetCommandsButton())
                            ->GetRectInParent();
    EXPECT_EQ(column.left - list.right, 8);
    EXPECT_EQ(column.right, 400);
    EXPECT_EQ(list.bottom, c.height);
  }
  // Top group from the top, the moves at the bottom with "Move Down" last.
  const RECT add = editor->FindButton(Caption(L"Add..."))->GetRectInParent();
  const RECT preset = editor->FindButton(Caption(L"Preset"))->GetRectInParent();
  const RECT up = editor->FindButton(Caption(L"Move Up"))->GetRectInParent();
  const RECT down = editor->FindButton(Caption(L"Move Down"))->GetRectInParent();
  EXPECT_EQ(add.top, 0);
  EXPECT_EQ(preset.top, 3 * (h + 2));
  EXPECT_EQ(down.bottom, 300);
  EXPECT_EQ(up.bottom, 300 - h - 2);
  // A disabled editor hides its buttons and gives its list the room.
  editor->Enable(false);
  EXPECT_FALSE(editor->FindButton(Caption(L"Add..."))->IsVisible(false));
  EXPECT_FALSE(editor->GetList()->IsEnabled(false));
  EXPECT_EQ(editor->GetList()->GetRectInParent().right, 400);
  editor->Enable(true);
  EXPECT_TRUE(editor->FindButton(Caption(L"Add..."))->IsVisible(false));
  EXPECT_FALSE(editor->FindButton(Caption(L"Move Up"))->IsEnabled(false)) << "A cannot move up";
}

TEST_F(OVListEditorForm, Factory_MakesAnEditorAndARichList) {
  form_.CreateAt(RECT{30, 30, 530, 430});
  OVWndRefT<OVListEditor> editor = form_.CreateListEditor(77);
  ASSERT_TRUE(editor.IsSet());
  EXPECT_TRUE(editor->IsKindOf("OVListEditor"));
  EXPECT_EQ(editor->GetDlgCtrlID(), 77);
  EXPECT_TRUE(editor->IsWindow());
  ASSERT_NE(editor->GetList(), nullptr);
  editor->SetSource(&source_);
  EXPECT_EQ(editor->GetList()->GetItemCount(), 6);

  OVWndRefT<OVReportCtrlRich> list = form_.CreateList();
  ASSERT_TRUE(list.IsSet());
  EXPECT_TRUE(list->IsKindOf("OVReportCtrl"));
  EXPECT_FALSE(list->IsSingleSelect());
  EXPECT_TRUE(list->GetBorder());
  EXPECT_FALSE(list->IsHeaderShown());
  EXPECT_FALSE(list->IsTileMode());
  EXPECT_EQ(list->GetColumnCount(), 1);
}

TEST_F(OVListEditorForm, Drag_MovesOneSiblingPerStepWithoutPassingTheRowUnderThePointer) {
  OVListEditor* editor = MakeEditor(RECT{10, 10, 410, 310});
  OVListEditorList* list = editor->GetList();
  auto rowMiddle = [&](int index) {
    RECT row{};
    EXPECT_TRUE(list->GetItemRectAt(index, row, false));
    return POINT{row.left + 10, (row.top + row.bottom) / 2};
  };
  auto drag = [&](int from, POINT to) {
    OVTypedArray<OVListItem*> items;
    items.Add(list->GetItemAt(from));
    return list->StartItemDrag(items, to.x, to.y);
  };
  // B over D's row: one step past C and its children, then no sibling further down.
  Select(editor, 1);
  const POINT onD = rowMiddle(5);
  EXPECT_TRUE(drag(1, onD));
  EXPECT_EQ(source_.Outline(), L"0A 1C 2c1 2c2 1B 0D");
  EXPECT_EQ(editor->GetSelectedIndex(), 4);
  EXPECT_FALSE(drag(4, onD)) << "B stays inside A";
  // D over c1's row: D passes A's block only when that does not carry it past c1 (it
  // would land at 0): it stays.
  Select(editor, 5);
  EXPECT_FALSE(drag(5, rowMiddle(3)));
  // D over A's row moves above A.
  EXPECT_TRUE(drag(5, rowMiddle(0)));
  EXPECT_EQ(source_.Outline(), L"0D 0A 1C 2c1 2c2 1B");
  // Above the list: the first row is the target.
  EXPECT_FALSE(drag(0, POINT{20, -5}));
  // No reordering, no drag; no tooltip either.
  OVString tip;
  EXPECT_TRUE(list->GetItemTooltipText(OVTipKey(), tip));
  EXPECT_EQ(ovtest::Wide(tip), L"Drag items to reorder list");
  editor->SetReordering(false);
  EXPECT_FALSE(drag(1, rowMiddle(0)));
  EXPECT_FALSE(list->GetItemTooltipText(OVTipKey(), tip));
}

TEST_F(OVListEditorForm, Activation_EditsAnItemAndAddsOnEmptySpace) {
  OVListEditor* editor = MakeEditor(RECT{10, 10, 410, 310});
  OVListEditorList* list = editor->GetList();
  Select(editor, 2);
  list->OnItemActivated(list->GetItemAt(2), 0, 0, false);
  EXPECT_EQ(source_.items[2].text, L"C*");
  EXPECT_EQ(editor->GetSelectedIndex(), 2);
  list->OnItemActivated(nullptr, 0, 0, false);
  EXPECT_EQ(source_.log.back(), L"add at 3") << "after the selected item";
  // Without the commands, activation does nothing.
  editor->CreateButtons(false, false, true, false, true, true);
  const size_t logged = source_.log.size();
  list->OnItemActivated(nullptr, 0, 0, false);
  list->OnItemActivated(list->GetItemAt(0), 0, 0, false);
  EXPECT_EQ(source_.log.size(), logged);
  EXPECT_EQ(source_.items[0].text, L"A");
}

TEST_F(OVListEditorForm, Window_ButtonsAndTheCommandsFormScreenshots) {
  OVListEditor* tall = MakeEditor(RECT{10, 10, 490, 260});
  tall->CreateButtons(true, true, true, true, true, true);
  Select(tall, 2);
  source_.items[3].check = 1;
  OVListEditor* low = MakeEditor(RECT{10, 280, 490, 390}, true, true);
  Select(low, 4);
  EXPECT_TRUE(low->GetCommandsButton()->IsVisible(false));
  form_.Invalidate(true, nullptr, true);
  ovuitest::PumpMessages();
  EXPECT_FALSE(ovtest::SaveWindowScreenshot(form_.GetHwnd(), L"list_editor.png").empty());
}

}  // namespace
