// The edit field's layout after a change of its text, where only the paragraphs the
// change reaches are laid out again: the result must be the one a full layout of the
// same text gives, and only the lines that changed are repainted.

#include "ui/controls/edit/OVEditLayout.h"

#include <gtest/gtest.h>

#include <climits>
#include <sstream>
#include <string>

#include "ui/controls/edit/OVEditTestSupport.h"

namespace {

using ovedittest::EditFixture;

// Every cell and every line of the field's layout, as text.
std::string Describe(OVEditCtrl* edit) {
  std::ostringstream out;
  const OVEditLayout& layout = edit->layout;
  for (int i = 0; i < layout.GetCellCount(); ++i) {
    const OVEditCell cell = layout.GetCell(i);
    out << "cell " << i << ": ch " << static_cast<int>(cell.ch) << " token " << cell.token << " offset " << cell.offset
        << " field " << cell.fieldPos << " line " << cell.line << " x " << cell.x << " w " << cell.width << " h "
        << cell.height << " flags " << cell.flags << " style " << (cell.style != nullptr) << " pair end "
        << static_cast<int>(cell.pairEnd) << "\n";
  }
  for (int i = 0; i < layout.GetLineCount(); ++i) {
    const RECT& line = layout.GetLine(i);
    out << "line " << i << ": " << line.left << " " << line.top << " " << line.right << " " << line.bottom << "\n";
  }
  return out.str();
}

// The layout laid out anew from the tokens, described.
std::string DescribeFullLayout(OVEditCtrl* edit) {
  edit->layout.Invalidate();
  edit->LayoutText(edit->textRect);
  return Describe(edit);
}

class OVEditLayoutChange : public EditFixture {};

TEST_F(OVEditLayoutChange, ChangesAndTheirUndoGiveTheFullLayout) {
  // The field holds about 13 characters a line, so the first paragraph wraps.
  static const wchar_t kText[] = L"one two three four five six\nseven eight\nnine";
  struct Case {
    const char* name;
    const wchar_t* text;
    const wchar_t* secondToken;  // null: one token
    int token;
    int from;  // the selection replaced
    int to;
    const wchar_t* insert;  // empty: the selection is deleted
  };
  const Case cases[] = {
      {"insert at a line start", kText, nullptr, 0, 28, 28, L"xx "},
      {"insert at a line end", kText, nullptr, 0, 27, 27, L" more"},
      {"insert at the text start", kText, nullptr, 0, 0, 0, L"a"},
      {"type a word across the wrap", kText, nullptr, 0, 4, 4, L"longer words "},
      {"delete pulling words back over the wrap", kText, nullptr, 0, 4, 14, L""},
      {"delete at the text start", kText, nullptr, 0, 0, 1, L""},
      {"join two paragraphs", kText, nullptr, 0, 27, 28, L""},
      {"join three paragraphs", kText, nullptr, 0, 20, 42, L""},
      {"split a paragraph", kText, nullptr, 0, 34, 34, L"\n"},
      {"paste lines in the middle", kText, nullptr, 0, 9, 9, L"p q\nr s\nt u v w x y z"},
      {"replace across paragraphs", kText, nullptr, 0, 24, 31, L"X\nY"},
      {"type at the text end", kText, nullptr, 0, 44, 44, L"!"},
      {"type after a final line break", L"abc\ndef\n", nullptr, 0, 8, 8, L"g"},
      {"delete the final line break", L"abc\ndef\n", nullptr, 0, 7, 8, L""},
      {"empty lines", L"a\n\n\nb", nullptr, 0, 2, 2, L"c"},
      {"delete an empty line", L"a\n\n\nb", nullptr, 0, 2, 3, L""},
      {"the first of two tokens", L"ab cd ef gh ij", L"kl\nmn op", 0, 3, 3, L"wrapping "},
      {"the second of two tokens", L"ab cd ef gh ij", L"kl\nmn op", 1, 2, 3, L"q r s t u v w x"},
      // A pair is laid out whole: a change that keeps one half of it lays out both.
      {"a pair for one of the same first half", L"ab \xD83D\xDE00 cd\nef", nullptr, 0, 3, 5, L"\xD83D\xDE01"},
      {"a pair for one of the same second half", L"ab \xD83D\xDE00 cd\nef", nullptr, 0, 3, 5, L"\xD83E\xDE00"},
      {"a pair typed after a pair", L"ab \xD83D\xDE00 cd\nef", nullptr, 0, 5, 5, L"\xD83D\xDE00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OVEditCtrl* edit = Editing(c.text, true, RECT{0, 0, 120, 300});
    if (c.secondToken != nullptr) {
      edit->AddToken(OVString(c.secondToken), false, 0, 0);
      host.Relayout(true);
    }
    ASSERT_EQ(Describe(edit), DescribeFullLayout(edit));
    edit->anchor = edit->MakePosition(c.token, c.from);
    edit->caret = edit->MakePosition(c.token, c.to);
    if (c.insert[0] != 0) {
      ASSERT_TRUE(edit->InsertText(OVString(c.insert), false, false, 0));
    } else {
      edit->Delete();
    }
    int top = 0;
    int bottom = 0;
    EXPECT_TRUE(edit->layout.GetChangedBand(&top, &bottom)) << "laid out in part";
    std::string changed = Describe(edit);
    EXPECT_EQ(changed, DescribeFullLayout(edit));
    ASSERT_TRUE(edit->Undo());
    EXPECT_TRUE(edit->layout.GetChangedBand(&top, &bottom)) << "the undo laid out in part";
    std::string undone = Describe(edit);
    EXPECT_EQ(undone, DescribeFullLayout(edit));
    ASSERT_TRUE(edit->Redo());
    EXPECT_EQ(Describe(edit), changed) << "redone";
    host.RemoveChildRef(OVWndRef(edit));
  }
}

// Each change lays its paragraph out again into fresh cells of the pool; thousands of
// them fill the pool, which then moves the live cells together.
TEST_F(OVEditLayoutChange, LongTypingInOneParagraphStillGivesTheFullLayout) {
  std::wstring text = L"head\n";
  for (int i = 0; i < 20; ++i) text += L"word ";
  text += L"\ntail";
  OVEditCtrl* edit = Editing(text.c_str(), true, RECT{0, 0, 120, 300});
  edit->caret = edit->anchor = edit->MakePosition(0, 30);
  static const wchar_t kTyped[] = L"abc de fghij ";
  for (int i = 0; i < 3000; ++i) {
    const wchar_t one[2] = {kTyped[i % 13], 0};
    ASSERT_TRUE(edit->OnChar(one[0], 1, 0) == 0);
    if (i % 1000 == 999) {
      SCOPED_TRACE(i);
      int top = 0;
      int bottom = 0;
      ASSERT_TRUE(edit->layout.GetChangedBand(&top, &bottom));
      std::string typed = Describe(edit);
      ASSERT_EQ(typed, DescribeFullLayout(edit));
    }
  }
  EXPECT_EQ(edit->OVEditCore::GetText(false, 1).GetLength(), static_cast<int>(text.size()) + 3000);
}

TEST_F(OVEditLayoutChange, TypingRepaintsTheChangedLineAndALineBreakWhatMoved) {
  OVEditCtrl* edit = Editing(L"first\nsecond\nthird\nfourth", true, RECT{0, 0, 200, 200});
  const RECT field = edit->GetRectInParent();
  const RECT second = edit->layout.GetLine(1);
  edit->caret = edit->anchor = edit->MakePosition(0, 9);
  host.invalidated.clear();
  edit->OnChar(L'x', 1, 0);
  ASSERT_EQ(edit->OVEditCore::GetText(false, 1), OVString(L"first\nsecxond\nthird\nfourth"));
  ASSERT_FALSE(host.invalidated.empty());
  for (const RECT& rect : host.invalidated) {
    EXPECT_GE(rect.top, field.top + second.top - edit->scrollY);
    EXPECT_LE(rect.bottom, field.top + second.bottom - edit->scrollY) << "only the typed line";
  }
  host.invalidated.clear();
  edit->HandleKey(VK_RETURN, false, false);
  ASSERT_FALSE(host.invalidated.empty());
  int lowest = INT_MIN;
  for (const RECT& rect : host.invalidated) {
    EXPECT_GE(rect.top, field.top + second.top - edit->scrollY) << "nothing above the split line";
    lowest = std::max<int>(lowest, rect.bottom);
  }
  EXPECT_GE(lowest, field.top + edit->textRect.bottom) << "the lines below moved down";
}

}  // namespace
