// The edit field in a drawn window under the virtual display: typing, moving and
// selecting through posted key, character and mouse messages; the clipboard with the
// test's own data; and its looks (cue text, selection, a scrolled multi-line field,
// password, disabled), painted off screen for their pixels and kept as the screenshot
// artifact edit_looks.png; and characters above U+FFFF against the system's own field.

#include "ui/controls/edit/OVEditCtrl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "system/modules/OVBridges.h"
#include "system/web/OVClipboard.h"
#include "testing/OVScreenshot.h"
#include "testing/OVSystemText.h"
#include "testing/OVTestClipboard.h"
#include "testing/OVTestSupport.h"
#include "ui/controls/OVControlsTestSupport.h"
#include "ui/framework/OVFrameworkTestSupport.h"
#include "ui/framework/dispatch/OVDispatchTestSupport.h"
#include "ui/framework/drawing/OVOffscreenImage.h"
#include "ui/framework/skin/OVSkin.h"
#include "ui/framework/skinned/OVDrawWnd.h"
#include "ui/framework/windows/OVWindowTestSupport.h"

namespace {

using ovctrltest::W;

using ovctrltest::FormWnd;

class OVEditCtrlWindow : public ovuitest::ModulesTest {
 protected:
  void SetUp() override {
    ovuitest::ModulesTest::SetUp();
    ASSERT_NE(ovui::EnsureSkinService(), nullptr);
    ASSERT_TRUE(form.CreateAt(RECT{40, 40, 420, 340}));
    watched_ = form.GetHwnd();
    watchedForm_ = &form;
    hook_ = ::SetWindowsHookExW(WH_CALLWNDPROC, WatchFocus, nullptr, ::GetCurrentThreadId());
  }
  void TearDown() override {
    if (hook_ != nullptr) ::UnhookWindowsHookEx(hook_);
    watched_ = nullptr;
    watchedForm_ = nullptr;
    form.Destroy();
  }
  // Counts the times the form lost the activation or the focus, which ends any editing,
  // or lost the mouse while a field held it, which ends a drag.
  static LRESULT CALLBACK WatchFocus(int code, WPARAM wParam, LPARAM lParam) {
    const auto* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && message->hwnd == watched_ &&
        (message->message == WM_KILLFOCUS ||
         (message->message == WM_ACTIVATE && LOWORD(message->wParam) == WA_INACTIVE) ||
         (message->message == WM_CAPTURECHANGED && watchedForm_->GetCaptureChild() != nullptr))) {
      ++focusLosses_;
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
  }
  // The test programs of a run share the display, and another program's window may take
  // the activation or the mouse at any time, which ends the editing or a drag: step runs
  // with the form in front and is done again (at most eight times) until no window took
  // the activation or the mouse during it. False when every run was disturbed: what the
  // last one left is then no result to judge, and the caller says so instead.
  // A form that could not be brought in front at all counts as disturbed too: a click
  // into it then starts no editing, and no loss of the activation tells of it.
  // Steps are kept short: while another test program opens window after window, a step
  // that waits half a second is disturbed nearly every time.
  template <typename Step>
  bool Undisturbed(Step step) {
    for (int attempt = 0; attempt < 8; ++attempt) {
      ::SetForegroundWindow(form.GetHwnd());
      ovtest::PumpUntil([this] { return ::GetForegroundWindow() == form.GetHwnd(); }, 2000);
      ovuitest::PumpMessages();
      focusLosses_ = 0;
      const bool inFront = ::GetForegroundWindow() == form.GetHwnd();
      step();
      if (focusLosses_ == 0 && inFront) return true;
    }
    return false;
  }
  static constexpr const char* kDisturbed =
      "other programs' windows took the activation or the mouse from the form in every try";
  OVEditCtrl* Add(const RECT& rect) {
    auto* edit = new OVEditCtrl();
    edit->Create(OVWndRef(&form), 100 + ++count);
    form.AddChild(OVWndRef(edit), true);
    edit->SetWindowPos(rect, 0, OVWndRef());
    return edit;
  }
  void Post(UINT message, WPARAM wParam, LPARAM lParam) {
    ASSERT_TRUE(::PostMessageW(form.GetHwnd(), message, wParam, lParam));
  }
  void Click(int x, int y) {
    Post(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    Post(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  }
  void Type(const wchar_t* text) {
    for (const wchar_t* c = text; *c != 0; ++c) Post(WM_CHAR, *c, 1);
  }
  void Key(int key) {
    Post(WM_KEYDOWN, key, 1);
    Post(WM_KEYUP, key, 0xC0000001);
  }
  // The middle of the text line of a single-line field, in the form's coordinates.
  int LineY(OVEditCtrl* edit) {
    const RECT& line = edit->layout.GetLine(0);
    return edit->GetRectInParent().top + (line.top + line.bottom) / 2;
  }
  // The left edge of a character's cell, in the form's coordinates.
  int CharX(OVEditCtrl* edit, int offset) {
    return edit->GetRectInParent().left + edit->layout.GetCell(offset).x - edit->scrollX;
  }

  FormWnd form;
  int count = 0;
  HHOOK hook_ = nullptr;
  static inline HWND watched_ = nullptr;
  static inline FormWnd* watchedForm_ = nullptr;
  static inline int focusLosses_ = 0;
};

TEST_F(OVEditCtrlWindow, PostedInput_TypesMovesDeletesAndDragSelects) {
  OVEditCtrl* edit = Add(RECT{10, 10, 300, 36});
  OVEditCtrl* other = Add(RECT{10, 50, 300, 76});
  ovuitest::PumpMessages();
  ASSERT_TRUE(Undisturbed([&] {
    edit->OVEditCore::SetText(OVString(), 0, 0);
    edit->EndEditing(false);
    Click(20, LineY(edit));
    Type(L"Hi!");
    Key(VK_LEFT);
    Type(L" x");
    Key(VK_HOME);
    Key(VK_DELETE);
    Post(WM_CHAR, 1, 1);  // Ctrl+A's character: not printable, not inserted
    ovuitest::PumpMessages();
  })) << kDisturbed;
  EXPECT_EQ(W(edit->GetText()), L"i x!");
  EXPECT_TRUE(edit->editing);
  // A drag from before "x" to the end selects " x!" backwards from the pointer. It has
  // to start in an editing field: a press into one that is not editing starts the
  // editing with everything selected, and the drag then only moves the caret. Posted
  // presses never make a double click (only the input system's own do), so the drag may
  // follow the click that starts the editing at once.
  int y = LineY(edit);
  ASSERT_TRUE(Undisturbed([&] {
    if (!edit->editing) Click(CharX(edit, 4) + 2, y);
    ovuitest::PumpMessages();
    Post(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(CharX(edit, 1) + 1, y));
    Post(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(CharX(edit, 3) + 2, y));
    Post(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(CharX(edit, 4) + 2, y));
    Post(WM_LBUTTONUP, 0, MAKELPARAM(CharX(edit, 4) + 2, y));
    ovuitest::PumpMessages();
  })) << kDisturbed;
  EXPECT_TRUE(edit->editing);
  EXPECT_EQ(edit->anchor.offset, 1);
  EXPECT_EQ(edit->caret.offset, 4);
  EXPECT_EQ(W(edit->OVEditCore::GetText(true, 0)), L" x!");
  // A click into the other field moves the focus and ends this one's editing.
  ASSERT_TRUE(Undisturbed([&] {
    Click(20, LineY(other));
    ovuitest::PumpMessages();
  })) << kDisturbed;
  EXPECT_TRUE(other->editing);
  EXPECT_FALSE(edit->editing);
}

TEST_F(OVEditCtrlWindow, Clipboard_PastesCopiesAndCutsTheTestsOwnText) {
  OVEditCtrl* edit = Add(RECT{10, 10, 300, 36});
  ovuitest::PumpMessages();
  const std::wstring mine = L"quavera-edit-" + std::to_wstring(::GetCurrentProcessId());
  // Each round starts from the field's text and selection it needs, so that it can run again.
  const auto select = [&](const std::wstring& text, int from, int to) {
    edit->OVEditCore::SetText(OVString(text.c_str()), 0, 0);
    edit->Activate(nullptr, 0);
    edit->anchor = edit->MakePosition(0, from);
    edit->caret = edit->MakePosition(0, to);
  };
  ovtest::ClipboardRound([&] {
    select(L"", 0, 0);
    ASSERT_TRUE(SetClipboardText(OVString((mine + L"\r\nsecond line").c_str()), nullptr, false));
    edit->HandleKey('V', true, false);
    EXPECT_EQ(W(edit->GetText()), mine) << "a single-line field takes the first line";
  });
  ovtest::ClipboardRound([&] {
    select(mine, 0, 8);
    edit->HandleKey('C', true, false);
    EXPECT_EQ(W(edit->GetText()), mine);
    OVString copied;
    ASSERT_TRUE(GetClipboardText(copied, nullptr));
    EXPECT_EQ(W(copied), L"quavera-");
  });
  ovtest::ClipboardRound([&] {
    select(mine, 0, 8);
    edit->HandleKey(VK_DELETE, false, true);  // Shift+Delete cuts
    EXPECT_EQ(W(edit->GetText()), mine.substr(8));
    OVString cut;
    ASSERT_TRUE(GetClipboardText(cut, nullptr));
    EXPECT_EQ(W(cut), L"quavera-");
  });
  edit->password = true;
  ovtest::ClipboardRound([&] {
    select(mine, 0, static_cast<int>(mine.size()));
    ASSERT_TRUE(SetClipboardText(OVString(L"kept"), nullptr, false));
    edit->HandleKey('C', true, false);
    edit->HandleKey('X', true, false);
    EXPECT_EQ(W(edit->GetText()), mine) << "a password field neither copies nor cuts";
    OVString after;
    ASSERT_TRUE(GetClipboardText(after, nullptr));
    EXPECT_EQ(W(after), L"kept");
  });
}

// Reads a pixel of the canvas (its own coordinates) as 0x00RRGGBB.
uint32_t Pixel(OVCanvas& canvas, int x, int y) { return canvas.GetPicture()->GetPixel(x, y) & 0xFFFFFF; }

bool HasPixel(OVCanvas& canvas, const RECT& rect, uint32_t rgb) {
  for (int y = rect.top; y < rect.bottom; ++y) {
    for (int x = rect.left; x < rect.right; ++x) {
      if (Pixel(canvas, x, y) == rgb) return true;
    }
  }
  return false;
}

TEST_F(OVEditCtrlWindow, Looks_CueSelectionScrolledMultiLinePasswordDisabled) {
  OVEditCtrl* cue = Add(RECT{10, 10, 360, 36});
  cue->cueText = OVString(L"Search the store");
  OVEditCtrl* password = Add(RECT{10, 46, 360, 72});
  password->password = true;
  password->OVEditCore::SetText(OVString(L"secret"), 0, 0);
  OVEditCtrl* disabled = Add(RECT{10, 82, 360, 108});
  disabled->OVEditCore::SetText(OVString(L"A disabled field"), 0, 0);
  disabled->Enable(false);
  auto* lines = new OVEditCtrl();
  lines->multiLine = true;
  lines->Create(OVWndRef(&form), 120);
  form.AddChild(OVWndRef(lines), true);
  lines->SetWindowPos(RECT{10, 118, 360, 200}, 0, OVWndRef());
  std::wstring many;
  for (int i = 1; i <= 12; ++i) many += L"Line " + std::to_wstring(i) + L" of a multi-line field\n";
  lines->OVEditCore::SetText(OVString(many.c_str()), 0, 0);
  OVEditCtrl* selected = Add(RECT{10, 210, 360, 236});
  selected->OVEditCore::SetText(OVString(L"Selected words and the rest"), 0, 0);
  form.Relayout(true);
  ASSERT_TRUE(Undisturbed([&] {
    lines->Activate(nullptr, 0);
    lines->ResetToEnd();
    selected->Activate(nullptr, 0);
    selected->anchor = selected->MakePosition(0, 0);
    selected->caret = selected->MakePosition(0, 14);
    ovuitest::PumpMessages();
  })) << kDisturbed;
  EXPECT_GT(lines->scrollY, 0) << "scrolled to its end";
  EXPECT_FALSE(lines->editing);
  EXPECT_TRUE(selected->editing);

  const COLORREF selection = GetSkinColor(33, nullptr);
  const COLORREF disabledBack = RGB(0xF0, 0xF2, 0xF5);
  struct Look {
    const char* what;
    OVEditCtrl* edit;
  } looks[] = {{"cue", cue}, {"password", password}, {"disabled", disabled}, {"lines", lines}, {"selected", selected}};
  for (const Look& look : looks) {
    SCOPED_TRACE(look.what);
    RECT client = look.edit->GetClientRect();
    OVCanvas canvas(client);
    ASSERT_NE(canvas.GetPicture(), nullptr);
    canvas.FillRect(client, RGB(1, 2, 3));
    look.edit->OnDraw(&canvas, client, -1, -1);
    RECT text = look.edit->textRect;
    bool selectionShown = HasPixel(canvas, text, (GetRValue(selection) << 16) | (GetGValue(selection) << 8) |
                                                     GetBValue(selection));
    EXPECT_EQ(selectionShown, look.edit == selected);
    // Something is written in the text rectangle: pixels darker than the background.
    int dark = 0;
    for (int y = text.top; y < text.bottom; ++y) {
      for (int x = text.left; x < text.right; ++x) {
        uint32_t pixel = Pixel(canvas, x, y);
        if (((pixel >> 16) & 0xFF) < 0xC0 && ((pixel >> 8) & 0xFF) < 0xC0) ++dark;
      }
    }
    EXPECT_GT(dark, 10) << "text or cue drawn";
    if (look.edit == disabled) {
      EXPECT_EQ(Pixel(canvas, client.right - 3, client.bottom / 2),
                (GetRValue(disabledBack) << 16) | (GetGValue(disabledBack) << 8) | GetBValue(disabledBack));
    }
  }
  ::RedrawWindow(form.GetHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  ovuitest::PumpMessages();
  EXPECT_FALSE(ovtest::SaveWindowScreenshot(form.GetHwnd(), L"edit_looks.png").empty());
}

// A character above U+FFFF, a pair of UTF-16 units, looks in a field as in the system's
// own edit field of the same font: one glyph, from a fallback font where the field's font
// lacks it (U+1D538 and U+1F600 come from the display's DejaVu Sans), and a selection or
// the caret beside it stands where the system's does. Each row of the field is kept above
// the system's in the artifact edit_whole_characters.png.
TEST_F(OVEditCtrlWindow, WholeCharacters_DrawnAsTheSystemsOwnFieldDrawsThem) {
#define OV_FACE L"\xD83D\xDE00"
#define OV_DOUBLE_A L"\xD835\xDD38"
  const struct {
    const char* name;
    const wchar_t* text;
    int anchor;  // the selection; with the caret 0 the field is not editing
    int caret;
  } cases[] = {
      {"letters only", L"Quavera", 0, 0},
      {"one pair", L"x" OV_FACE L"y", 0, 0},
      {"one pair of a letter the font lacks", L"x" OV_DOUBLE_A L"y", 0, 0},
      {"pairs at the start and the end", OV_FACE L"ab" OV_DOUBLE_A, 0, 0},
      {"two pairs side by side", L"a" OV_FACE OV_FACE L"b", 0, 0},
      {"the caret after the pair", L"ab" OV_FACE L"cd", 4, 4},
      {"the caret before the pair", L"ab" OV_FACE L"cd", 2, 2},
      {"the pair selected", L"ab" OV_FACE L"cd", 2, 4},
      {"a selection up to the pair", L"ab" OV_FACE L"cd", 0, 2},
      {"a selection from the pair on", L"ab" OV_FACE L"cd", 4, 6},
  };
#undef OV_FACE
#undef OV_DOUBLE_A
  OVEditCtrl* edit = Add(RECT{10, 10, 360, 36});
  edit->selectAllOnActivate = false;
  // The system's colours, so that a selection compares too.
  edit->customColours = true;
  edit->textColour = ::GetSysColor(COLOR_WINDOWTEXT);
  edit->selectedTextColour = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
  edit->selectionColour = ::GetSysColor(COLOR_HIGHLIGHT);
  constexpr int kWidth = 120;
  const int height = edit->GetFont()->GetHeight();
  std::vector<uint32_t> sheet;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    edit->OVEditCore::SetText(OVString(c.text), 0, 0);
    const bool editing = c.caret != 0;
    if (editing) {
      edit->Activate(nullptr, 0);
      edit->anchor = edit->MakePosition(0, c.anchor);
      edit->caret = edit->MakePosition(0, c.caret);
    } else {
      edit->EndEditing(false);
    }
    form.Relayout(true);
    const RECT client = edit->GetClientRect();
    OVCanvas placing(client);
    ASSERT_NE(placing.GetPicture(), nullptr);
    edit->OnDraw(&placing, client, -1, -1);  // places the caret
    edit->blinkPhase = 1;                    // and the blink hides it
    OVCanvas canvas(client);
    canvas.FillRect(client, RGB(1, 2, 3));
    edit->OnDraw(&canvas, client, -1, -1);
    const OVEditCell first = edit->layout.GetCell(0);
    const int left = first.x - edit->scrollX;
    const int top = edit->layout.GetLine(first.line).bottom - height - edit->scrollY;
    std::vector<uint32_t> ours;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < kWidth; ++x) ours.push_back(Pixel(canvas, left + x, top + y));
    }
    const ovtest::SystemEditText system =
        ovtest::DrawWithSystemEdit(edit->GetFont()->GetHandle(), c.text, kWidth + 40, height + 20,
                                   std::min(c.anchor, c.caret), std::max(c.anchor, c.caret));
    const std::vector<uint32_t> theirs = system.TextPixels(kWidth, height);
    ASSERT_FALSE(theirs.empty());
    EXPECT_EQ(ovtest::CountInkDifferences(ours, ours.back(), theirs, system.background), 0)
        << "pixels unlike the system's";
    if (editing) {
      ASSERT_LT(static_cast<size_t>(c.caret), system.caretX.size());
      EXPECT_EQ(edit->caretRect.left - left, system.caretX[c.caret] - system.origin.x) << "the caret";
    }
    sheet.insert(sheet.end(), ours.begin(), ours.end());
    sheet.insert(sheet.end(), theirs.begin(), theirs.end());
  }
  EXPECT_TRUE(ovtest::WritePng(ovtest::ArtifactPath(L"edit_whole_characters.png"), sheet, kWidth,
                               static_cast<int>(sheet.size()) / kWidth));
}

}  // namespace

