// The edit field's text model in a windowless host with a measurer of fixed metrics
// (7 px characters, 15 px lines): text forms and events, the layout (wrapping, centring,
// design-view cells), positions from points and the caret's x, scrolling into view, and
// the text-changing operations (cleaning, the length limit, deleting, words, inline
// completion, undo and redo).

#include "ui/controls/edit/OVEditCtrl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/OVHandle.h"
#include "system/web/OVClipboard.h"
#include "testing/OVTestClipboard.h"
#include "ui/controls/OVControlsTestSupport.h"
#include "ui/controls/edit/OVEditTestSupport.h"
#include "ui/controls/edit/OVEditMarkup.h"
#include "ui/controls/menus/OVMenuItem.h"

namespace oveditcore_test {

using ovedittest::EditFixture;
using ovuitest::FakeMeasurer;

using ovctrltest::W;

// An edit field whose completion list the test sets.
class CompletingEdit : public OVEditCtrl {
 public:
  // Hands over the whole list at each call, whatever has been typed, so picking out the matches is
  // left to the caller. An empty list also returns true.
  bool GetAutoCompleteList(OVStringArray& out) override {
    for (const wchar_t* entry : entries) out.Add(OVString(entry));
    return true;
  }
  // Holds plain pointers and owns nothing, so what they point to must outlive the field. The tests
  // set string literals, which last for the whole run.
  std::vector<const wchar_t*> entries;
};

// The fixture shares its name with a base class of the control. After edit-> the name is looked up
// in the class of edit first, so edit->OVEditCore::SetText names the control's own method, and the
// qualified call goes straight to that class even if a class below overrides it.
class OVEditCore : public EditFixture {};

// A position is a token index and an offset in that token. Until Activate adds an empty token
// there is nothing a caret could point into, and position (0, 0) becomes valid with it.
TEST_F(OVEditCore, NewField_HasNoTokensUntilActivated) {
  OVEditCtrl* edit = Add(RECT{0, 0, 200, 25});
  EXPECT_EQ(edit->GetTokenCount(), 0);
  EXPECT_EQ(W(edit->OVEditCore::GetText(false, 0)), L"");
  ASSERT_TRUE(edit->Activate(nullptr, -1));
  EXPECT_TRUE(edit->editing);
  EXPECT_EQ(edit->GetTokenCount(), 1);
  EXPECT_EQ(edit->caret.token, 0);
  EXPECT_EQ(edit->caret.offset, 0);
  EXPECT_TRUE(edit->HasFocus(false));
}

// The second argument of SetText is the mode: with 1 an equal text does not fire event 20 again,
// with 2 it is recorded and announced once more, and with 0 a new text is stored without that
// event.
TEST_F(OVEditCore, SetText_EqualTextFiresOnceAndModeTwoRecordsAgain) {
  OVEditCtrl* edit = Add(RECT{0, 0, 200, 25});
  edit->OVEditCore::SetText(OVString(L"abc"), 1, 0);
  edit->OVEditCore::SetText(OVString(L"abc"), 1, 0);
  EXPECT_EQ(listener.Count(20), 1);
  int snapshots = edit->undo.snapshots.GetCount();
  edit->OVEditCore::SetText(OVString(L"abc"), 2, 0);
  // RecordText adds a step even when nothing differs: for two texts "abc" the common start is 3,
  // nothing is left for the common end, and the step holds an empty change at 3.
  EXPECT_EQ(edit->undo.snapshots.GetCount(), snapshots + 1);
  EXPECT_EQ(listener.Count(21), 0);
  // Event 21 follows the last change by 10 ms of the host's time, which Advance moves on. Checking
  // at 9 ms and again 1 ms later pins the delay from both sides, and the further 100 ms show that
  // it does not repeat.
  host.Advance(9);
  EXPECT_EQ(listener.Count(21), 0);
  host.Advance(1);
  EXPECT_EQ(listener.Count(21), 1) << "10 ms after the last change, once";
  host.Advance(100);
  EXPECT_EQ(listener.Count(21), 1);
  edit->OVEditCore::SetText(OVString(L"abd"), 0, 0);
  EXPECT_EQ(listener.Count(20), 2) << "mode 2 fired, mode 0 fires nothing";
  EXPECT_EQ(W(edit->GetText()), L"abd");
}

TEST_F(OVEditCore, TextForms_PlainMarkupAndSelection) {
  OVEditCtrl* edit = Add(RECT{0, 0, 400, 100}, +[](OVEditCtrl* e) { e->multiLine = true; });
  edit->OVEditCore::SetText(OVString(L"one\ntwo"), 1, 0);
  EXPECT_EQ(W(edit->GetText()), L"one\r\ntwo") << "line breaks come back as CR LF";
  // Form 1 gives the text as stored, where a line break is a single LF: 7 units here against the 8
  // of the plain form above.
  EXPECT_EQ(W(edit->OVEditCore::GetText(false, 1)), L"one\ntwo");
  edit->anchor = edit->MakePosition(0, 1);
  // Positions count stored units, so 1 to 5 spans n, e, LF and t, which are four units, while the
  // plain form read back has five.
  edit->caret = edit->MakePosition(0, 5);
  EXPECT_EQ(W(edit->OVEditCore::GetText(true, 0)), L"ne\r\nt");
  edit->SetMarkup(OVString(L"a<b>bold</b><br />c &amp; d"));
  EXPECT_TRUE(edit->designView);
  // In design view the break tag reads back as a bare LF, unlike the CR LF of the plain field
  // above, and the entity as its one character.
  EXPECT_EQ(W(edit->GetText()), L"abold\nc & d");
  EXPECT_EQ(W(edit->OVEditCore::GetText(false, 1)), L"a<b>bold</b><br />c &amp; d");
  // Offsets count the markup as stored: the a is at 0, the opening tag takes 1 to 3 and the
  // letters of the bold word stand at 4 to 7.
  edit->anchor = edit->MakePosition(0, 5);  // "ol"
  edit->caret = edit->MakePosition(0, 7);
  // Form 2 gives the selection as markup that stands by itself: the bold tag is opened and closed
  // around the two letters although neither of its ends lies in the selected range.
  EXPECT_EQ(W(edit->OVEditCore::GetText(true, 2)), L"<b>ol</b>");
}

TEST_F(OVEditCore, SingleLine_NeverWrapsAndTakesLineBreaksAsBlanks) {
  OVEditCtrl* edit = Add(RECT{0, 0, 60, 25});
  // The CR LF pair becomes one blank, not two. The 11 characters then need 77 px, more than the
  // whole 60 px field, so a single line shows that wrapping is off and not merely unneeded.
  edit->OVEditCore::SetText(OVString(L"hello\r\nworld"), 1, 0);
  EXPECT_EQ(W(edit->GetText()), L"hello world");
  host.Relayout(true);
  ASSERT_EQ(edit->layout.GetLineCount(), 1);
  const RECT& text = edit->textRect;
  EXPECT_EQ(text.left, 4) << "the indent";
  for (int i = 0; i < edit->layout.GetCellCount(); ++i) {
    EXPECT_EQ(edit->layout.GetCell(i).x, text.left + 7 * i);
    EXPECT_EQ(edit->layout.GetCell(i).line, 0);
  }
  // The height left over by the 15 px line is halved with integer division, so an odd rest leaves
  // the extra pixel below the line.
  EXPECT_EQ(edit->layout.GetLine(0).top, text.top + (text.bottom - text.top - 15) / 2) << "centred vertically";
}

TEST_F(OVEditCore, MultiLine_WrapsWordsBreaksLongOnesAndEndsWithAnEmptyLine) {
  // 4 px indent each side, 4 px inset, a scroll bar: the text gets about 7 characters.
  OVEditCtrl* edit = Add(RECT{0, 0, 120, 200}, +[](OVEditCtrl* e) { e->multiLine = true; });
  // Laid out once while still empty, because textRect must be known before a text can be made that
  // overflows a line by a chosen amount.
  host.Relayout(true);
  int width = edit->textRect.right - edit->textRect.left;
  int perLine = width / FakeMeasurer::kCharWidth;
  ASSERT_GE(perLine, 6);
  // The run of x is three longer than a line. It must fill one line exactly and leave "xxx" and
  // the line break for the next, followed by "z" on its own line. With 7 characters to a line that
  // is ten x, cut 7 and 3.
  std::wstring text = L"ab cd ef " + std::wstring(perLine + 3, L'x') + L"\nz";
  edit->OVEditCore::SetText(OVString(text.c_str()), 1, 0);
  host.Relayout(true);
  std::vector<std::wstring> lines(edit->layout.GetLineCount());
  for (int i = 0; i < edit->layout.GetCellCount(); ++i) {
    const OVEditCell& cell = edit->layout.GetCell(i);
    // A line break has a cell of its own at the end of the line it closes; it is shown as a slash,
    // so that the search below can tell a break in the text from a wrap.
    lines[cell.line] += cell.ch == L'\n' ? L'/' : cell.ch;
    // A blank at a wrap point may stay on the line it ends, so a cell may reach past the right
    // edge by at most one character's width.
    EXPECT_LE(cell.x + cell.width, edit->textRect.right + FakeMeasurer::kCharWidth) << "only a blank may overhang";
  }
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines.back(), L"") << "an empty line after the last";
  std::wstring joined;
  for (const std::wstring& line : lines) joined += line + L"|";
  EXPECT_NE(joined.find(L"|" + std::wstring(perLine, L'x') + L"|"), std::wstring::npos)
      << "a word longer than a line is broken: " << joined;
  EXPECT_NE(joined.find(L"xxx/|z|"), std::wstring::npos) << joined;
}

