// The edit field against a model of its text, caret, anchor, editing state and undo
// history: random keys, typing (pairs above U+FFFF among it), texts and ends set by an
// owner (ends inside pairs and past the end among them, and anchors on no token or past
// the last one), activation, undo and redo, with a fixed seed, compared after every step.

#include "ui/controls/edit/OVEditCtrl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "ui/controls/OVControlsTestSupport.h"
#include "ui/controls/edit/OVEditTestSupport.h"

namespace {

using ovctrltest::W;

// The model: a plain single-line field over a std::wstring, each key written as simply as
// it can be, that the real field is compared with after every step.
// Offsets are UTF-16 units; a high surrogate followed by a low one is one character.
class Model {
 public:
  explicit Model(const std::wstring& first) : text(first), caret(0), anchor(0) { Record(); }

  // Where an owner may leave the anchor: at an offset of the text, on no token (-1) or on
  // a token past the last one. The last two mark no selection and hold no offset.
  enum class AnchorPlace { kInText, kNoToken, kPastLastToken };

  std::wstring text;
  int caret;
  int anchor;
  AnchorPlace anchorPlace = AnchorPlace::kInText;
  bool editing = false;
  bool hasTokens = true;  // an owner's empty text leaves none until the field is activated

  bool Splits(int offset) const {
    return offset > 0 && offset < static_cast<int>(text.size()) && IS_HIGH_SURROGATE(text[offset - 1]) &&
           IS_LOW_SURROGATE(text[offset]);
  }
  int Next(int offset) const {
    if (offset >= static_cast<int>(text.size())) return offset;
    return Splits(offset + 1) ? offset + 2 : offset + 1;
  }
  int Previous(int offset) const {
    if (offset <= 0) return 0;
    return Splits(offset - 1) ? offset - 2 : offset - 1;
  }
  // Every end goes inside the text and off the middle of a pair, as each key, typing
  // and every change does first. An anchor on no token or past the last one becomes the
  // caret for an edit or a key; replacing the text or activating the field (asEdit
  // false) takes it as a position, the start or the end of the text. True when the ends
  // held a selection as they stood.
  bool Normalise(bool asEdit = true) {
    const bool selected = anchorPlace == AnchorPlace::kInText && caret != anchor;
    for (int* end : {&caret, &anchor}) {
      if (end == &anchor && anchorPlace != AnchorPlace::kInText) {
        anchor = asEdit ? caret : (anchorPlace == AnchorPlace::kNoToken ? 0 : static_cast<int>(text.size()));
        anchorPlace = AnchorPlace::kInText;
        continue;
      }
      *end = std::clamp(*end, 0, static_cast<int>(text.size()));
      if (Splits(*end)) --*end;
    }
    return selected;
  }
  int Low() const { return std::min(caret, anchor); }
  int High() const { return std::max(caret, anchor); }
  bool WholeText() const { return Low() == 0 && High() == static_cast<int>(text.size()); }