namespace {

// A spell checker that knows every word but "speling".
class OneWordSpeller : public OVEditHelper {
 public:
  void Destroy(int) override {}
  bool Attach(int, HWND) override { return true; }
  bool Check(const wchar_t* word, BSTR*, int, int) override { return std::wstring(word) != L"speling"; }
};

// A misspelled word gets red dots on every other pixel of its cells' bottom row; the
// words around it get none.
TEST_F(OVEditCtrlWindow, Spelling_MisspelledWordIsUnderlinedWithRedDots) {
  OneWordSpeller speller;
  OVEditCtrl* edit = Add(RECT{10, 10, 360, 36});
  edit->spellChecker = &speller;
  edit->ownsSpellChecker = false;
  edit->OVEditCore::SetText(OVString(L"a speling error"), 0, 0);
  form.Relayout(true);
  RECT client = edit->GetClientRect();
  OVCanvas canvas(client);
  ASSERT_NE(canvas.GetPicture(), nullptr);
  canvas.FillRect(client, RGB(255, 255, 255));
  edit->OnDraw(&canvas, client, -1, -1);
  const int bottom = edit->layout.GetLine(0).bottom - 1 - edit->scrollY;
  for (int i = 0; i < edit->layout.GetCellCount(); ++i) {
    const OVEditCell& cell = edit->layout.GetCell(i);
    const bool misspelled = i >= 2 && i <= 8;
    SCOPED_TRACE(testing::Message() << "cell " << i);
    EXPECT_EQ((cell.flags & kOVEditCellMisspelled) != 0, misspelled);
    for (int x = cell.x - edit->scrollX; x < cell.x + cell.width - edit->scrollX; ++x) {
      const bool red = Pixel(canvas, x, bottom) == 0xFF0000;
      EXPECT_EQ(red, misspelled && x % 2 == 0) << "x " << x;
    }
  }
  edit->spellChecker = nullptr;
}

}  // namespace
