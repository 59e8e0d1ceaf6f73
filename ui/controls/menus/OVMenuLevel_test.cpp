// Building levels: items by path, separators, headers, insertion, text-check mode,
// sorting, host items, and the result filled from an item.

#include "ui/controls/menus/OVMenuLevel.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/OVTestStrings.h"
#include "ui/controls/menus/OVNotificationWnd.h"
#include "ui/controls/popups/OVPopupHost.h"

namespace {

// Tests how levels are built, sorted and read back, and how a result is filled from an item. The
// tests take their root level from an OVNotificationWnd and add items through the level's own
// methods. Texts joins the display texts with "|", so a single comparison checks order, number and
// marks; an item with an empty text, such as a separator, shows up as two bars in a row.
std::wstring Texts(const OVMenuLevel* level) {
  std::wstring texts;
  for (int i = 0; i < level->GetItemCount(); ++i) {
    if (i > 0) texts += L"|";
    texts += ovtest::Wide(level->GetItem(i)->displayText);
  }
  return texts;
}

TEST(OVMenuLevel, AddItemByPathMakesEachSubmenuOnce) {
  OVNotificationWnd menu;
  OVMenuLevel* root = menu.Setup(OVWndRef(), nullptr);
  root->AddItemByPath(7, OVString(L"Tools\\Options\\Colours"), 0, 70, OVString(L"x"), true);
  // The same path again finds "Tools" and "Options", then the existing leaf "Colours", and adds
  // nothing.
  root->AddItemByPath(7, OVString(L"Tools\\Options\\Colours"), 0, 70, OVString(L"x"), true);
  // Both submenus exist by now, so only "Fonts" is made; the false for choosable does not change
  // the submenus made before.
  root->AddItemByPath(8, OVString(L"Tools\\Options\\Fonts"), 0, 80, OVString(), false);
  root->AddItemByPath(9, OVString(L""), 0, 0, OVString(), false);  // nothing
  ASSERT_EQ(root->GetItemCount(), 1);
  OVMenuItem* tools = root->GetItem(0);
  ASSERT_NE(tools->submenu, nullptr);
  EXPECT_EQ(tools->id, 7);  // the submenus carry the leaf's id
  EXPECT_TRUE(tools->HasFlag(OVMenuItem::ChoosableSubmenu));
  ASSERT_EQ(tools->submenu->GetItemCount(), 1);
  OVMenuItem* options = tools->submenu->GetItem(0);
  ASSERT_NE(options->submenu, nullptr);
  EXPECT_EQ(Texts(options->submenu), L"Colours|Fonts");
  OVMenuItem* colours = options->submenu->GetItem(0);
  EXPECT_EQ(colours->data, 70);
  // The links are checked on both ends: an item points to the item whose submenu it lies in and to
  // the level that holds it.
  EXPECT_EQ(colours->parentItem, options);
  EXPECT_EQ(options->parentItem, tools);
  EXPECT_EQ(colours->level, options->submenu);

  // A leaf in the way ends the walk.
  root->AddItemByPath(1, OVString(L"Leaf"), 0, 0, OVString(), false);
  // "Leaf" exists but has no submenu, so the walk stops there and "Below" is dropped; the root
  // keeps its two items.
  root->AddItemByPath(2, OVString(L"Leaf\\Below"), 0, 0, OVString(), false);
  EXPECT_EQ(root->GetItem(1)->submenu, nullptr);
  EXPECT_EQ(root->GetItemCount(), 2);
}

TEST(OVMenuLevel, SeparatorsHeadersAndInsertion) {
  OVNotificationWnd menu;
  OVMenuLevel* root = menu.Setup(OVWndRef(), nullptr);
  root->AddHeader(OVString(L"Head"));
  root->AddSeparator();
  // The last item is a separator already, so this call adds nothing.
  root->AddSeparator();
  root->AppendItem(1, OVString(L"b"), 0, 0, OVString());
  // The negative index is clamped to 0, which puts the item before the header.
  root->InsertItem(-5, 2, OVString(L"first"), 0, 0, OVString(), OVString(L"tip"));
  root->InsertItem(99, 3, OVString(L"last"), 0, 0, OVString(), OVString());
  // The level holds first, Head, separator, b, last at this point; index 2 puts the new item in
  // front of the separator, which gives the order expected below.
  root->InsertItem(2, 4, OVString(L"middle"), 0, 0, OVString(), OVString());
  EXPECT_EQ(Texts(root), L"first|Head|middle||b|last");
  EXPECT_EQ(root->GetItem(1)->id, -1);
  EXPECT_TRUE(root->GetItem(1)->HasFlag(OVMenuItem::Header));
  EXPECT_TRUE(root->GetItem(3)->HasFlag(OVMenuItem::Separator));
  EXPECT_EQ(ovtest::Wide(root->GetItem(0)->tipText), L"tip");
  EXPECT_FALSE(root->GetItem(1)->IsSelectable());
  EXPECT_FALSE(root->GetItem(3)->IsSelectable());
  EXPECT_TRUE(root->GetItem(0)->IsSelectable());
}

TEST(OVMenuLevel, TextCheckModeAndSorting) {
  OVNotificationWnd menu;
  menu.SetColors(0, 0xFFFFFF, 0xFF0000, 0xFFFFFF, 0x808080, 0, 0x808080, true, true, true, true);
  OVMenuLevel* root = menu.Setup(OVWndRef(), nullptr);
  root->AppendItem(1, OVString(L"pear"), OVMenuItem::Checked, 0, OVString());
  root->AppendItem(2, OVString(L"Apple"), 0, 0, OVString());
  OVMenuLevel* sub = root->AddSubmenu(OVString(L"fruit"), 3, false, 0, OVString());
  sub->AppendItem(4, OVString(L"b"), 0, 0, OVString());
  sub->AppendItem(5, OVString(L"A"), 0, 0, OVString());
  EXPECT_EQ(ovtest::Wide(root->GetItem(0)->displayText), L"[X] pear");
  EXPECT_EQ(ovtest::Wide(root->GetItem(0)->text), L"pear");
  root->Sort(true);
  // By its plain text "pear" would come last; its place at the front shows that displayText is the
  // sort key.
  EXPECT_EQ(Texts(root), L"[X] pear|Apple|fruit");  // "[" sorts before the letters
  EXPECT_EQ(Texts(sub), L"A|b");
}

// A host with a fixed size of 10 by 10 and no window, just enough for its address to be stored and
// read back.
class NullHost : public OVPopupHost {
 public:
  OVWndRef CreatePopupWindow(const OVWndRef&) override { return OVWndRef(); }
  SIZE GetContentSize() override { return SIZE{10, 10}; }
  void OnPopupShown() override {}
  void OnClosing() override {}
  void OnPopupClosed() override {}
};

TEST(OVMenuLevel, HostItemsNameTheirHost) {
  OVNotificationWnd menu;
  OVMenuLevel* root = menu.Setup(OVWndRef(), nullptr);
  NullHost host;
  // The host lives on the stack, so it must be marked as not owned: a menu window deletes the
  // hosts it owns during its teardown.
  root->AddHostItem(&host, false);
  OVMenuItem* item = root->GetItem(0);
  EXPECT_EQ(host.GetMenu(), &menu);
  EXPECT_TRUE(item->HasFlag(OVMenuItem::EmbeddedWindow));
  EXPECT_TRUE(item->HasFlag(OVMenuItem::HostNotOwned));
  EXPECT_FALSE(item->IsSelectable());
  EXPECT_EQ(HostOfItem(item), &host);
  // Text that does not start with a hex digit must give null instead of a made-up pointer.
  item->extraText = OVString(L"zz");
  EXPECT_EQ(HostOfItem(item), nullptr);
}

TEST(OVMenuResult, FillFromAnItemCutsTheBufferAndCopiesTheChain) {
  OVNotificationWnd menu;
  OVMenuLevel* root = menu.Setup(OVWndRef(), nullptr);
  OVMenuLevel* sub = root->AddSubmenu(OVString(L"Sub"), 1, false, 5, OVString());
  // At 1500 characters the text is longer than the result's buffer, which keeps 1023 and the
  // terminator, while path keeps the full text after "Sub\".
  std::wstring longText(1500, L'x');
  OVMenuItem* item = sub->AppendItem(2, OVString(longText.c_str()), 0, 6, OVString(L"extra"));
  OVMenuResult result;
  result.FillFrom(item);
  EXPECT_EQ(result.id, 2);
  EXPECT_EQ(result.level, sub);
  EXPECT_EQ(std::wstring(result.textBuffer).size(), 1023u);
  EXPECT_EQ(ovtest::Wide(result.path), L"Sub\\" + longText);
  OVMenuResult copy(result);
  // The chain has one entry per item from the root down: 5 from the submenu item, then 6 from the
  // leaf.
  EXPECT_EQ(copy.pathData.GetCount(), 2);
  EXPECT_EQ(copy.pathData[0], 5);
  EXPECT_EQ(ovtest::Wide(copy.extraText), L"extra");
  // Clearing the copy must reset its id to -1 and empty both the buffer and the chain.
  copy.Clear();
  EXPECT_EQ(copy.id, -1);
  EXPECT_EQ(copy.textBuffer[0], L'\0');
  EXPECT_EQ(copy.pathTexts.GetCount(), 0);
}

}  // namespace