  // The field hears of a change: a text other than the one it heard last records a step
  // with the ends it left (replacing a selection by the same text records none).
  void Record() {
    Normalise(false);
    if (index >= 0 && text == seen) return;
    seen = text;
    history.resize(static_cast<size_t>(index + 1));
    history.push_back(State{text, caret, anchor});
    index = static_cast<int>(history.size()) - 1;
    if (history.size() > kLimit) {
      history.erase(history.begin());
      --index;
    }
  }
  // The selection goes as one range, recorded with what follows it; or, covering
  // everything, as the field's Clear: an empty text recorded at once, then editing again.
  void DeleteSelection() {
    if (WholeText()) {
      text.clear();
      caret = anchor = 0;
      Record();
      editing = true;
      hasTokens = true;
      return;
    }
    text.erase(static_cast<size_t>(Low()), static_cast<size_t>(High() - Low()));
    caret = anchor = Low();
  }
  void Insert(const std::wstring& typed) {
    Normalise();
    if (Low() != High()) DeleteSelection();
    hasTokens = true;
    text.insert(static_cast<size_t>(caret), typed);
    caret = anchor = caret + static_cast<int>(typed.size());
    Record();
  }
  // A selection goes whole; one whose ends meet once corrected (half a pair selected,
  // or both ends past the end) holds nothing, and nothing goes.
  void DeleteKey(bool forward) {
    if (!hasTokens) return;
    if (Normalise()) {
      if (Low() == High()) return;
      const bool whole = WholeText();
      DeleteSelection();
      if (!whole) Record();
      return;
    }
    const int from = forward ? caret : Previous(caret);
    const int to = forward ? Next(caret) : caret;
    if (from == to) return;
    text.erase(static_cast<size_t>(from), static_cast<size_t>(to - from));
    caret = anchor = from;
    Record();
  }
  void Move(bool right, bool shift) {
    if (!hasTokens) return;
    Normalise();
    if (!shift && caret != anchor) {
      caret = anchor = right ? High() : Low();
      return;
    }
    caret = right ? Next(caret) : Previous(caret);
    if (!shift) anchor = caret;
  }
  void HomeEnd(bool end, bool shift) {
    if (!hasTokens) return;
    Normalise();
    caret = end ? static_cast<int>(text.size()) : 0;
    if (!shift) anchor = caret;
  }
  void SelectAll() {
    anchorPlace = AnchorPlace::kInText;
    anchor = 0;
    caret = static_cast<int>(text.size());
  }
  void SetText(const std::wstring& given) {
    if (given == text) return;
    text = given;
    hasTokens = !text.empty();
    editing = false;
    Record();
  }
  // Activating a field that is editing ends the editing first, which puts an anchor on
  // no token or past the last one at the start of the text.
  void Activate() {
    if (editing && anchorPlace != AnchorPlace::kInText) {
      anchor = 0;
      anchorPlace = AnchorPlace::kInText;
    }
    editing = true;
    hasTokens = true;
  }
  bool CanUndo() const { return index > 0; }
  bool CanRedo() const { return index + 1 < static_cast<int>(history.size()); }
  void Restore(bool forward) {
    index += forward ? 1 : -1;
    text = history[index].text;
    caret = history[index].caret;
    anchor = history[index].anchor;
    anchorPlace = AnchorPlace::kInText;
    seen = text;
    if (!forward && !CanUndo()) SelectAll();
    editing = true;
    hasTokens = true;
  }