TEST_F(OVEditCore, Centred_ShortTextMovesToTheMiddleLongTextStays) {
  OVEditCtrl* edit = Add(RECT{0, 0, 108, 25}, +[](OVEditCtrl* e) { e->centred = true; });
  edit->OVEditCore::SetText(OVString(L"ab"), 1, 0);
  host.Relayout(true);
  // The text is 14 px wide and the rest is shared equally: a text rectangle of 100 px would leave
  // 86, and the first cell would start 43 px in.
  int free = edit->textRect.right - (edit->textRect.left + 14);
  EXPECT_EQ(edit->layout.GetCell(0).x, edit->textRect.left + free / 2);
  // Here the 27 characters take 189 px. Halving the negative rest would put the first cell left of
  // the text rectangle, so the layout must keep to the left edge instead.
  edit->OVEditCore::SetText(OVString(L"a text wider than the field"), 1, 0);
  host.Relayout(true);
  EXPECT_EQ(edit->layout.GetCell(0).x, edit->textRect.left);
}

TEST_F(OVEditCore, Password_MeasuresCirclesAndKeepsTheText) {
  OVEditCtrl* edit = Add(RECT{0, 0, 200, 25}, +[](OVEditCtrl* e) { e->password = true; });
  edit->OVEditCore::SetText(OVString(L"secret"), 1, 0);
  host.Relayout(true);
  EXPECT_EQ(W(edit->GetText()), L"secret");
  // One cell for each of the six characters: the circles replace what is measured, not how many
  // cells there are, so offsets into the real text still fit the cells.
  EXPECT_EQ(edit->layout.GetCellCount(), 6);
  uint32_t key = 0x25CF;
  SIZE size{};
  EXPECT_TRUE(edit->measureCache.Lookup(key, size)) << "every character measured as the circle";
  // The word has five different letters, so a single entry in the cache shows that none of them
  // was measured.
  EXPECT_EQ(edit->measureCache.GetCount(), 1);
}

// A field not placed yet (an empty rectangle) or squeezed to no width still lays out,
// takes typing and scrolls the caret into view, in every look.
TEST_F(OVEditCore, ZeroWidth_LaysOutTypesAndScrollsWithoutLooping) {
  struct Case {
    const char* name;
    RECT rect;
    bool multiLine;
    bool password;
  };
  const Case cases[] = {
      {"unplaced single-line", RECT{0, 0, 0, 0}, false, false},
      {"unplaced password", RECT{0, 0, 0, 0}, false, true},
      {"unplaced multi-line", RECT{0, 0, 0, 0}, true, false},
      {"no width, single-line", RECT{10, 10, 10, 35}, false, true},
      {"no width, multi-line", RECT{10, 10, 10, 200}, true, false},
  };
  // Each round takes a field from no usable width through layout, activation, typing and
  // scrolling; the trace names the case, as the checks are the same for each.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OVEditCtrl* edit = Add(c.rect);
    edit->multiLine = c.multiLine;
    edit->password = c.password;
    // The look is changed by writing the members after the field was added, so a new layout is
    // asked for explicitly before the text is set.
    edit->RequestLayout();
    edit->OVEditCore::SetText(OVString(L"ab cd\nef"), 1, 0);
    edit->Relayout(true);
    // With no room for the indents, the right edge of the text must not end up left of its left
    // edge, since widths are worked out from the difference.
    EXPECT_GE(edit->textRect.right, edit->textRect.left);
    ASSERT_TRUE(edit->Activate(nullptr, 0));
    // Puts both ends behind the last character, so that the insertion goes to the end and replaces
    // nothing, wherever Activate left them.
    edit->caret = edit->anchor = edit->EndPosition();
    EXPECT_TRUE(edit->InsertText(OVString(L"gh ij"), false, false, 0));
    edit->Relayout(true);
    // The caret can't fit into a rectangle without width, so scrolling has to end and report
    // success without waiting for it to fit.
    EXPECT_TRUE(edit->EnsureVisible(edit->caret));
    EXPECT_GE(edit->scrollX, 0);
    EXPECT_EQ(W(edit->GetText()), c.multiLine ? L"ab cd\r\nefgh ij" : L"ab cd efgh ij");
    EXPECT_EQ(edit->caret.offset, edit->GetToken(edit->caret.token)->GetLength());
    edit->EndEditing(true);
  }
}

