// The edit field's input and looks in a windowless host with a measurer of fixed metrics:
// keys (Enter, Escape, Home and End, the vertical keys, Left and Right), the caret
// blink rate, mouse clicks, drags and multiple clicks, losing the focus, the cursor,
// read-only fields, and the context menu's items and commands.

#include "ui/controls/edit/OVEditCtrl.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ui/controls/OVControlsTestSupport.h"
#include "ui/controls/edit/OVEditTestSupport.h"
#include "ui/controls/edit/OVEditMarkup.h"
#include "ui/controls/menus/OVMenuItem.h"
#include "ui/controls/menus/OVMenuLevel.h"
#include "ui/controls/menus/OVNotificationWnd.h"

namespace {

using ovuitest::FakeMeasurer;

using ovctrltest::W;

// A field with a drop-down arrow, as the combo box's text part is.
class DropDownEdit : public OVEditCtrl {
 public:
  // A read-only field takes the focus when it has this button and refuses it otherwise; the cursor
  // and focus test compares the two.
  bool HasDropDownButton() override { return true; }
};

// The change timer's event (21) is left out: the input tests check the events a key or
// a click gives at once.
class EditInputFixture : public ovedittest::EditFixture {
 protected:
  // The listener records just these ids, so the tests can compare whole lists in order. As the
  // tests use them: 20 comes when editing starts again, 22 when it ends, 23 and 1000 with Enter,
  // 1001 with Escape, 1002 when the focus goes. A new id has to be added here before a test can
  // see it.
  EditInputFixture() : EditFixture({20, 22, 23, 1000, 1001, 1002}) {}
};

// Each test drives HandleKey, OnChar or an edit method directly and reads the caret, the anchor
// and the text afterwards. Offsets count UTF-16 units of the stored text, so in design view the
// tags count as well: in "<b>a" the letter stands at 3 and the place after it is 4.
class OVEditCtrlKeys : public EditInputFixture {
 protected:
  // An active field holding text (mark-up in design view) with its ends where an owner
  // put them, on the first line: inside a pair or past the end as well.
  OVEditCtrl* AddActiveWithEnds(bool design, const wchar_t* text, int anchor, int caret) {
    // The field is one line high, and the positions below all lie in token 0.
    OVEditCtrl* edit = Add(RECT{0, 0, 300, 25});
    if (design) {
      edit->SetMarkup(OVString(text));
    } else {
      edit->OVEditCore::SetText(OVString(text), 0, 0);
    }
    // The text is laid out before the field is activated.
    host.Relayout(true);
    edit->Activate(nullptr, 0);
    // The ends are set after Activate, so that no caret or selection placed by the activation can
    // replace them. They are written straight into the members, which is how an offset inside a
    // pair gets past the keys and the mouse.
    edit->anchor = edit->MakePosition(0, anchor);
    edit->caret = edit->MakePosition(0, caret);
    return edit;
  }
};

// HandleKey returns false in all three steps, so the return value does not tell whether Escape did
// something; the text, the editing flag and the events do. The order matters: Shift+Escape on an
// editing field, then plain Escape to end editing, then Shift+Escape on the field that has just
// stopped.
TEST_F(OVEditCtrlKeys, Escape_EndsEditingOrWithShiftEmptiesTheField) {
  OVEditCtrl* edit = Editing(L"text", false);
  EXPECT_FALSE(edit->HandleKey(VK_ESCAPE, false, true));
  EXPECT_EQ(W(edit->GetText()), L"");
  EXPECT_TRUE(edit->editing) << "Shift+Escape keeps editing";
  EXPECT_EQ(listener.events, (std::vector<int>{22, 20})) << "emptied like SetText, then editing again";
  listener.events.clear();
  EXPECT_FALSE(edit->HandleKey(VK_ESCAPE, false, false));
  EXPECT_FALSE(edit->editing);
  EXPECT_EQ(listener.events, (std::vector<int>{22, 1001}));
  listener.events.clear();
  EXPECT_FALSE(edit->HandleKey(VK_ESCAPE, false, true));
  EXPECT_TRUE(edit->editing) << "Shift+Escape starts editing again";
}

// Two separate answers are tested. HandleKey does the field's own work and returns false in every
// step here, while WantsKey says whether the field claims Enter for itself: no by default, yes
// with notifyEnter or in a field of several lines.
TEST_F(OVEditCtrlKeys, Enter_FiresCommitAndStillReachesTheDialog) {
  OVEditCtrl* edit = Editing(L"text", false);
  EXPECT_FALSE(edit->HandleKey(VK_RETURN, false, false));
  EXPECT_EQ(listener.events, std::vector<int>{1000});
  EXPECT_FALSE(edit->WantsKey(VK_RETURN));
  listener.events.clear();
  edit->notifyEnter = true;
  EXPECT_TRUE(edit->WantsKey(VK_RETURN));
  EXPECT_FALSE(edit->HandleKey(VK_RETURN, false, false));
  EXPECT_EQ(listener.events, (std::vector<int>{23, 1000})) << "23 comes first";
  listener.events.clear();
  edit->notifyEnter = false;
  // With endOnEnter neither 1000 nor 23 is fired; the list holds just the 22 of the ended editing.
  edit->endOnEnter = true;
  EXPECT_FALSE(edit->HandleKey(VK_RETURN, false, false));
  EXPECT_FALSE(edit->editing);
  EXPECT_EQ(listener.events, std::vector<int>{22}) << "ends editing instead of committing";
  // A field of several lines takes Enter as text. The break is stored as "\r\n", though other
  // texts in these tests are set with a bare "\n".
  OVEditCtrl* lines = Editing(L"one", true, RECT{0, 30, 300, 130});
  EXPECT_FALSE(lines->HandleKey(VK_RETURN, false, false));
  EXPECT_EQ(W(lines->GetText()), L"one\r\n");
  EXPECT_TRUE(lines->WantsKey(VK_RETURN));
}

TEST_F(OVEditCtrlKeys, HomeEnd_LineOrWholeText) {
  // Offsets in this text: "first" is 0 to 4 with its break at 5, "second" is 6 to 11 with its
  // break at 12, "third" is 13 to 17, and the end is 18.
  OVEditCtrl* edit = Editing(L"first\nsecond\nthird", true, RECT{0, 0, 300, 200});
  edit->caret = edit->anchor = edit->MakePosition(0, 9);  // inside "second"
  edit->HandleKey(VK_HOME, false, false);
  EXPECT_EQ(edit->caret.offset, 6);
  edit->HandleKey(VK_END, false, false);
  EXPECT_EQ(edit->caret.offset, 12) << "before the line break";
  // Shift moves the caret and leaves the anchor at 12, so this step also makes the selection that
  // the next one depends on.
  edit->HandleKey(VK_HOME, false, true);
  EXPECT_EQ(edit->caret.offset, 6);
  EXPECT_EQ(edit->anchor.offset, 12);
  // The same key went to 12 without a selection. Now that 6 to 12 is selected it goes on to 18, so
  // End depends on the selection as well as on the line.
  edit->HandleKey(VK_END, false, true);
  EXPECT_EQ(edit->caret.offset, 18) << "with a selection: the end of the whole text";
  edit->caret = edit->anchor = edit->MakePosition(0, 9);
  edit->HandleKey(VK_HOME, true, false);
  EXPECT_EQ(edit->caret.offset, 0) << "Ctrl+Home";
  OVEditCtrl* single = Editing(L"abc def", false, RECT{0, 250, 300, 275});
  single->caret = single->anchor = single->MakePosition(0, 3);
  single->HandleKey(VK_HOME, false, false);
  EXPECT_EQ(single->caret.offset, 0);
  single->HandleKey(VK_END, false, false);
  EXPECT_EQ(single->caret.offset, 7);
}

TEST_F(OVEditCtrlKeys, UpDownAndPages_MoveByLinesNeverPastTheLast) {
  std::wstring text;
  // Twenty numbered lines and "end" make 21 lines, 0 to 20.
  for (int i = 0; i < 20; ++i) text += L"line" + std::to_wstring(i) + L"\n";
  text += L"end";
  OVEditCtrl* edit = Editing(text.c_str(), true, RECT{0, 0, 300, 120});
  edit->caret = edit->anchor = edit->MakePosition(0, 0);
  edit->HandleKey(VK_DOWN, false, false);
  EXPECT_EQ(LineOf(edit, edit->caret), 1);
  edit->HandleKey(VK_NEXT, false, false);
  EXPECT_EQ(LineOf(edit, edit->caret), 9);
  EXPECT_GT(edit->scrollY, 0) << "scrolled to keep the caret's line in view";
  edit->HandleKey(VK_NEXT, false, false);
  edit->HandleKey(VK_NEXT, false, false);
  EXPECT_EQ(edit->caret, edit->EndPosition()) << "never past the last line";
  edit->HandleKey(VK_UP, false, true);
  EXPECT_EQ(LineOf(edit, edit->caret), 19);
  EXPECT_EQ(edit->anchor, edit->EndPosition()) << "Shift extends";
  edit->HandleKey(VK_PRIOR, false, false);
  EXPECT_EQ(LineOf(edit, edit->caret), 11);
  OVEditCtrl* single = Editing(L"abc", false, RECT{0, 250, 300, 275});
  // The key counts as handled here, unlike Escape and Enter, which return false even when they end
  // editing.
  EXPECT_TRUE(single->HandleKey(VK_DOWN, false, false));
  EXPECT_FALSE(single->editing) << "Down in a single-line field ends editing";
}

// With a selection, a plain arrow goes to the selection's edge on its own side and does not step a
// character further. The first case has the caret after the anchor and the second has it before,
// so the edge must come from the lower or higher offset, not from the caret.
TEST_F(OVEditCtrlKeys, LeftRight_CollapseTheSelectionTowardsTheKey) {
  OVEditCtrl* edit = Editing(L"abcdef", false);
  edit->anchor = edit->MakePosition(0, 1);
  edit->caret = edit->MakePosition(0, 4);
  edit->HandleKey(VK_LEFT, false, false);
  EXPECT_EQ(edit->caret.offset, 1);
  EXPECT_EQ(edit->anchor.offset, 1);
  edit->anchor = edit->MakePosition(0, 4);
  edit->caret = edit->MakePosition(0, 1);
  edit->HandleKey(VK_RIGHT, false, false);
  EXPECT_EQ(edit->caret.offset, 4);
  EXPECT_EQ(edit->anchor.offset, 4);
  edit->HandleKey(VK_LEFT, false, true);
  EXPECT_EQ(edit->caret.offset, 3);
  EXPECT_EQ(edit->anchor.offset, 4);
  // The selection is 3 to 4 at this point. Ctrl+Right goes to the end of the word at 6 and drops
  // it.
  edit->HandleKey(VK_RIGHT, true, false);
  EXPECT_EQ(edit->caret.offset, 6);
  EXPECT_TRUE(edit->HandleKey('A', true, false));
  EXPECT_EQ(edit->anchor.offset, 0);
  EXPECT_EQ(edit->caret.offset, 6);
}

// A read-only field (a drop-down list's text part, a licence) holds the focus and takes
// keys, but none of them changes its text: also not undo, redo or formatting, though
// its earlier texts are on the undo stack.
TEST_F(OVEditCtrlKeys, ReadOnly_NoKeyChangesTheText) {
  // Two texts are set one after the other, so that an undo has "first" to go back to. Without that
  // entry Ctrl+Z would change nothing anyway and the case would prove nothing.
  OVEditCtrl* edit = Add(RECT{0, 0, 300, 25}, +[](OVEditCtrl* e) { e->formatMenu = true; });
  edit->SetMarkup(OVString(L"first"));
  edit->SetMarkup(OVString(L"second"));
  edit->readOnly = 1;
  struct Case {
    const char* what;
    int key;
    bool ctrl;
    bool shift;
  } cases[] = {
      {"Ctrl+Z", 'Z', true, false},      {"Ctrl+Y", 'Y', true, false},      {"Ctrl+B", 'B', true, false},
      {"Ctrl+I", 'I', true, false},      {"Ctrl+U", 'U', true, false},      {"Delete", VK_DELETE, false, false},
      {"Backspace", VK_BACK, false, false}, {"Ctrl+X", 'X', true, false}, {"Shift+Delete", VK_DELETE, false, true},
      {"Shift+Escape", VK_ESCAPE, false, true},
  };
  // All cases run on the same field, so a key that did change the text would make the later cases
  // fail too; the trace names the first one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The selection is set again for every key, since a key may move the ends. With offsets 1 to 3
    // selected, Delete, Backspace and Cut have something to remove.
    edit->caret = edit->MakePosition(0, 3);
    edit->anchor = edit->MakePosition(0, 1);
    edit->HandleKey(c.key, c.ctrl, c.shift);
    EXPECT_EQ(W(edit->GetText()), L"second");
    EXPECT_EQ(W(edit->OVEditCore::GetText(false, 1)), L"second") << "no mark-up added";
  }
  // This is the counter-check: the undo entry was there all along, and only the read-only state
  // held it back.
  edit->readOnly = 0;
  edit->HandleKey('Z', true, false);
  EXPECT_EQ(W(edit->GetText()), L"first") << "an editable field undoes";
}