 private:
  struct State {
    std::wstring text;
    int caret;
    int anchor;
  };
  static constexpr size_t kLimit = 1000;
  std::wstring seen;
  std::vector<State> history;
  int index = -1;
};

class OVEditCtrlModel : public ovedittest::EditFixture {
 protected:
  OVEditCtrlModel() : EditFixture({}) {}
};

// The offset of a position in the one token the field holds; 0 without one.
int OffsetOf(const OVEditPosition& position) { return position.IsValid() ? position.offset : 0; }

// A text as ASCII, other units as \x escapes, for a failure's message.
std::string Shown(const std::wstring& text) {
  std::string out;
  for (wchar_t unit : text) {
    if (unit >= 32 && unit < 127) {
      out += static_cast<char>(unit);
    } else {
      char escape[12];
      std::snprintf(escape, sizeof(escape), "\\x%04X", static_cast<unsigned>(unit));
      out += escape;
    }
  }
  return out;
}

TEST_F(OVEditCtrlModel, RandomEditsAgreeWithTheModelAfterEveryStep) {
  static const wchar_t* const kPieces[] = {L"a", L"b", L" ", L"\xE9", L"\xD83D\xDE00", L"\xD834\xDD1E", L"\xDE00",
                                           L"\xD83D"};
  std::mt19937 random(20240617);
  auto pick = [&random](int count) { return static_cast<int>(random() % static_cast<unsigned>(count)); };
  // A text of whole pairs, BMP letters and now and then a lone surrogate.
  auto randomText = [&](int maxPieces) {
    std::wstring text;
    for (int i = pick(maxPieces + 1); i > 0; --i) text += kPieces[pick(8)];
    return text;
  };

  OVEditCtrl* edit = Add(RECT{0, 0, 300, 25});
  Model model(L"start \xD83D\xDE00 text");
  edit->OVEditCore::SetText(OVString(model.text.c_str()), 1, 0);

  std::vector<std::string> trail;
  constexpr int kSteps = 8000;
  for (int step = 0; step < kSteps; ++step) {
    const int operation = pick(18);
    const bool shift = pick(2) == 1;
    std::string what;
    // Set by the steps after which the field holds its ends as they were (an owner's,
    // which only the next edit or key corrects).
    bool endsAsLeft = false;
    // Set by the steps after which the field clamps its ends as positions, not as an edit.
    bool clampedAsPositions = false;
    switch (operation) {
      case 0:
      case 1: {
        static const wchar_t kLetters[] = L"xy z\xE9";
        const wchar_t letter = kLetters[pick(5)];
        what = "type a letter";
        edit->OnChar(letter, 1, 0);
        if (model.editing) model.Insert(std::wstring(1, letter));
        endsAsLeft = !model.editing;
        break;
      }
      case 2: {
        // Typed, a pair arrives as two characters; now and then the second never comes.
        const std::wstring pair = pick(2) == 0 ? L"\xD83D\xDE00" : L"\xD834\xDD1E";
        const bool whole = pick(4) != 0;
        what = whole ? "type a pair" : "type half a pair, then a letter";
        const std::wstring typed = whole ? pair : L"x";
        edit->OnChar(pair[0], 1, 0);
        edit->OnChar(whole ? pair[1] : L'x', 1, 0);
        if (model.editing) model.Insert(typed);
        endsAsLeft = !model.editing;
        break;
      }
      case 3:
      case 4:
        what = "Backspace";
        edit->HandleKey(VK_BACK, false, false);
        model.DeleteKey(false);
        break;
      case 5:
        what = "Delete";
        edit->HandleKey(VK_DELETE, false, false);
        model.DeleteKey(true);
        break;
      case 6:
      case 7:
      case 8: {
        const bool right = pick(2) == 1;
        what = std::string(shift ? "Shift+" : "") + (right ? "Right" : "Left");
        edit->HandleKey(right ? VK_RIGHT : VK_LEFT, false, shift);
        model.Move(right, shift);
        break;
      }
      case 9: {
        const bool end = pick(2) == 1;
        what = std::string(shift ? "Shift+" : "") + (end ? "End" : "Home");
        edit->HandleKey(end ? VK_END : VK_HOME, false, shift);
        model.HomeEnd(end, shift);
        break;
      }
      case 10:
        what = "Ctrl+A";
        edit->HandleKey('A', true, false);
        model.SelectAll();
        break;
      case 11: {
        // Word runs are the string's tokenizer's; the model asks only that the caret
        // moves the right way to a whole character.
        const bool right = pick(2) == 1;
        what = std::string(shift ? "Shift+" : "") + (right ? "Ctrl+Right" : "Ctrl+Left");
        model.Normalise();
        const int before = model.caret;
        edit->HandleKey(right ? VK_RIGHT : VK_LEFT, true, shift);
        const int after = OffsetOf(edit->caret);
        if (model.hasTokens) {
          const int edge = right ? static_cast<int>(model.text.size()) : 0;
          EXPECT_TRUE(before == edge ? after == edge : (right ? after > before : after < before))
              << what << " at step " << step << " from " << before << " to " << after;
          model.caret = after;
          if (!shift) model.anchor = after;
        }
        break;
      }
      case 12: {
        // Now and then the same text again, or a long one the ends may lie beyond.
        const int kind = pick(4);
        const std::wstring text = kind == 0 ? model.text : randomText(kind == 1 ? 40 : 8);
        what = "SetText";
        edit->OVEditCore::SetText(OVString(text.c_str()), 1, 0);
        endsAsLeft = text == model.text;
        model.SetText(text);
        break;
      }
      case 13:
        what = "activate";
        edit->Activate(nullptr, 0);
        model.Activate();
        clampedAsPositions = true;
        break;
      case 14:
        what = "Ctrl+Z";
        edit->HandleKey('Z', true, false);
        if (model.CanUndo()) model.Restore(false);
        break;
      case 15: {
        const std::wstring pair = pick(2) == 0 ? L"\xD83D\xDE00" : L"\xD834\xDD1E";
        what = "paste a pair";
        edit->InsertText(OVString(pair.c_str()), false, false, 0);
        model.Insert(pair);
        break;
      }
      case 16: {
        // An owner puts the ends anywhere, past the end or between the halves of a pair
        // (one end in two inside a pair when the text has one), and now and then the
        // anchor on no token or on one past the last.
        what = "owner sets the ends";
        if (!model.hasTokens) break;
        std::vector<int> insidePairs;
        for (int offset = 1; offset < static_cast<int>(model.text.size()); ++offset) {
          if (model.Splits(offset)) insidePairs.push_back(offset);
        }
        auto anyEnd = [&]() {
          if (!insidePairs.empty() && pick(2) == 0) return insidePairs[pick(static_cast<int>(insidePairs.size()))];
          return pick(static_cast<int>(model.text.size()) + 3);
        };
        model.caret = anyEnd();
        model.anchor = pick(3) == 0 ? model.caret : anyEnd();
        const int place = pick(8);
        model.anchorPlace = place == 0   ? Model::AnchorPlace::kNoToken
                            : place == 1 ? Model::AnchorPlace::kPastLastToken
                                         : Model::AnchorPlace::kInText;
        const int anchorToken = place == 0 ? -1 : (place == 1 ? 1 : 0);
        what += " to " + (place == 0 ? std::string("(no token)") : place == 1 ? "(token 1)" : std::to_string(model.anchor)) +
                ".." + std::to_string(model.caret);
        edit->anchor = edit->MakePosition(anchorToken, model.anchor);
        edit->caret = edit->MakePosition(0, model.caret);
        endsAsLeft = true;
        break;
      }
      default:
        what = "Ctrl+Y";
        edit->HandleKey('Y', true, false);
        if (model.CanRedo()) model.Restore(true);
        break;
    }
    if (!endsAsLeft) model.Normalise(!clampedAsPositions);
    host.Relayout(true);
    // The steps that led here, for a failure's message.
    trail.push_back(what + " -> " + Shown(model.text));
    if (trail.size() > 12) trail.erase(trail.begin());
    std::string steps;
    for (const std::string& line : trail) steps += "\n  " + line;
    SCOPED_TRACE(steps);
    const std::wstring text = W(edit->OVEditCore::GetText(false, 1));
    ASSERT_TRUE(text == model.text) << what << " at step " << step << ": " << Shown(text) << " for "
                                    << Shown(model.text);
    ASSERT_LE(edit->GetTokenCount(), 1) << what << " at step " << step;
    ASSERT_EQ(edit->GetTokenCount() == 1, model.hasTokens) << what << " at step " << step;
    ASSERT_EQ(OffsetOf(edit->caret), model.caret) << what << " at step " << step;
    if (model.anchorPlace == Model::AnchorPlace::kInText) {
      ASSERT_EQ(OffsetOf(edit->anchor), model.anchor) << what << " at step " << step;
    } else {
      ASSERT_FALSE(edit->anchor.IsValid()) << what << " at step " << step;
    }
    ASSERT_EQ(edit->editing, model.editing) << what << " at step " << step;
    ASSERT_EQ(edit->CanUndo(), model.CanUndo()) << what << " at step " << step;
    ASSERT_EQ(edit->CanRedo(), model.CanRedo()) << what << " at step " << step;
  }
}

}  // namespace