TEST_F(OVEditCore, PositionFromPoint_HalvesOfCellsAndTheWrapPoint) {
  OVEditCtrl* edit = Add(RECT{0, 0, 200, 25});
  edit->OVEditCore::SetText(OVString(L"abcd"), 1, 0);
  host.Relayout(true);
  int left = edit->textRect.left;
  int y = (edit->layout.GetLine(0).top + edit->layout.GetLine(0).bottom) / 2;
  // A cell is 7 px wide and its halves belong to the positions before and after it: 2 px into the
  // first cell gives 0, 5 px gives 1, and 27 px is 6 px into the fourth and gives 4. The four
  // cells end at 28, so 40 lies outside; such a point is found only with clamp, and then as the
  // nearest end.
  const struct {
    int x;
    bool clamp;
    bool found;
    int offset;
  } cases[] = {
      {left + 2, false, true, 0},   {left + 5, false, true, 1},  {left + 7 + 2, false, true, 1},
      {left + 27, false, true, 4},  {left + 40, false, false, 0}, {left + 40, true, true, 4},
      {left - 3, false, false, 0},  {left - 3, true, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    OVEditPosition position;
    EXPECT_EQ(edit->PositionFromPoint(c.x, y, false, c.clamp, false, position), c.found);
    // The offset is compared only where a position was found; the zeros in the rows that find none
    // are fillers.
    if (c.found) {
      EXPECT_EQ(position.offset, c.offset);
    }
  }
  OVEditCtrl* wrapped = Add(RECT{0, 100, 120, 300}, +[](OVEditCtrl* e) { e->multiLine = true; });
  host.Relayout(true);
  int perLine = (wrapped->textRect.right - wrapped->textRect.left) / FakeMeasurer::kCharWidth;
  wrapped->OVEditCore::SetText(OVString(std::wstring(perLine + 2, L'w').c_str()), 1, 0);
  host.Relayout(true);
  int lastOnLine = perLine - 1;
  const OVEditCell& cell = wrapped->layout.GetCell(lastOnLine);
  ASSERT_EQ(cell.line, 0);
  ASSERT_EQ(wrapped->layout.GetCell(lastOnLine + 1).line, 1);
  const RECT& line = wrapped->layout.GetLine(0);
  OVEditPosition position;
  // The point is the last pixel of the line's last cell. By the rule of halves it would give the
  // offset after that character, but that offset is drawn at the start of the next line, so the
  // caret would jump away from the click.
  ASSERT_TRUE(wrapped->PositionFromPoint(cell.x + cell.width - 1, (line.top + line.bottom) / 2, false, true, false,
                                         position));
  EXPECT_EQ(position.offset, lastOnLine) << "the caret stays before the wrap point's character";
  int x = 0;
  int onLine = -1;
  ASSERT_TRUE(wrapped->CaretX(wrapped->MakePosition(0, lastOnLine), &x, &onLine));
  EXPECT_EQ(x, cell.x);
  EXPECT_EQ(onLine, 0);
  // Two characters wrapped onto the second line, so the end of the text lies 14 px in from the
  // left edge there.
  ASSERT_TRUE(wrapped->CaretX(wrapped->EndPosition(), &x, &onLine));
  EXPECT_EQ(onLine, 1);
  EXPECT_EQ(x, wrapped->textRect.left + 2 * FakeMeasurer::kCharWidth);
}

TEST_F(OVEditCore, EnsureVisible_KeepsScrollXInsideTheText) {
  OVEditCtrl* edit = Add(RECT{0, 0, 78, 25});  // a 70 px text rectangle: 10 characters
  edit->OVEditCore::SetText(OVString(L"0123456789abcdefghij"), 1, 0);
  host.Relayout(true);
  // Twenty characters take 140 px and 70 of them show, so scrollX may run from 0 to 70. More would
  // leave an empty strip after the text.
  int contentEnd = edit->textRect.left + 20 * 7;
  // The order matters, as each call starts from the scroll position the last one left. Offset 12
  // lies at 84 px and needs at least 14 px of scrolling, 20 needs the full 70, and going back to 3
  // needs 21 at most.
  for (int offset : {0, 5, 12, 20, 3, 0}) {
    SCOPED_TRACE(offset);
    ASSERT_TRUE(edit->EnsureVisible(edit->MakePosition(0, offset)));
    EXPECT_GE(edit->scrollX, 0);
    EXPECT_LE(edit->scrollX, contentEnd - edit->textRect.right);
    int x = edit->textRect.left + offset * 7 - edit->scrollX;
    EXPECT_GE(x, edit->textRect.left);
    EXPECT_LE(x, edit->textRect.right);
  }
  // There is no token 5, so the call has to report failure.
  EXPECT_FALSE(edit->EnsureVisible(edit->MakePosition(5, 0)));
}

TEST_F(OVEditCore, DesignView_CellsForTagsFieldsAndLists) {
  OVEditCtrl* edit = Add(RECT{0, 0, 500, 100}, +[](OVEditCtrl* e) {
    e->multiLine = true;
    e->showFieldLabels = true;
  });
  edit->SetMarkup(OVString(L"a<B>b</B><li>c</li><f hidden=\"1\">no</f><f hidden=\"0\" type=\"Artist\">d</f>"
                           L"<a href=\"x\">e</a><f name=\"website\">w</f>"));
  host.Relayout(true);
  // The list item gives three blanks, a circle, its text and a break. Each field shown is followed
  // by a new line that begins with its label, taken from the type or the name and in lower case;
  // the hidden field gives no cells. The literal is split after the circle, because the c that
  // follows is a hex digit and would be read as part of the escape.
  EXPECT_EQ(Cells(edit), L"ab   \x25CF" L"c/d|   artist ew|   website |");
  // The bold cell has a style with a font of its own; the plain ones the default.
  const OVEditCell& bold = edit->layout.GetCell(1);
  ASSERT_NE(bold.style, nullptr);
  EXPECT_NE(bold.style->font, nullptr);
  const OVEditCell& plain = edit->layout.GetCell(0);
  EXPECT_TRUE(plain.style == nullptr || plain.style->font == nullptr);
  // The label's letters are links, its blanks are not; they carry the field's offset.
  int label = static_cast<int>(Cells(edit).find(L"artist"));
  // An index found in the text of Cells is used directly as a cell index, so that helper must keep
  // giving exactly one character for each cell.
  const OVEditCell& letter = edit->layout.GetCell(label);
  EXPECT_EQ(letter.flags & kOVEditCellLink, kOVEditCellLink);
  // The label is not part of the stored text, so its cells have no offset in it. They carry the
  // place where the field's opening tag begins instead, which is the length of the markup before
  // it.
  EXPECT_EQ(letter.offset, -1);
  EXPECT_EQ(letter.fieldPos, OVString(L"a<B>b</B><li>c</li><f hidden=\"1\">no</f>").GetLength());
  EXPECT_EQ(edit->layout.GetCell(label - 1).flags & kOVEditCellLink, 0u);
  int link = static_cast<int>(Cells(edit).find(L"e"));
  EXPECT_EQ(edit->layout.GetCell(link).flags & kOVEditCellLink, kOVEditCellLink);
  // Searches for the pair, then steps over the e, because this w has to be the field's own text
  // and not the first letter of its label.
  int website = static_cast<int>(Cells(edit).find(L"ew")) + 1;
  EXPECT_EQ(edit->layout.GetCell(website).flags & kOVEditCellCtrlLink, kOVEditCellCtrlLink);
  EXPECT_EQ(W(edit->GetText()), L"abcnodew") << "a hidden field's text is part of the plain text";
}

TEST_F(OVEditCore, DesignView_ColourSizeAndTheInnermostFont) {
  OVEditCtrl* edit = Add(RECT{0, 0, 500, 25});
  edit->SetMarkup(OVString(L"<font size=\"150%\" color=\"00ff00\">a<font color=\"ff00\">b</font></font>c"));
  host.Relayout(true);
  ASSERT_EQ(Cells(edit), L"abc|");
  // The colour and the size of nested font tags are settled differently. The inner tag's colour
  // counts even when it can't be read, so the b falls back to none and not to the outer green,
  // while the outer size still applies to it.
  EXPECT_EQ(edit->layout.GetCell(0).style->colour, RGB(0, 255, 0));
  EXPECT_NE(edit->layout.GetCell(0).style->font, nullptr);
  EXPECT_EQ(edit->layout.GetCell(1).style->colour, static_cast<COLORREF>(-1)) << "four digits give no colour";
  EXPECT_NE(edit->layout.GetCell(1).style->font, nullptr) << "the outer size stays";
  EXPECT_EQ(edit->layout.GetCell(2).style->font, nullptr);
}

// ---- Editing ----

TEST_F(OVEditCore, Insert_LengthLimitCleaningAndTyping) {
  OVEditCtrl* edit = Add(RECT{0, 0, 200, 25}, +[](OVEditCtrl* e) { e->maxLength = 5; });
  edit->OVEditCore::SetText(OVString(L"abc"), 1, 0);
  edit->Activate(nullptr, 0);
  edit->caret = edit->anchor = edit->EndPosition();
  // With "abc" in a field limited to 5, two of the five characters fit. The insertion is cut short
  // and still counts as a success; false is kept for the case where nothing fits.
  EXPECT_TRUE(edit->InsertText(OVString(L"12345"), false, false, 0));
  EXPECT_EQ(W(edit->GetText()), L"abc12");
  EXPECT_FALSE(edit->InsertText(OVString(L"x"), false, false, 0)) << "full";
  edit->SelectAll();
  // The selected text is taken off before the limit is applied, otherwise a full field could not
  // be typed over.
  EXPECT_TRUE(edit->InsertText(OVString(L"z"), false, false, 0));
  EXPECT_EQ(W(edit->GetText()), L"z") << "typing over a selection in a full field replaces it";
  OVEditCtrl* plain = Add(RECT{0, 30, 200, 55});
  plain->Activate(nullptr, 0);
  // The tab becomes four blanks, the control character a question mark, and CR LF a single blank
  // as the field has one line. The literal is split because the c would otherwise join the hex
  // escape.
  plain->InsertText(OVString(L"a\tb\x01" L"c\r\nd"), false, false, 0);
  EXPECT_EQ(W(plain->GetText()), L"a    b?c d");
  plain->InsertText(OVString(L"e\x7f" L"f\x85" L"g\x9f"), false, false, 0);
  EXPECT_EQ(W(plain->GetText()), L"a    b?c de?f?g?") << "DEL and the C1 controls too";
  plain->readOnly = 1;
  EXPECT_FALSE(plain->InsertText(OVString(L"x"), false, false, 0));
  plain->readOnly = 0;
  plain->Enable(false);
  EXPECT_FALSE(plain->InsertText(OVString(L"x"), false, false, 0));
  OVEditCtrl* design = Add(RECT{0, 60, 200, 160}, +[](OVEditCtrl* e) { e->multiLine = true; });
  design->SetMarkup(OVString(L"x"));
  design->Activate(nullptr, 0);
  design->caret = design->anchor = design->EndPosition();
  // With the third argument false the text is taken literally: in design view its angle brackets,
  // ampersand and quotes are stored as entities, and its line break as a break tag.
  design->InsertText(OVString(L"<a & \"b\">\nc"), false, false, 0);
  EXPECT_EQ(W(design->OVEditCore::GetText(false, 1)), L"x&lt;a &amp; &quot;b&quot;&gt;<br />c");
  // With the third argument true the text is taken as markup: both spellings of the break tag come
  // out in one form, the note is dropped and the tab becomes one blank, not four.
  design->InsertText(OVString(L"<BR><!-- note -->\t<br >"), false, true, 0);
  EXPECT_EQ(W(design->OVEditCore::GetText(false, 1)), L"x&lt;a &amp; &quot;b&quot;&gt;<br />c<br /> <br />");
}

TEST_F(OVEditCore, Insert_TheLengthLimitHoldsForTheTextAsItStands) {
  const struct {
    const char* name;
    bool multiLine;
    // The limit counts the text as read back, after cleaning. A tab costs 4, so with a limit of 5
    // only the a and its four blanks fit; a line break in a multi-line field costs 2, so "ab", the
    // break and "c" make 5. A pair of surrogates needs 2 and is left out whole when 1 is free.
    int limit;
    const wchar_t* typed;
    const wchar_t* shown;  // the plain text read back
  } cases[] = {
      {"a tab grows into four blanks", false, 5, L"a\tb", L"a    "},
      {"a line break reads back as CR LF", true, 5, L"ab\ncd", L"ab\r\nc"},
      {"a pair of surrogates stays whole", false, 3, L"ab\xD83C\xDFB5", L"ab"},
      {"what fits stays whole", true, 4, L"a\r\nb", L"a\r\nb"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OVEditCtrl* edit = Editing(L"", c.multiLine, RECT{0, 0, 300, 100});
    edit->maxLength = c.limit;
    edit->InsertText(OVString(c.typed), false, false, 0);
    EXPECT_EQ(W(edit->GetText()), c.shown);
    EXPECT_LE(edit->GetText().GetLength(), c.limit);
  }
}

TEST_F(OVEditCore, Delete_CharactersSelectionsAndDesignViewSpans) {
  OVEditCtrl* edit = Add(RECT{0, 0, 300, 25});
  edit->OVEditCore::SetText(OVString(L"hello world"), 1, 0);
  edit->Activate(nullptr, 0);
  // The sign of the argument gives the direction when nothing is selected. From offset 5, -1
  // removes the o and leaves the caret at 4, where 1 then removes the blank.
  edit->caret = edit->anchor = edit->MakePosition(0, 5);
  edit->DeleteSelection(-1);
  EXPECT_EQ(W(edit->GetText()), L"hell world");
  edit->DeleteSelection(1);
  EXPECT_EQ(W(edit->GetText()), L"hellworld");
  edit->anchor = edit->MakePosition(0, 1);
  edit->caret = edit->MakePosition(0, 6);
  // Offsets 1 to 6 of "hellworld" cover "ellwo", which leaves "hrld". Both ends must move to the
  // start of the range, because the old caret at 6 would lie past the new end.
  edit->DeleteSelection(0);
  EXPECT_EQ(W(edit->GetText()), L"hrld");
  EXPECT_EQ(edit->caret, edit->MakePosition(0, 1));
  EXPECT_EQ(edit->anchor, edit->caret);
  edit->caret = edit->anchor = edit->EndPosition();
  edit->DeleteSelection(1);
  EXPECT_EQ(W(edit->GetText()), L"hrld") << "nothing after the end";
  edit->SelectAll();
  edit->DeleteSelection(-1);
  EXPECT_EQ(W(edit->GetText()), L"");
  EXPECT_EQ(edit->GetTokenCount(), 1) << "an empty token to type into";
  OVEditCtrl* design = Add(RECT{0, 30, 300, 55});
  design->SetMarkup(OVString(L"a<b>x</b>&amp;"));
  design->Activate(nullptr, 0);
  design->caret = design->anchor = design->EndPosition();
  // The caret stands behind an entity of five stored units that shows as one character. Removing a
  // single unit would leave broken markup.
  design->DeleteSelection(-1);
  EXPECT_EQ(W(design->OVEditCore::GetText(false, 1)), L"a<b>x</b>") << "the whole entity goes";
  // The caret now stands behind the closing tag, so the deletion has to look past the tag to find
  // the x.
  design->DeleteSelection(-1);
  design->TidyMarkup();
  EXPECT_EQ(W(design->OVEditCore::GetText(false, 1)), L"a") << "an emptied tag pair is tidied away";
  EXPECT_EQ(design->caret, design->MakePosition(0, 1));
}

// A selection goes as one range: past a million units as well, the tags of design view
// staying, tokens it empties going; one undo step brings it back.
TEST_F(OVEditCore, Delete_ASelectionGoesWholeAsOneUndoStep) {
  const std::wstring million = L"a" + std::wstring(1000004, L'b');
  const struct {
    const char* name;
    bool design;
    std::wstring text;  // as stored
    // Both ends are offsets into the stored text, tags and entities included, and the anchor may
    // lie after the caret. In "hello wide world" the range 2 to 8 takes "llo wi" and leaves "hede
    // world" with the caret at 2.
    int anchor;
    int caret;
    const wchar_t* after;  // as stored, tidied
    int caretAfter;
  } cases[] = {
      {"the end of a text past a million units", false, million, 1, static_cast<int>(million.size()), L"a", 1},
      {"the middle, caret first", false, L"hello wide world", 8, 2, L"hede world", 2},
      {"a pair inside", false, L"x\xD83D\xDE00yz", 0, 4, L"z", 0},
      {"design view: characters go, an emptied tag pair is tidied", true, L"a<b>xy</b>z", 4, 11, L"a", 1},
      {"design view: a line break and an entity", true, L"one<br />t&amp;o!", 3, 16, L"one!", 3},
      {"design view: tags that still hold text stay", true, L"<i>ab</i><b>cd</b>", 4, 13, L"<i>a</i><b>d</b>", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OVEditCtrl* edit = Add(RECT{0, 0, 300, 25});
    if (c.design) {
      edit->SetMarkup(OVString(c.text.c_str()));
    } else {
      edit->OVEditCore::SetText(OVString(c.text.c_str()), 1, 0);
    }
    edit->Activate(nullptr, 0);
    edit->anchor = edit->MakePosition(0, c.anchor);
    edit->caret = edit->MakePosition(0, c.caret);
    const int steps = edit->undo.GetCount();
    edit->Delete();
    // Compared inside EXPECT_TRUE, so that a failure does not print a million characters.
    EXPECT_TRUE(W(edit->OVEditCore::GetText(false, 1)) == c.after);
    EXPECT_EQ(edit->caret, edit->MakePosition(0, c.caretAfter));
    EXPECT_EQ(edit->anchor, edit->caret);
    EXPECT_EQ(edit->undo.GetCount(), steps + 1) << "one undo step";
    ASSERT_TRUE(edit->Undo());
    EXPECT_TRUE(W(edit->OVEditCore::GetText(false, 1)) == c.text) << "the text before";
    ASSERT_TRUE(edit->Redo());
    EXPECT_TRUE(W(edit->OVEditCore::GetText(false, 1)) == c.after) << "and after again";
    host.RemoveChildRef(OVWndRef(edit));
  }
  // Across tokens: the tokens between go, as do those the range empties.
  OVEditCtrl* edit = Add(RECT{0, 0, 300, 25});
  // The range runs from behind the a to the end of the third token. The b goes, the empty second
  // token goes, and the third goes because nothing of it is left.
  for (const wchar_t* text : {L"ab", L"", L"cd", L"ef"}) edit->AddToken(OVString(text), true, 0, 1);
  edit->anchor = edit->MakePosition(0, 1);
  edit->caret = edit->MakePosition(2, 2);
  // With a selection the argument's direction is not applied as well: the e that follows the range
  // stays.
  edit->DeleteSelection(1);
  ASSERT_EQ(edit->GetTokenCount(), 2);
  EXPECT_EQ(W(edit->GetToken(0)->GetText()), L"a");
  EXPECT_EQ(W(edit->GetToken(1)->GetText()), L"ef");
  EXPECT_EQ(edit->caret, edit->MakePosition(0, 1));
}

TEST_F(OVEditCore, Words_MoveAndSelectByRuns) {
  OVEditCtrl* edit = Add(RECT{0, 0, 300, 25});
  edit->OVEditCore::SetText(OVString(L"one two,3 four"), 1, 0);
  OVEditPosition position = edit->MakePosition(0, 0);
  std::vector<int> rights;
  for (int i = 0; i < 6; ++i) {
    edit->WordRight(position);
    rights.push_back(position.offset);
  }
  // A move to the right passes one run and the blanks after it: from 0 over "one" and its blank to
  // 4, then to the comma at 7, which is a run of its own, past it to 8, and over the 3 and its
  // blank to 10. At the end, 14, it stays.
  EXPECT_EQ(rights, (std::vector<int>{4, 7, 8, 10, 14, 14}));
  std::vector<int> lefts;
  for (int i = 0; i < 6; ++i) {
    edit->WordLeft(position);
    lefts.push_back(position.offset);
  }
  EXPECT_EQ(lefts, (std::vector<int>{10, 8, 7, 4, 0, 0}));
  edit->caret = edit->anchor = edit->MakePosition(0, 5);
  // The caret at 5 is inside "two", so the word is 4 to 7: neither the blank before it nor the
  // comma after it belongs to it.
  edit->SelectWord();
  EXPECT_EQ(edit->anchor.offset, 4);
  EXPECT_EQ(edit->caret.offset, 7);
}

TEST_F(OVEditCore, Completion_OneMatchCompletesTwoDoNot) {
  auto* edit = Add<CompletingEdit>(RECT{0, 0, 300, 25}, +[](CompletingEdit* e) {
    e->entries = {L"Beethoven", L"Bach", L"bACH", L"Brahms"};
  });
  edit->Activate(nullptr, 0);
  // Entries match without regard to case. The offered part is added behind what was typed, whose
  // case stays as it is until the completion is accepted.
  edit->InsertText(OVString(L"be"), false, false, 0);
  EXPECT_EQ(W(edit->GetText()), L"beethoven");
  EXPECT_EQ(edit->caret.offset, 2);
  EXPECT_EQ(edit->anchor.offset, 9) << "the completed part is selected, the caret before it";
  EXPECT_TRUE(edit->WantsKey(VK_TAB)) << "Tab accepts the completion";
  EXPECT_TRUE(edit->HandleKey(VK_TAB, false, false));
  EXPECT_EQ(W(edit->GetText()), L"Beethoven") << "the entry's spelling";
  EXPECT_EQ(edit->caret.offset, 9);
  edit->SelectAll();
  // Two entries match that differ only in case. As accepting would have to choose a spelling, they
  // count as two matches.
  edit->InsertText(OVString(L"ba"), false, false, 0);
  EXPECT_EQ(W(edit->GetText()), L"ba") << "Bach and bACH differ: nothing is completed";
  edit->SelectAll();
  edit->InsertText(OVString(L"br"), false, false, 0);
  EXPECT_EQ(W(edit->GetText()), L"brahms");
  // The right arrow accepts a completion just as Tab does, and the entry's capital letter comes in
  // with it.
  EXPECT_TRUE(edit->HandleKey(VK_RIGHT, false, false));
  EXPECT_EQ(W(edit->GetText()), L"Brahms");
  EXPECT_FALSE(edit->HandleKey(VK_TAB, false, false)) << "nothing pending";
}

// A completion offered for a text is dropped when the text changes otherwise than by
// typing: accepting it then would put that text back.
TEST_F(OVEditCore, Completion_AnOwnersTextOrAnUndoDropsIt) {
  const struct {
    const char* name;
    void (*change)(CompletingEdit*);
    const wchar_t* after;
  } cases[] = {
      {"a text set by the owner", +[](CompletingEdit* e) { e->OVEditCore::SetText(OVString(L"other"), 1, 0); },
       L"other"},
      {"an undo", +[](CompletingEdit* e) { e->HandleKey('Z', true, false); }, L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* edit = Add<CompletingEdit>(RECT{0, 0, 300, 25}, +[](CompletingEdit* e) { e->entries = {L"Beethoven"}; });
    edit->OVEditCore::SetText(OVString(L"start"), 1, 0);
    edit->Activate(nullptr, 0);
    edit->SelectAll();
    edit->InsertText(OVString(L"be"), false, false, 0);
    ASSERT_EQ(W(edit->GetText()), L"beethoven");
    c.change(edit);
    // False means the key was not used. StepHistory cancels a pending completion first for this
    // reason: a Tab after the undo would otherwise write the entry over the text just restored.
    EXPECT_FALSE(edit->HandleKey(VK_TAB, false, false)) << "no completion left to accept";
    EXPECT_EQ(W(edit->GetText()), c.after);
    host.RemoveChildRef(OVWndRef(edit));
  }
}

TEST_F(OVEditCore, Undo_ThreeChangesBackToTheStartThenNothing) {
  OVEditCtrl* edit = Add(RECT{0, 0, 300, 25});
  edit->OVEditCore::SetText(OVString(L"a"), 1, 0);
  edit->Activate(nullptr, 0);
  edit->caret = edit->anchor = edit->EndPosition();
  for (const wchar_t* typed : {L"b", L"c", L"d"}) edit->InsertText(OVString(typed), false, false, 0);
  EXPECT_EQ(W(edit->GetText()), L"abcd");
  std::vector<std::wstring> texts;
  // One key press more than there are steps to take back; the fourth finds no older step and has
  // to leave the text alone.
  for (int i = 0; i < 4; ++i) {
    edit->HandleKey('Z', true, false);
    texts.push_back(W(edit->GetText()));
  }
  EXPECT_EQ(texts, (std::vector<std::wstring>{L"abc", L"ab", L"a", L"a"}));
  // Undo selects everything once CanUndo gives false, in place of the caret and anchor stored in
  // that step.
  EXPECT_EQ(edit->anchor, edit->MakePosition(0, 0));
  EXPECT_EQ(edit->caret, edit->EndPosition()) << "at the oldest snapshot everything is selected";
  EXPECT_TRUE(edit->editing);
  edit->HandleKey('Y', true, false);
  EXPECT_EQ(W(edit->GetText()), L"ab");
  EXPECT_TRUE(edit->CanRedo());
  edit->caret = edit->anchor = edit->EndPosition();
  // After one redo the history stands at index 1 of four steps. RecordText removes the two behind
  // it, "abc" and "abcd", before adding "abx", because their changes start from a text that no
  // longer follows.
  edit->InsertText(OVString(L"x"), false, false, 0);
  EXPECT_FALSE(edit->CanRedo()) << "a change drops the redo steps";
  edit->HandleKey('Y', true, false);
  EXPECT_EQ(W(edit->GetText()), L"abx");
}

TEST_F(OVEditCore, Undo_TypingAfterAnUndoIsUndoneBackToTheTextBeforeIt) {
  OVEditCtrl* edit = Add(RECT{0, 0, 300, 25});
  edit->OVEditCore::SetText(OVString(L"a"), 1, 0);
  edit->Activate(nullptr, 0);
  edit->caret = edit->anchor = edit->EndPosition();
  for (const wchar_t* typed : {L"b", L"c"}) edit->InsertText(OVString(typed), false, false, 0);
  ASSERT_TRUE(edit->HandleKey('Z', true, false));
  ASSERT_EQ(W(edit->GetText()), L"ab");
  edit->caret = edit->anchor = edit->EndPosition();
  // The steps are "a", "ab" and the undone "abc", with the index at 1. The new step has to hold
  // the change from "ab", the text restored, and not from "abc", the one typed last.
  edit->InsertText(OVString(L"x"), false, false, 0);
  ASSERT_EQ(W(edit->GetText()), L"abx");
  std::vector<std::wstring> texts;
  for (int i = 0; i < 3; ++i) {
    edit->HandleKey('Z', true, false);
    texts.push_back(W(edit->GetText()));
  }
  // The undone "c" is gone for good: the steps back are those before the typing.
  EXPECT_EQ(texts, (std::vector<std::wstring>{L"ab", L"a", L"a"}));
  edit->HandleKey('Y', true, false);
  edit->HandleKey('Y', true, false);
  EXPECT_EQ(W(edit->GetText()), L"abx") << "redo goes forward along the new typing";
  EXPECT_FALSE(edit->CanRedo());
}

TEST_F(OVEditCore, Undo_TheOldestSnapshotGoesAfterTheLimit) {
  OVEditCtrl* edit = Add(RECT{0, 0, 300, 25});
  edit->OVEditCore::SetText(OVString(L"0"), 1, 0);
  for (int i = 1; i <= 1000; ++i) {
    OVString number;
    number.FromInt(i);
    edit->OVEditCore::SetText(number, 1, 0);
  }
  // The 1001 texts are one more than the history keeps. RecordText drops the step at the front,
  // lowers the index from 1000 to 999 so that it still names the newest step, and clears the
  // change of the new oldest one, since no step leads back from it.
  EXPECT_EQ(edit->undo.snapshots.GetCount(), 1000);
  EXPECT_TRUE(edit->undo.trimmed);
  EXPECT_EQ(edit->undo.index, 999);
  int steps = 0;
  while (edit->Undo()) ++steps;
  EXPECT_EQ(steps, 999);
  EXPECT_EQ(W(edit->GetText()), L"1") << "the first text was dropped";
}

// One step of a table of edits: the selection it starts from inside the one token
// (anchor -1: as the step before left it) and what it does.
struct EditStep {
  const char* name;
  int anchor;
  int caret;
  void (*apply)(OVEditCtrl*);
};

// Offsets are taken in token 0, so this serves fields whose text is in one token.
void Select(OVEditCtrl* edit, int anchor, int caret) {
  edit->anchor = edit->MakePosition(0, anchor);
  edit->caret = edit->MakePosition(0, caret);
}

void Type(OVEditCtrl* edit, const wchar_t* text) {
  edit->InsertText(OVString(text), false, false, 0);
}

TEST_F(OVEditCore, Undo_EveryEarlierTextAndSelectionComesBackAndRedoGoesForwardAgain) {
  // Offsets refer to the text the earlier rows left, so adding or moving a row means working out
  // the later ones again. The first text has 28 units; X and yz make it 31, the end used by the
  // third row. In the fourth, an l typed at 3 before "ll" is recorded as a change at 5, because
  // ChangeBetween takes the longest common start first; the text restored is the same.
  const EditStep steps[] = {
      {"type at the start", 0, 0, +[](OVEditCtrl* e) { Type(e, L"X"); }},
      {"type in the middle", 5, 5, +[](OVEditCtrl* e) { Type(e, L"yz"); }},
      {"type at the end", 31, 31, +[](OVEditCtrl* e) { Type(e, L"!"); }},
      {"a letter beside its double", 3, 3, +[](OVEditCtrl* e) { Type(e, L"l"); }},
      {"backspace", 7, 7, +[](OVEditCtrl* e) { e->HandleKey(VK_BACK, false, false); }},
      {"delete forward", 2, 2, +[](OVEditCtrl* e) { e->HandleKey(VK_DELETE, false, false); }},
      {"selection typed over", 9, 3, +[](OVEditCtrl* e) { Type(e, L"Q"); }},
      {"line break", 4, 4, +[](OVEditCtrl* e) { e->HandleKey(VK_RETURN, false, false); }},
      {"selection across lines deleted", 2, 8, +[](OVEditCtrl* e) { e->Delete(); }},
      {"same text again, recorded", -1, -1,
       +[](OVEditCtrl* e) { e->OVEditCore::SetText(e->OVEditCore::GetText(false, 1), 2, 1); }},
      {"whole text replaced", -1, -1, +[](OVEditCtrl* e) { e->OVEditCore::SetText(OVString(L"other\nwords"), 1, 0); }},
      {"everything deleted", -1, -1,
       +[](OVEditCtrl* e) {
         e->SelectAll();
         e->Delete();
       }},
      {"typed into the empty field", -1, -1, +[](OVEditCtrl* e) { Type(e, L"new"); }},
      {"pasted lines", 1, 1, +[](OVEditCtrl* e) { Type(e, L"a\r\nb\r\n"); }},
  };
  OVEditCtrl* edit = Editing(L"hello wide world\nsecond line", true, RECT{0, 0, 300, 200});
  struct Seen {
    std::wstring text;
    OVEditPosition anchor;
    OVEditPosition caret;
  };
  auto see = [edit] { return Seen{W(edit->OVEditCore::GetText(false, 1)), edit->anchor, edit->caret}; };
  // Entry 0 is the state before the first step, so seen[i] is what steps[i - 1] left behind. The
  // loops below rely on this shift.
  std::vector<Seen> seen{see()};
  for (const EditStep& step : steps) {
    if (step.anchor >= 0) Select(edit, step.anchor, step.caret);
    step.apply(edit);
    host.Relayout(true);
    seen.push_back(see());
  }
  // Each row must record exactly one step, the one that sets an equal text included. An extra or
  // missing one would shift all comparisons that follow.
  ASSERT_EQ(edit->undo.GetCount(), static_cast<int>(seen.size()));
  // The last entry is the state the field is in now, so going back starts with the one before it.
  for (int i = static_cast<int>(seen.size()) - 2; i >= 0; --i) {
    SCOPED_TRACE(i == 0 ? "the text first set" : steps[i - 1].name);
    ASSERT_TRUE(edit->Undo());
    host.Relayout(true);
    Seen now = see();
    EXPECT_EQ(now.text, seen[i].text);
    // Undo puts back the caret and anchor that PushSnapshot stored, except at the oldest step,
    // where it selects the whole text.
    if (i > 0) {
      EXPECT_EQ(now.anchor, seen[i].anchor);
      EXPECT_EQ(now.caret, seen[i].caret);
    } else {
      EXPECT_EQ(now.anchor, edit->MakePosition(0, 0)) << "the oldest step selects everything";
      EXPECT_EQ(now.caret, edit->EndPosition());
    }
  }
  EXPECT_FALSE(edit->Undo());
  for (size_t i = 1; i < seen.size(); ++i) {
    SCOPED_TRACE(steps[i - 1].name);
    ASSERT_TRUE(edit->Redo());
    host.Relayout(true);
    Seen now = see();
    EXPECT_EQ(now.text, seen[i].text);
    EXPECT_EQ(now.anchor, seen[i].anchor);
    EXPECT_EQ(now.caret, seen[i].caret);
  }
  EXPECT_FALSE(edit->Redo());
}

TEST_F(OVEditCore, Undo_HistoryOfALongTextHoldsItsChangesNotCopiesOfIt) {
  // 16,384 lines of 64 characters: 2 MiB of UTF-16 per copy of the text.
  std::wstring text;
  // Neighbouring lines use different letters, so text put back one line off would show as a
  // difference.
  for (int line = 0; line < 16384; ++line) text += std::wstring(63, static_cast<wchar_t>(L'a' + line % 26)) + L'\n';
  const int64_t textBytes = static_cast<int64_t>(text.size()) * 2;
  OVEditCtrl* edit = Editing(text.c_str(), true, RECT{0, 0, 300, 200});
  const int middle = static_cast<int>(text.size()) / 2;
  Select(edit, middle, middle);
  constexpr int kTyped = 200;
  for (int i = 0; i < kTyped; ++i) edit->InsertText(OVString(L"x"), false, false, 0);
  // Removes 64 units that cross a line break, so the last step holds 128 bytes of text, within the
  // 256 allowed for each step below.
  Select(edit, 100, 164);
  edit->Delete();
  // The history holds one whole text (its buffer may have grown by the string's steps)
  // and the changes; a copy per change would be 201 x 2 MiB.
  ASSERT_EQ(edit->undo.GetCount(), kTyped + 2);
  // The bound is twice 2,097,152 bytes plus 201 times 256, which is 4,245,760. GetHeldBytes counts
  // the capacity of the buffers and not their length, so room kept in reserve has to fit too.
  EXPECT_LE(edit->undo.GetHeldBytes(), 2 * textBytes + (kTyped + 1) * 256);
  for (int i = 0; i <= kTyped; ++i) ASSERT_TRUE(edit->Undo());
  EXPECT_TRUE(edit->OVEditCore::GetText(false, 1) == OVString(text.c_str())) << "the text before the typing";
  std::wstring typed = text;
  // Repeats the edits in the order they were made. The insertion has to come before the erasing,
  // which would otherwise move the middle 64 units to the left.
  typed.insert(static_cast<size_t>(middle), std::wstring(kTyped, L'x'));
  typed.erase(100, 64);
  while (edit->Redo()) {
  }
  EXPECT_TRUE(edit->OVEditCore::GetText(false, 1) == OVString(typed.c_str()));
}

// Keeps the clipboard open for a window of a thread of its own for as long as it lives,
// so that no other window can open it.
class ClipboardHeldElsewhere {
 public:
  // Both events must exist before the thread starts, as Hold uses them through this. The wait
  // makes sure that the attempt to open the clipboard is over before IsHeld is asked; it ends
  // after ten seconds at the latest.
  ClipboardHeldElsewhere() {
    opened_.Reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    release_.Reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    thread_.Reset(::CreateThread(nullptr, 0, Hold, this, 0, nullptr));
    if (thread_.IsValid()) ::WaitForSingleObject(opened_.Get(), 10000);
  }
  // Lets the thread go on and then waits for it, because it still uses the object's events and
  // flag while it closes the clipboard.
  ~ClipboardHeldElsewhere() {
    ::SetEvent(release_.Get());
    if (thread_.IsValid()) ::WaitForSingleObject(thread_.Get(), 10000);
  }
  bool IsHeld() const { return held_; }

 private:
  // Opening, closing and destroying stay on one thread, since a window can be destroyed only by
  // the thread that created it. The message-only window gives the clipboard an owner other than
  // the field under test.
  static DWORD WINAPI Hold(void* argument) {
    auto* self = static_cast<ClipboardHeldElsewhere*>(argument);
    HWND window = ::CreateWindowExW(0, L"STATIC", L"clipboard holder", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                    nullptr, nullptr);
    // Set before the event is signalled, so the constructor's wait also orders this write before a
    // later read by IsHeld. The event is signalled after a failure as well, so the constructor
    // does not wait in vain.
    self->held_ = window != nullptr && ::OpenClipboard(window) != FALSE;
    ::SetEvent(self->opened_.Get());
    ::WaitForSingleObject(self->release_.Get(), INFINITE);
    if (self->held_) ::CloseClipboard();
    if (window != nullptr) ::DestroyWindow(window);
    return 0;
  }
  OVKernelHandle opened_;
  OVKernelHandle release_;
  OVKernelHandle thread_;
  // Tells whether the clipboard was really opened; Hold also closes it only in that case.
  bool held_ = false;
};

TEST_F(OVEditCore, Cut_KeepsTheSelectionWhenTheClipboardCannotTakeIt) {
  struct Case {
    const char* name;
    void (*cut)(OVEditCtrl*);
  };
  const Case cases[] = {
      {"Ctrl+X", +[](OVEditCtrl* e) { e->HandleKey('X', true, false); }},
      {"Shift+Delete", +[](OVEditCtrl* e) { e->HandleKey(VK_DELETE, false, true); }},
      {"menu Cut", +[](OVEditCtrl* e) {
         OVMenuResult chosen;
         chosen.id = OVEditCtrl::kCmdCut;
         e->HandleMenuCommand(chosen);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ovtest::ClipboardRound([&] {
      OVEditCtrl* edit = Editing(L"keep these words", false);
      edit->anchor = edit->MakePosition(0, 5);
      edit->caret = edit->MakePosition(0, 10);
      {
        // The inner block limits how long the clipboard is blocked: its end runs the destructor,
        // and the second cut below finds the clipboard free.
        ClipboardHeldElsewhere holder;
        // Inside the lambda a failed ASSERT leaves the lambda and not the test, so the loop would
        // go on with the next case.
        ASSERT_TRUE(holder.IsHeld());
        c.cut(edit);
      }
      EXPECT_EQ(W(edit->GetText()), L"keep these words") << "the text went nowhere, so it stays";
      EXPECT_EQ(W(edit->OVEditCore::GetText(true, 0)), L"these") << "still selected";
      EXPECT_EQ(listener.Count(20), 0);
      // With the clipboard free again the same cut moves the words.
      c.cut(edit);
      // The blanks on both sides of the word stay, as only the selected units 5 to 10 go.
      EXPECT_EQ(W(edit->GetText()), L"keep  words");
      OVString copied;
      EXPECT_TRUE(GetClipboardText(copied, nullptr));
      EXPECT_EQ(W(copied), L"these");
    });
  }
}

// Copy and Cut take whole characters when an owner left an end between the halves of a
// pair: the end goes to the pair's start first.
TEST_F(OVEditCore, CopyAndCut_TakeWholeCharactersWhenAnEndLiesInsideAPair) {
  for (bool cut : {false, true}) {
    SCOPED_TRACE(cut ? "Cut" : "Copy");
    ovtest::ClipboardRound([&] {
      OVEditCtrl* edit = Editing(L"a\xD83D\xDE00" L"b", false);
      // The pair takes units 1 and 2 and the b is at 3, so offset 2 lies between the halves. Cut
      // has it as the anchor and Copy as the caret, which covers both ends; moved to 1, the range
      // takes the pair and the b.
      edit->anchor = edit->MakePosition(0, cut ? 2 : 4);
      edit->caret = edit->MakePosition(0, cut ? 4 : 2);
      if (cut) {
        edit->Cut();
      } else {
        EXPECT_TRUE(edit->Copy());
      }
      EXPECT_EQ(W(edit->GetText()), cut ? L"a" : L"a\xD83D\xDE00" L"b");
      OVString copied;
      EXPECT_TRUE(GetClipboardText(copied, nullptr));
      EXPECT_EQ(W(copied), L"\xD83D\xDE00" L"b");
      host.RemoveChildRef(OVWndRef(edit));
    });
  }
}

TEST_F(OVEditCore, AnOwnerRemovingTheFieldOnHearingAChangeEndsTheChange) {
  const struct {
    const char* name;
    // The code of the event on which the owner removes the field. Nothing may reach the listener
    // after that, which is why heard ends with -1 in each row.
    int removeAt;
    void (*act)(OVEditCtrl* field, OVEditCtrl* other);
    std::vector<int> heard;  // -1: the field went
  } cases[] = {
      {"typing", 20, +[](OVEditCtrl* f, OVEditCtrl*) { f->OnChar('x', 1, 0); }, {20, -1}},
      {"focus moving on", 22, +[](OVEditCtrl* f, OVEditCtrl* o) { f->OnKillFocus(OVWndRef(o)); }, {22, -1}},
      {"Ctrl+Z while editing", 22, +[](OVEditCtrl* f, OVEditCtrl*) { f->HandleKey('Z', true, false); }, {22, -1}},
      {"Ctrl+Z after editing", 20,
       +[](OVEditCtrl* f, OVEditCtrl*) {
         f->EndEditing(false);
         f->HandleKey('Z', true, false);
       },
       {22, 20, -1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OVEditCtrl* other = Add(RECT{0, 30, 200, 55});
    OVEditCtrl* field = Editing(L"ab", false);
    // Typed before the owner listens, so that there is a step to undo while the events of this
    // change stay out of the recorded list.
    field->InsertText(OVString(L"c"), false, false, 0);
    ovedittest::RemovingListener owner;
    owner.Create(nullptr);
    // Further codes are bound besides the two at which the field is removed, so that a late event
    // of another kind would be noticed too.
    for (int code : {20, 22, 1000, 1001, 1002}) {
      field->BindCommand(&owner, code, &ovedittest::RemovingListener::OnEvent);
    }
    owner.host = &host;
    owner.control = field;
    owner.removeAt = c.removeAt;
    const int children = host.GetChildCount();
    // The field may be gone when this returns, so its pointer is not used from here on. Undo, for
    // one, returns at once when NotifyChanged gives false, before it writes the caret and the
    // anchor.
    c.act(field, other);
    EXPECT_EQ(owner.events, c.heard) << "nothing after the field went";
    EXPECT_EQ(host.GetChildCount(), children - 1);
    host.RemoveChildRef(OVWndRef(other));
  }
}

TEST_F(OVEditCore, ApplyTag_OnTheSelectionInDesignView) {
  OVEditCtrl* edit = Add(RECT{0, 0, 300, 25});
  edit->SetMarkup(OVString(L"one two"));
  edit->Activate(nullptr, 0);
  edit->anchor = edit->MakePosition(0, 4);
  edit->caret = edit->MakePosition(0, 7);
  ASSERT_TRUE(edit->HandleKey('B', true, false));
  EXPECT_EQ(W(edit->OVEditCore::GetText(false, 1)), L"one <b>two</b>");
  EXPECT_EQ(W(edit->GetText()), L"one two");
  // The opening tag added before the word takes three units, so the same word now stands at 7 to
  // 10.
  edit->anchor = edit->MakePosition(0, 7);
  edit->caret = edit->MakePosition(0, 10);
  ASSERT_TRUE(edit->HandleKey('B', true, false));
  EXPECT_EQ(W(edit->OVEditCore::GetText(false, 1)), L"one two") << "off again, the empty pairs tidied away";
  // Tags are applied only in design view; elsewhere ApplyTag has to refuse and return false.
  edit->designView = false;
  EXPECT_FALSE(edit->ApplyTag(OVEditTag(OVString(L"b")))) << "HTML view applies nothing";
}

}  // namespace oveditcore_test