// An owner may replace the text by a shorter one while the caret and the anchor lie
// further on; they come inside the new text, and the key that follows acts there
// (Backspace acts whether or not the field is editing).
TEST_F(OVEditCtrlKeys, SetText_AShorterTextTakesTheCaretAndAnchorInsideIt) {
  // In the second case both ends, 40 and 10, come to 2. The selection is empty then, so Backspace
  // removes one character and leaves "h". In the last case offset 2 lies inside the text but
  // between the halves of the pair, which takes 1 and 2; both ends go back to 1, and Backspace
  // removes the "a" before them.
  const struct {
    const char* name;
    int typed;  // units of text typed first, the caret left at its end
    int anchor;
    const wchar_t* set;
    int key;
    bool shift;
    const wchar_t* after;
    int anchorAfter;
    int caretAfter;
  } cases[] = {
      {"Backspace after a long text", 200000, 200000, L"hi", VK_BACK, false, L"h", 1, 1},
      {"Backspace with a selection past the end", 40, 10, L"hi", VK_BACK, false, L"h", 1, 1},
      {"Delete at the new end", 40, 40, L"hi", VK_DELETE, false, L"hi", 2, 2},
      {"Shift+Left from the new end", 40, 40, L"hi", VK_LEFT, true, L"hi", 2, 1},
      {"Right at the new end", 40, 40, L"hi", VK_RIGHT, false, L"hi", 2, 2},
      {"an end inside a pair of the new text", 2, 2, L"a\xD83D\xDE00", VK_BACK, false, L"\xD83D\xDE00", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OVEditCtrl* edit = Editing(L"", false);
    // The insertion leaves the caret after the typed text, so only the anchor has to be set by
    // hand before the text is replaced.
    edit->InsertText(OVString(std::wstring(static_cast<size_t>(c.typed), L'x').c_str()), false, false, 0);
    edit->anchor = edit->MakePosition(0, c.anchor);
    edit->OVEditCore::SetText(OVString(c.set), 1, 0);
    const int length = edit->GetToken(0)->GetLength();
    // The ends are checked before any key is sent: SetText itself has to bring them inside, and
    // the key must not be what repairs them.
    EXPECT_LE(edit->caret.offset, length);
    EXPECT_LE(edit->anchor.offset, length);
    edit->HandleKey(c.key, false, c.shift);
    EXPECT_EQ(W(edit->GetText()), c.after);
    EXPECT_EQ(edit->anchor, edit->MakePosition(0, c.anchorAfter));
    EXPECT_EQ(edit->caret, edit->MakePosition(0, c.caretAfter));
  }
  // Ends an owner set past the text itself are brought inside it by the next key.
  OVEditCtrl* edit = Editing(L"abc", false, RECT{0, 250, 300, 275});
  // Here the ends are moved without SetText, so HandleKey has to bring them in: 90 becomes 3, and
  // Backspace then takes the "c".
  edit->caret = edit->anchor = edit->MakePosition(0, 90);
  edit->HandleKey(VK_BACK, false, false);
  EXPECT_EQ(W(edit->GetText()), L"ab");
  EXPECT_EQ(edit->caret, edit->MakePosition(0, 2));
}

// A character above U+FFFF is two UTF-16 units; the keys, the mouse, the word moves and
// typing take both or neither, in plain and in design view.
TEST_F(OVEditCtrlKeys, Surrogates_KeysDeleteMoveAndSelectWholeCharacters) {
// The pair is a separate literal so that it can be joined to letters. A hexadecimal escape runs on
// over all the hex digits that follow, so a "b" written straight after \xDE00 would become part of
// the escape; joining literals happens after the escapes are read.
#define OV_FACE L"\xD83D\xDE00"
  // In "a", pair, "b" the pair takes offsets 1 and 2, and "b" stands at 3, so a correct result
  // never shows a 2. The lone surrogate case starts with a second half that has no first half,
  // followed by a whole pair: Backspace at 2 must take one unit and leave the pair alone. In
  // design view "<b>" takes 0 to 2, which puts the pair at 4 and 5.
  const struct {
    const char* name;
    bool design;
    const wchar_t* text;
    int anchor;
    int caret;
    int key;
    bool ctrl;
    bool shift;
    const wchar_t* after;  // as stored
    int anchorAfter;
    int caretAfter;
  } cases[] = {
      {"Backspace after the pair", false, L"a" OV_FACE L"b", 3, 3, VK_BACK, false, false, L"ab", 1, 1},
      {"Delete before the pair", false, L"a" OV_FACE L"b", 1, 1, VK_DELETE, false, false, L"ab", 1, 1},
      {"Right over the pair", false, L"a" OV_FACE L"b", 1, 1, VK_RIGHT, false, false, L"a" OV_FACE L"b", 3, 3},
      {"Left over the pair", false, L"a" OV_FACE L"b", 3, 3, VK_LEFT, false, false, L"a" OV_FACE L"b", 1, 1},
      {"Shift+Right selects the pair", false, L"a" OV_FACE L"b", 1, 1, VK_RIGHT, false, true, L"a" OV_FACE L"b", 1,
       3},
      {"Shift+Left selects the pair", false, L"a" OV_FACE L"b", 3, 3, VK_LEFT, false, true, L"a" OV_FACE L"b", 3, 1},
      {"Ctrl+Right passes the pair", false, OV_FACE L" b", 0, 0, VK_RIGHT, true, false, OV_FACE L" b", 3, 3},
      {"Ctrl+Left passes the pair", false, L"a " OV_FACE, 4, 4, VK_LEFT, true, false, L"a " OV_FACE, 2, 2},
      {"two pairs, Backspace takes one", false, OV_FACE OV_FACE, 4, 4, VK_BACK, false, false, OV_FACE, 2, 2},
      {"a lone surrogate goes alone", false, L"a\xDE00" OV_FACE, 2, 2, VK_BACK, false, false, L"a" OV_FACE, 1, 1},
      {"design view: Backspace after the pair", true, L"<b>a" OV_FACE L"</b>", 6, 6, VK_BACK, false, false,
       L"<b>a</b>", 4, 4},
      {"design view: Delete before the pair", true, L"<b>a" OV_FACE L"</b>", 4, 4, VK_DELETE, false, false,
       L"<b>a</b>", 4, 4},
      {"design view: Left over the pair", true, L"<b>a" OV_FACE L"b</b>", 6, 6, VK_LEFT, false, false,
       L"<b>a" OV_FACE L"b</b>", 4, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OVEditCtrl* edit = AddActiveWithEnds(c.design, c.text, c.anchor, c.caret);
    edit->HandleKey(c.key, c.ctrl, c.shift);
    EXPECT_EQ(W(edit->OVEditCore::GetText(false, 1)), c.after);
    EXPECT_EQ(edit->anchor, edit->MakePosition(0, c.anchorAfter));
    EXPECT_EQ(edit->caret, edit->MakePosition(0, c.caretAfter));
    // The field is taken out of the host, so each case starts with a new one and no earlier text
    // or undo steps.
    host.RemoveChildRef(OVWndRef(edit));
  }
  // The pair's first unit has the cell of the whole character, its second a cell of no
  // width: a click on either half of the character stands before or after the whole pair.
  OVEditCtrl* edit = Editing(L"a" OV_FACE L"b", false, RECT{0, 50, 300, 75});
  // This is a plain text on one line, so the index of a cell equals the offset of its unit: cell 1
  // is the pair's first half and cell 2 its second.
  const OVEditCell pair = edit->layout.GetCell(1);
  EXPECT_EQ(pair.width, 2 * FakeMeasurer::kCharWidth) << "measured whole";
  EXPECT_EQ(edit->layout.GetCell(2).width, 0);
  const RECT& line = edit->layout.GetLine(pair.line);
  const int y = (line.top + line.bottom) / 2;
  OVEditPosition position;
  // Every pixel of the pair is tried, not just one on each side. The middle pixel still counts as
  // the left half, which is why the comparison below includes it, and no pixel may give offset 2.
  for (int x = pair.x; x < pair.x + pair.width; ++x) {
    SCOPED_TRACE(x - pair.x);
    // The loop stops when no position is found, as the variable would still hold the one from the
    // pixel before.
    ASSERT_TRUE(edit->PositionFromPoint(x, y, false, true, false, position));
    EXPECT_EQ(position.offset, x <= pair.x + pair.width / 2 ? 1 : 3) << "before the pair in its left half";
  }
  edit->caret = edit->anchor = edit->MakePosition(0, 1);
  // The selection runs from 0 to 3: the "a" and both units of the pair. An end at 2 would cut the
  // pair.
  edit->SelectWord();
  EXPECT_EQ(edit->anchor.offset, 0);
  EXPECT_EQ(edit->caret.offset, 3) << "a double click selects no half";
  // Typed, a pair arrives as two characters; it goes in, and is undone, as one.
  OVEditCtrl* typed = Editing(L"a", false, RECT{0, 100, 300, 125});
  // Windows sends such a character as two WM_CHAR messages, one for each half. After the first
  // call the text ends in a half, and the second has to complete it and join the same undo step;
  // otherwise one Ctrl+Z would leave the first half behind.
  typed->OnChar(0xD83D, 1, 0);
  typed->OnChar(0xDE00, 1, 0);
  EXPECT_EQ(W(typed->GetText()), L"a" OV_FACE);
  typed->HandleKey('Z', true, false);
  EXPECT_EQ(W(typed->GetText()), L"a");
#undef OV_FACE
}

// An owner may leave an end between the two halves of a pair. Every edit first brings
// both ends to the pair's start: nothing goes in between the halves, and a selection that
// held only half the pair holds nothing then, so nothing goes, nor the character beside it.
TEST_F(OVEditCtrlKeys, Surrogates_EditsBringAnEndInsideAPairToItsStartFirst) {
#define OV_FACE L"\xD83D\xDE00"
  // One value for each way into an edit: typing, pasting, the two delete keys, DeleteSelection
  // called directly, Cut and a formatting command. Each has to correct the ends itself, so a new
  // kind of edit needs its own value and cases here.
  enum Edit { kType, kPastePair, kBackspace, kDelete, kDeleteSelectionOnly, kDeleteSelectionBackward, kCut, kItalic };
  // Typing over 2 to 4 shows the rule: the 2 goes back to 1, so the whole pair and the "b" are
  // replaced by the "x", and the caret ends at 2. For italic, 3 to 5 becomes 3 to 4, which holds
  // just the letter. With "<i>" put in, the letter stands at 6 and the caret after it at 7, while
  // the anchor stays at 3 before the tag.
  const struct {
    const char* name;
    bool design;
    const wchar_t* text;
    int anchor;
    int caret;
    Edit edit;
    const wchar_t* after;  // as stored
    int anchorAfter;
    int caretAfter;
  } cases[] = {
      {"typing with the caret inside the pair", false, L"a" OV_FACE L"b", 2, 2, kType, L"ax" OV_FACE L"b", 2, 2},
      {"typing over half the pair", false, L"a" OV_FACE L"b", 1, 2, kType, L"ax" OV_FACE L"b", 2, 2},
      {"typing over half the pair, the caret first", false, L"a" OV_FACE L"b", 2, 1, kType, L"ax" OV_FACE L"b", 2,
       2},
      {"typing over the pair's second half and what follows", false, L"a" OV_FACE L"b", 2, 4, kType, L"ax", 2, 2},
      {"pasting a pair inside the pair", false, L"a" OV_FACE L"b", 2, 2, kPastePair, L"a" OV_FACE OV_FACE L"b", 3,
       3},
      {"Backspace over half the pair", false, L"a" OV_FACE L"b", 1, 2, kBackspace, L"a" OV_FACE L"b", 1, 1},
      {"Delete over half the pair", false, L"a" OV_FACE L"b", 2, 1, kDelete, L"a" OV_FACE L"b", 1, 1},
      {"Backspace with the caret inside the pair", false, L"a" OV_FACE L"b", 2, 2, kBackspace, OV_FACE L"b", 0, 0},
      {"Delete with the caret inside the pair", false, L"a" OV_FACE L"b", 2, 2, kDelete, L"ab", 1, 1},
      {"DeleteSelection (0) over half the pair", false, L"a" OV_FACE L"b", 1, 2, kDeleteSelectionOnly,
       L"a" OV_FACE L"b", 1, 1},
      {"DeleteSelection (-1) over half the pair", false, L"a" OV_FACE L"b", 2, 1, kDeleteSelectionBackward,
       L"a" OV_FACE L"b", 1, 1},
      {"DeleteSelection (0) without a selection", false, L"a" OV_FACE L"b", 3, 3, kDeleteSelectionOnly,
       L"a" OV_FACE L"b", 3, 3},
      {"Cut of half the pair", false, L"a" OV_FACE L"b", 1, 2, kCut, L"a" OV_FACE L"b", 1, 1},
      {"design view: typing with the caret inside the pair", true, L"<b>a" OV_FACE L"</b>", 5, 5, kType,
       L"<b>ax" OV_FACE L"</b>", 5, 5},
      {"design view: Backspace over half the pair", true, L"<b>a" OV_FACE L"</b>", 4, 5, kBackspace,
       L"<b>a" OV_FACE L"</b>", 4, 4},
      {"design view: italic from the letter to inside the pair", true, L"<b>a" OV_FACE L"</b>", 3, 5, kItalic,
       L"<b><i>a</i>" OV_FACE L"</b>", 3, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OVEditCtrl* edit = AddActiveWithEnds(c.design, c.text, c.anchor, c.caret);
    switch (c.edit) {
      case kType:
        edit->OnChar('x', 1, 0);
        break;
      case kPastePair:
        edit->InsertText(OVString(OV_FACE), false, false, 0);
        break;
      case kBackspace:
        // Whether there is a selection is decided before the ends are corrected. With 1 and 2
        // there was one, so it shrinks to nothing and the text stays. With 2 and 2 there was none,
        // so the caret goes to 1 and Backspace removes the "a". Deciding afterwards would make the
        // first case delete the "a" as well.
        edit->HandleKey(VK_BACK, false, false);
        break;
      case kDelete:
        edit->HandleKey(VK_DELETE, false, false);
        break;
      case kDeleteSelectionOnly:
        // With 0 the call removes a selection and nothing else: in the case with both ends at 3
        // the text and the caret stay as they are.
        edit->DeleteSelection(0);
        break;
      case kDeleteSelectionBackward:
        edit->DeleteSelection(-1);
        break;
      case kCut:
        edit->Cut();
        break;
      case kItalic: {
        // The command is given as the menu would give it, with the id alone; the range to format
        // comes from the anchor and the caret.
        OVMenuResult italic;
        italic.id = OVEditCtrl::kCmdItalic;
        edit->HandleMenuCommand(italic);
        break;
      }
    }
    EXPECT_EQ(W(edit->OVEditCore::GetText(false, 1)), c.after);
    EXPECT_EQ(edit->anchor, edit->MakePosition(0, c.anchorAfter));
    EXPECT_EQ(edit->caret, edit->MakePosition(0, c.caretAfter));
    host.RemoveChildRef(OVWndRef(edit));
  }
#undef OV_FACE
}

// Numbers outside 100 to 1000 go to the nearer limit, but "-1" is not raised to 100: like an empty
// text or one that is no number, it gives the default.
TEST(OVEditCtrlBlink, RateIsClampedAndDefaultsTo530) {
  const struct {
    const wchar_t* text;
    int rate;
  } cases[] = {{L"50", 100}, {L"5000", 1000}, {L"700", 700}, {L"", 530}, {L"-1", 530}, {L"fast", 530}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ovui::EditBlinkRateFromText(OVString(c.text)), c.rate);
  }
  // The blend takes about six tenths of the first colour and four tenths of the second, channel by
  // channel. From 200 to 0 that is 120, from 0 to 200 it is 79 and not 80, and a channel that is
  // 100 in both stays 100. The expected values depend on the rounding, so an equivalent formula in
  // floating point could fail here.
  EXPECT_EQ(ovui::BlendCueColour(RGB(0, 0, 0), RGB(255, 255, 255)), RGB(101, 101, 101));
  EXPECT_EQ(ovui::BlendCueColour(RGB(200, 100, 0), RGB(0, 100, 200)), RGB(120, 100, 79)) << "shifts round down";
}

class OVEditCtrlMouse : public EditInputFixture {};

// In this text "big" takes offsets 6 to 8 and the whole is 15 units long. The steps build on each
// other: the press sets the anchor and takes the capture, the moves shift the caret, and the
// release ends the drag.
TEST_F(OVEditCtrlMouse, Click_ActivatesDragSelectsDoubleAndTripleClickSelect) {
  OVEditCtrl* edit = Add(RECT{0, 0, 300, 25});
  edit->OVEditCore::SetText(OVString(L"hello big world"), 0, 0);
  host.Relayout(true);
  // Otherwise the first click could select the whole text instead of placing the caret where the
  // pointer is.
  edit->selectAllOnActivate = false;
  int y = (edit->layout.GetLine(0).top + edit->layout.GetLine(0).bottom) / 2;
  // Each character has the same width in the fake measurer, so an offset turns into a pixel by
  // multiplying. The one pixel added in the calls below keeps the point just inside the character,
  // whose left half belongs to the offset before it.
  auto xAt = [&](int offset) { return edit->textRect.left + offset * FakeMeasurer::kCharWidth; };
  edit->OnLButtonDown(xAt(2) + 1, y);
  EXPECT_TRUE(edit->editing);
  EXPECT_TRUE(edit->HasCapture());
  EXPECT_EQ(edit->caret.offset, 2);
  edit->TrackMouse(xAt(9) + 1, y);
  EXPECT_EQ(edit->anchor.offset, 2);
  EXPECT_EQ(edit->caret.offset, 9) << "the selection follows the pointer";
  edit->OnLButtonUp(xAt(9) + 1, y);
  EXPECT_FALSE(edit->HasCapture());
  edit->TrackMouse(xAt(12), y);
  EXPECT_EQ(edit->caret.offset, 9) << "no drag after the release";
  // The drag left 2 to 9 selected. The caret is put inside "big" with no selection, so the 6 and 9
  // that follow must come from the double click.
  edit->caret = edit->anchor = edit->MakePosition(0, 7);
  edit->OnLButtonDblClk(xAt(7), y);
  EXPECT_EQ(edit->anchor.offset, 6);
  EXPECT_EQ(edit->caret.offset, 9);
  edit->OnTripleClick(xAt(7), y);
  EXPECT_EQ(edit->anchor.offset, 0);
  EXPECT_EQ(edit->caret.offset, 15);
}

TEST_F(OVEditCtrlMouse, FocusLeaving_EndsEditingAndTellsTheOwner) {
  OVEditCtrl* edit = Editing(L"abc", false);
  OVEditCtrl* other = Add(RECT{0, 50, 300, 75});
  listener.events.clear();
  // A windowless host has no Win32 focus to move: the composite's calls are made here.
  edit->OnKillFocus(OVWndRef(other));
  // The calls come in this order: the field losing the focus first, then the one gaining it, each
  // told about the other.
  other->OnSetFocus(OVWndRef(edit));
  EXPECT_FALSE(edit->editing);
  EXPECT_EQ(listener.events, (std::vector<int>{22, 1002}));
  EXPECT_TRUE(other->editing) << "the focus arriving starts editing";
  listener.events.clear();
  // Each condition is set alone and cleared before the next, so every check stands for one reason
  // to go on editing. In the last one both flags are off and the focus goes to the field itself.
  other->dropDownOpen = true;
  other->OnKillFocus(OVWndRef(edit));
  EXPECT_TRUE(other->editing) << "not while the drop-down is open";
  other->dropDownOpen = false;
  other->menuOpen = true;
  other->OnKillFocus(OVWndRef(edit));
  EXPECT_TRUE(other->editing) << "nor while the context menu runs";
  other->menuOpen = false;
  other->OnKillFocus(OVWndRef(other));
  EXPECT_TRUE(other->editing) << "nor when the focus stays inside";
}

// A plain read-only field shows the arrow over its text and refuses both the focus and editing. A
// drop-down button changes the answer about the focus, since such a field still has to be reached
// to open its list.
TEST_F(OVEditCtrlMouse, CursorAndFocus_ReadOnlyFields) {
  OVEditCtrl* edit = Add(RECT{0, 0, 300, 25});
  edit->OVEditCore::SetText(OVString(L"abc"), 0, 0);
  host.Relayout(true);
  int y = (edit->layout.GetLine(0).top + edit->layout.GetLine(0).bottom) / 2;
  EXPECT_EQ(edit->GetCursorAt(edit->textRect.left + 3, y), OVEditCtrl::kBeamCursor);
  EXPECT_TRUE(edit->CanTakeFocus());
  edit->readOnly = 1;
  EXPECT_EQ(edit->GetCursorAt(edit->textRect.left + 3, y), OVEditCtrl::kArrowCursor);
  EXPECT_FALSE(edit->CanTakeFocus());
  EXPECT_FALSE(edit->Activate(nullptr, -1)) << "only the focus moves";
  EXPECT_FALSE(edit->editing);
  auto* dropDown = Add<DropDownEdit>(RECT{0, 30, 300, 55}, +[](DropDownEdit* e) { e->readOnly = 1; });
  EXPECT_TRUE(dropDown->CanTakeFocus());
  // No text is ever set in this field, so there is no token under the point even though it lies
  // inside the rectangle.
  OVEditCtrl* empty = Add(RECT{0, 60, 300, 85});
  host.Relayout(true);
  EXPECT_EQ(empty->GetCursorAt(20, 72), OVEditCtrl::kArrowCursor) << "no token at all";
}

TEST_F(OVEditCtrlMouse, Timers_BlinkTheCaretWhileEditing) {
  OVEditCtrl* edit = Editing(L"abc", false);
  host.Advance(50);
  edit->UpdateCaret();
  // Without a visible caret the checks below would say nothing about blinking, so the test stops
  // here.
  ASSERT_FALSE(::IsRectEmpty(&edit->caretRect));
  int phase = edit->blinkPhase;
  host.Advance(1000);
  // EditBlinkRateFromText gives no rate above 1000 milliseconds, so this time holds at least one
  // tick. The exact count depends on the rate, hence the lower bound instead of an equality.
  EXPECT_GE(edit->blinkPhase, phase + 1);
  edit->EndEditing(false);
  EXPECT_TRUE(::IsRectEmpty(&edit->caretRect));
  phase = edit->blinkPhase;
  host.Advance(3000);
  EXPECT_EQ(edit->blinkPhase, phase) << "timer 2 stops with the caret";
}

class OVEditCtrlMenu : public EditInputFixture {
 protected:
  // The items BuildContextMenu makes, as "id:flags" with the disabled (D) and checked
  // (C) flags.
  std::vector<std::string> Items(OVEditCtrl* edit, const OVEditPosition& clicked = OVEditPosition()) {
    // The menu is built but not run. It is a local object, so the items are turned into strings
    // here and no pointer to one leaves the function.
    OVNotificationWnd menu;
    OVMenuLevel* root = menu.Setup(OVWndRef(edit), nullptr);
    edit->BuildContextMenu(root, clicked);
    std::vector<std::string> items;
    for (int i = 0; i < root->GetItemCount(); ++i) {
      OVMenuItem* item = root->GetItem(i);
      // A separator becomes "-" alone. That is not the same as "-1", which is an ordinary item
      // whose id is -1.
      if (item->HasFlag(OVMenuItem::Separator)) {
        items.push_back("-");
        continue;
      }
      std::string entry = std::to_string(item->id);
      if (item->HasFlag(OVMenuItem::Disabled)) entry += "D";
      if (item->HasFlag(OVMenuItem::Checked)) entry += "C";
      items.push_back(entry);
    }
    return items;
  }
};

// The tests compare positions as well as ids, so an item added to the menu shifts the indexes used
// here. The items 10000, 10001 and 10003 need a selection, and a password field keeps the first
// two disabled even with one.
TEST_F(OVEditCtrlMenu, Items_EnabledByStateAndLook) {
  OVEditCtrl* edit = Editing(L"abc", false);
  // The insertion gives the field something to undo, which is why 10004 is enabled while 10005 is
  // not.
  edit->InsertText(OVString(L"d"), false, false, 0);
  // Moving the anchor to the start makes the selection that the first checks need; the caret stays
  // after the inserted letter.
  edit->anchor = edit->MakePosition(0, 0);
  std::vector<std::string> items = Items(edit);
  ASSERT_EQ(items.size(), 9u);
  EXPECT_EQ(items[0], "10000");
  EXPECT_EQ(items[1], "10001");
  EXPECT_EQ(items[3], "10003");
  EXPECT_EQ(items[5], "10004");
  EXPECT_EQ(items[6], "10005D") << "nothing to redo";
  EXPECT_EQ(items[8], "10006");
  edit->readOnly = 1;
  items = Items(edit);
  EXPECT_EQ((std::vector<std::string>{items[0], items[1], items[2], items[3], items[5], items[6]}),
            (std::vector<std::string>{"10000D", "10001", "10002D", "10003D", "10004D", "10005D"}))
      << "read-only: only Copy of the editing items";
  edit->readOnly = 0;
  edit->password = true;
  items = Items(edit);
  EXPECT_EQ(items[0], "10000D");
  EXPECT_EQ(items[1], "10001D") << "a password never reaches the clipboard";
  edit->password = false;
  edit->caret = edit->anchor;
  items = Items(edit);
  EXPECT_EQ(items[0], "10000D");
  EXPECT_EQ(items[1], "10001D");
  EXPECT_EQ(items[3], "10003D");

  OVEditCtrl* design = Add(RECT{0, 30, 300, 55}, +[](OVEditCtrl* e) { e->formatMenu = true; });
  design->SetMarkup(OVString(L"<b>x</b>y"));
  design->Activate(nullptr, 0);
  // Offset 3 lies just after "<b>", so the caret is in bold text and 10200 is checked, while 10201
  // and 10202 are not.
  design->caret = design->anchor = design->MakePosition(0, 3);
  items = Items(design);
  // Both view items have the id 10400 and differ by their place and their check mark. The first
  // stands for design view: the mark moves to the second when designView is cleared below.
  EXPECT_EQ((std::vector<std::string>(items.begin(), items.begin() + 13)),
            (std::vector<std::string>{"10200C", "10201", "10202", "-", "10300", "10301", "10302", "-1", "-",
                                      "10400C", "10400", "-", "10000D"}));
  design->readOnly = 1;
  items = Items(design);
  EXPECT_EQ(items[0], "10400C") << "no formatting items in a read-only field";
  design->readOnly = 0;
  design->designView = false;
  items = Items(design);
  EXPECT_EQ(items[0], "10400");
  EXPECT_EQ(items[1], "10400C");
  design->formatMenu = false;
  EXPECT_EQ(Items(design)[0], "10000D") << "the view items only with the format menu";
}

// A spell checker that knows a few words and offers two suggestions for "speling".
class FakeSpeller : public OVEditHelper {
 public:
  // The speller is a local of the test and not owned by the fields, so there is nothing to free.
  void Destroy(int) override {}
  bool Attach(int, HWND) override { return true; }
  // One call serves three purposes, and the order of the tests decides which. A non-zero add puts
  // the word in the dictionary; otherwise a place for suggestions together with want asks for the
  // list; what is left is a plain check, true for a known word.
  bool Check(const wchar_t* word, BSTR* suggestions, int add, int want) override {
    const std::wstring text(word);
    if (add != 0) {
      known.insert(text);
      return true;
    }
    if (suggestions != nullptr && want != 0) {
      // The list goes out as one serialized string. A word without suggestions gives an empty list
      // and still returns true.
      OVStringArray list;
      if (text == L"speling") {
        list.Add(OVString(L"spelling"));
        list.Add(OVString(L"spieling"));
      }
      OVString record;
      list.Serialize(record);
      *suggestions = ::SysAllocString(record.GetText());
      return true;
    }
    // Plain checks alone are noted here. Requests for suggestions and additions do not appear, so
    // the list shows which words the cells sent.
    checked.push_back(text);
    return known.count(text) != 0;
  }
  std::set<std::wstring> known{L"a", L"error", L"don't"};
  std::vector<std::wstring> checked;
};

TEST_F(OVEditCtrlMenu, Spelling_MisspelledWordsOfferSuggestionsAndTheDictionary) {
  FakeSpeller speller;
  OVEditCtrl* edit = Editing(L"a speling error, don't", false);
  edit->spellChecker = &speller;
  edit->ownsSpellChecker = false;
  // Every cell is checked in turn, yet each word is expected once: the first cell of a word has to
  // mark the others. Spaces and the comma are marked as checked too, without going to the speller.
  for (int i = 0; i < edit->layout.GetCellCount(); ++i) edit->CheckCellSpelling(i);
  std::wstring marks;
  for (int i = 0; i < edit->layout.GetCellCount(); ++i) {
    const DWORD flags = edit->layout.GetCell(i).flags;
    EXPECT_NE(flags & kOVEditCellSpellChecked, 0u) << i;
    marks += (flags & kOVEditCellMisspelled) != 0 ? L'x' : L'.';
  }
  EXPECT_EQ(marks, L"..xxxxxxx.............") << "only the cells of the misspelled word";
  EXPECT_EQ(speller.checked, (std::vector<std::wstring>{L"a", L"speling", L"error", L"don't"}))
      << "each word once, with its inner apostrophe";

  // Cell 4 lies in "speling", cells 2 to 8, and cell 12 in "error". Both suggestions carry the id
  // 10100, and 10101 adds the word to the dictionary. A read-only field still lists them, but
  // disabled. 10000 is disabled everywhere as nothing is selected.
  const struct {
    const char* what;
    int cell;
    int readOnly;
    std::vector<std::string> head;
  } cases[] = {
      {"misspelled", 4, 0, {"10100", "10100", "-", "10101", "-", "10000D"}},
      {"read-only", 4, 1, {"10100D", "10100D", "-", "10101D", "-", "10000D"}},
      {"spelled well", 12, 0, {"10000D", "10001D"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    edit->readOnly = c.readOnly;
    // The offset and the cell are both filled in, as a click on the text would give them. They are
    // equal here because the text is plain and on one line.
    OVEditPosition clicked = edit->MakePosition(0, c.cell);
    clicked.cell = c.cell;
    std::vector<std::string> items = Items(edit, clicked);
    ASSERT_GE(items.size(), c.head.size());
    EXPECT_EQ(std::vector<std::string>(items.begin(), items.begin() + c.head.size()), c.head);
  }
  edit->readOnly = 0;

  // The first suggestion's record replaces exactly the word and leaves it selected.
  OVNotificationWnd menu;
  OVMenuLevel* root = menu.Setup(OVWndRef(edit), nullptr);
  OVEditPosition clicked = edit->MakePosition(0, 4);
  clicked.cell = 4;
  edit->BuildContextMenu(root, clicked);
  EXPECT_EQ(W(root->GetItem(0)->text), L"spelling");
  EXPECT_EQ(W(root->GetItem(3)->text), L"Add 'speling' To Dictionary");
  OVMenuResult result;
  // The word is added to the dictionary first, while it is still in the text. The suggestion is
  // taken afterwards from the same menu, so its record has to stay good after the first command.
  result.FillFrom(root->GetItem(3));
  EXPECT_TRUE(edit->HandleMenuCommand(result));
  EXPECT_EQ(speller.known.count(L"speling"), 1u) << "added to the user's dictionary";
  result.Clear();
  result.FillFrom(root->GetItem(0));
  EXPECT_TRUE(edit->HandleMenuCommand(result));
  EXPECT_EQ(W(edit->GetText()), L"a spelling error, don't");
  // This call returns the selected text, which shows that the selection covers the new word and
  // nothing beside it.
  EXPECT_EQ(W(edit->OVEditCore::GetText(true, 0)), L"spelling");

  // A password is never handed to the checker, so no dots can tell whether it is a word.
  OVEditCtrl* password = Editing(L"speling", false, RECT{0, 30, 300, 55});
  password->password = true;
  password->spellChecker = &speller;
  password->ownsSpellChecker = false;
  // The words noted for the first field are cleared, so that any entry afterwards could come only
  // from the password field.
  speller.checked.clear();
  for (int i = 0; i < password->layout.GetCellCount(); ++i) password->CheckCellSpelling(i);
  EXPECT_TRUE(speller.checked.empty());
  EXPECT_EQ(password->layout.GetCell(0).flags & kOVEditCellMisspelled, 0u);
  // The speller goes when the test body ends, while the fields stay in the fixture's host a little
  // longer. Clearing the pointers keeps them from reaching a speller that is gone.
  edit->spellChecker = nullptr;
  password->spellChecker = nullptr;
}

TEST_F(OVEditCtrlMenu, Commands_ReplaceTheWordSwitchTheViewAndFormat) {
  OVEditCtrl* edit = Editing(L"a speling error", false);
  OVMenuResult result;
  result.id = OVEditCore::kCmdSpellingSuggestion;
  // A suggestion's record is three numbers and the text, in this order: the token, the start and
  // the end of the word, then its replacement. Here 2 to 9 is "speling", and the eight letters of
  // the new word put the caret at 10.
  result.extraText.SerializeInt(0);
  result.extraText.SerializeInt(2);
  result.extraText.SerializeInt(9);
  result.extraText.SerializeText(OVString(L"spelling"));
  EXPECT_TRUE(edit->HandleMenuCommand(result));
  EXPECT_EQ(W(edit->GetText()), L"a spelling error");
  EXPECT_EQ(edit->anchor.offset, 2);
  EXPECT_EQ(edit->caret.offset, 10) << "the suggestion stays selected";
  result.Clear();
  // The serialize calls append, so the record has to start from an empty text; anything left of
  // the last one would be read first.
  result.extraText = OVString();
  result.extraText.SerializeInt(0);
  result.extraText.SerializeInt(5);
  // The text has 16 units, so an end at 500 cannot be right even though the start at 5 is. The
  // whole record is refused and not cut to fit.
  result.extraText.SerializeInt(500);
  result.extraText.SerializeText(OVString(L"x"));
  result.id = OVEditCore::kCmdSpellingSuggestion;
  EXPECT_FALSE(edit->HandleMenuCommand(result)) << "a record outside the text changes nothing";
  EXPECT_EQ(W(edit->GetText()), L"a spelling error");

  result.Clear();
  result.id = OVEditCore::kCmdView;
  // The path entry picks the view, and 1 means design view. The colour command below needs it,
  // since its result is checked as mark-up.
  result.pathData.Add(1);
  EXPECT_TRUE(edit->HandleMenuCommand(result));
  EXPECT_TRUE(edit->designView);
  edit->SelectAll();
  result.Clear();
  result.id = OVEditCore::kCmdColour;
  result.pathData.Add(-1);
  // The value is a COLORREF, which has red in its lowest byte, while the mark-up writes red first.
  // So 0x0000FF comes out as "FF0000".
  result.pathData.Add(0x0000FF);
  EXPECT_TRUE(edit->HandleMenuCommand(result));
  EXPECT_EQ(W(edit->OVEditCore::GetText(false, 1)), L"<font color=\"FF0000\">a spelling error</font>");
  result.Clear();
  result.id = 12345;
  EXPECT_FALSE(edit->HandleMenuCommand(result));
}

}  // namespace

namespace {

using OVEditCtrlSize = ovedittest::EditFixture;

// A composite measures its children more than once before it places them: every
// measuring of a field not yet placed gives the same size, that of the placed field.
TEST_F(OVEditCtrlSize, PreferredSize_SameWhenMeasuredAgainBeforePlacement) {
  // The empty rectangle stands for a field that has not been placed yet.
  OVEditCtrl* edit = Add(RECT{0, 0, 0, 0});
  edit->widthChars = 40;
  edit->OVEditCore::SetText(OVString(L"C:\\Music\\"), 0, 0);
  const SIZE first = edit->GetPreferredSize(OVSizeQuery{});
  // The width follows from widthChars, at least 280 pixels here, and not from the nine characters
  // of the text.
  EXPECT_GE(first.cx, 40 * 7);
  for (int i = 0; i < 3; ++i) {
    const SIZE again = edit->GetPreferredSize(OVSizeQuery{});
    EXPECT_EQ(again.cx, first.cx);
    EXPECT_EQ(again.cy, first.cy);
  }
  // The field gets exactly the size it asked for. If it then asked for another one, a composite
  // that measures again would keep moving its children.
  edit->SetWindowPos(RECT{0, 0, first.cx, first.cy}, 0, OVWndRef());
  const SIZE placed = edit->GetPreferredSize(OVSizeQuery{});
  EXPECT_EQ(placed.cx, first.cx);
  EXPECT_EQ(placed.cy, first.cy);
}

}  // namespace

namespace {

using OVEditCtrlLayout = ovedittest::EditFixture;

// The search look's menu button takes a band of 16 pixels and a layout gap at the left
// of the text; the text starts after it.
TEST_F(OVEditCtrlLayout, MenuButton_BandAndGapBeforeTheText) {
  // The plain field is the yardstick: both have the same left edge and width, so margins they
  // share cancel out and the difference is what the button takes.
  OVEditCtrl* plain = Add(RECT{0, 0, 300, 25});
  OVEditCtrl* withMenu = Add(RECT{0, 30, 300, 55}, +[](OVEditCtrl* e) { e->showMenuButton = true; });
  host.Relayout(true);
  EXPECT_EQ(withMenu->textRect.left - plain->textRect.left, 16 + OVLayoutWnd::GapSize(1));
  const RECT button = withMenu->menuButton.Get()->GetRectInParent();
  // The button has to stay inside the band: it starts no further left than the plain field's text
  // and ends before the gap.
  EXPECT_GE(button.left, plain->textRect.left);
  EXPECT_LE(button.right, plain->textRect.left + 16);
}

}  // namespace
