// The edit core: construction, the text forms, replacing the text, activation and the
// end of editing, change notification, colours and options.

#include "ui/controls/edit/OVEditCore.h"

#include "core/OVStringManager.h"
#include "system/modules/OVBridges.h"
#include "system/registry/OVRegKey.h"
#include "system/web/OVWeb.h"
#include "ui/controls/edit/OVEditCtrl.h"
#include "ui/controls/edit/OVEditMarkup.h"
#include "ui/controls/edit/OVEditSplice.h"
#include "ui/framework/layout/OVLayoutMetrics.h"

namespace ovui {

// Keeps an edit field's text as a list of tokens and carries it through editing and change
// notification. New text replaces the tokens through SetText and AddToken and ends in
// NotifyChanged, which compares the joined text with the recorded one, reports a difference at
// once and starts a timer for the delayed report. Activate and EndEditing switch the editing state
// that the caret and its blink timer go with. Handlers called on the way may destroy the window,
// so NotifyChanged watches it. Steps that need a window do nothing while GetWindow returns null.
int EditBlinkRateFromText(const OVString& text) {
  int rate = OVString::ParseInt(text.GetText());
  // A parsed value of 0 or less gives 530; others are held within 100 to 1000, so 50 becomes 100
  // and 2500 becomes 1000.
  if (rate <= 0) return 530;
  return rate < 100 ? 100 : (rate > 1000 ? 1000 : rate);
}

int GetEditBlinkRate() {
  OVRegKey key(HKEY_CURRENT_USER, L"Control Panel\\Desktop", false, KEY_READ);
  return EditBlinkRateFromText(key.GetString(L"CursorBlinkRate", L""));
}

COLORREF BlendCueColour(COLORREF text, COLORREF background) {
  COLORREF out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    int from = static_cast<int>((text >> shift) & 0xFF);
    int to = static_cast<int>((background >> shift) & 0xFF);
    // Moves each colour byte 51/128, about 40 percent, of the way to the background. Black text on
    // white gives 0 + (255 * 51 >> 7) = 101 in each byte.
    int value = from + (((to - from) * 51) >> 7);
    value = value < 0 ? 0 : (value > 255 ? 255 : value);
    out |= static_cast<COLORREF>(value) << shift;
  }
  return out;
}

bool IsPrintableEditChar(wchar_t c) {
  if (c < 256) return OVStringManager::IsPrintable(c);
  WORD type = 0;
  if (!::GetStringTypeW(CT_CTYPE1, &c, 1, &type)) return false;
  // One matching class bit is enough, and a failed lookup above counts as not printable.
  return (type & 0x357) != 0;
}

}  // namespace ovui

OVEditCore::OVEditCore() : layout(this) {
  // Both positions need their owner from the start; Activate, for one, accepts a position only
  // when its owner is this core.
  caret.owner = this;
  anchor.owner = this;
}

OVEditCore::~OVEditCore() {
  if (ownsSpellChecker && spellChecker != nullptr) spellChecker->Destroy(1);
  DestroySuggestions();
}

// ---- Window steps ----

void OVEditCore::InvalidateWindow() {
  if (OVEditCtrl* window = GetWindow()) window->Invalidate(false, nullptr, false);
}

void OVEditCore::FireWindowEvent(int code) {
  if (OVEditCtrl* window = GetWindow()) window->FireEvent(code, false, 0);
}

void OVEditCore::FocusWindow() {
  if (OVEditCtrl* window = GetWindow()) window->SetFocus();
}

void OVEditCore::SetWindowTimer(UINT_PTR id, UINT milliseconds) {
  if (OVEditCtrl* window = GetWindow()) window->SetTimer(id, milliseconds);
}

void OVEditCore::KillWindowTimer(UINT_PTR id) {
  if (OVEditCtrl* window = GetWindow()) window->KillTimer(id);
}

void OVEditCore::HideCaret() {
  OVEditCtrl* window = GetWindow();
  // The old rectangle is invalidated before it is emptied, or the caret's last image could stay on
  // the screen.
  if (window != nullptr && !::IsRectEmpty(&caretRect)) window->Invalidate(false, &caretRect, false);
  caretRect = RECT{0, 0, 0, 0};
  KillWindowTimer(kBlinkTimer);
}

void OVEditCore::RestartBlink() {
  blinkPhase = 0;
  // Every caret move restarts the blink: the rate is read once, not at each move.
  if (blinkRate <= 0) blinkRate = ovui::GetEditBlinkRate();
  SetWindowTimer(kBlinkTimer, static_cast<UINT>(blinkRate));
}

void OVEditCore::EndDrag() {
  if (!dragging) return;
  // Cleared before the capture is released, so that a call back into EndDrag during the release
  // returns at once.
  dragging = false;
  if (OVEditCtrl* window = GetWindow()) window->ReleaseCapture();
}

void OVEditCore::RequestLayout() {}

OVFont* OVEditCore::GetFont() { return ovui::GetLayoutTextMeasurer()->GetDefaultFont(); }

bool OVEditCore::IsEnabled() { return true; }

bool OVEditCore::OnEnter() {
  FireWindowEvent(kCommit);
  return true;
}

bool OVEditCore::OnLinkClicked(int, int, const OVEditPosition&, const OVObjArray<OVEditTag>& openTags) {
  // Searched from the last opened tag outwards, so the innermost link decides where tags are
  // nested.
  for (int i = openTags.GetCount() - 1; i >= 0; --i) {
    if (openTags[i]->IsNamed(L"a")) return OpenUrl(openTags[i]->GetAttribute(L"href"));
  }
  return false;
}

bool OVEditCore::HandleKey(int, bool, bool) { return false; }

void OVEditCore::OnTextChanged() { FireWindowEvent(kTextChanged); }

void OVEditCore::OnTextChangedDelayed() { FireWindowEvent(kTextChangedDelayed); }

void OVEditCore::OnEditEnd() { FireWindowEvent(kEditEnded); }

bool OVEditCore::GetAutoCompleteList(OVStringArray&) { return false; }

OVEditCtrlToken* OVEditCore::CreateToken(const OVString& text) { return new OVEditCtrlTextToken(0, text); }

// ---- Text forms ----

OVString OVEditCore::PlainTextOf(const OVString& text) const {
  if (designView) return ovui::ToPlainText(text, nullptr);
  OVString plain = text;
  plain.FlattenLines(false, OVString(L"\r\n"));
  return plain;
}

// Joins the tokens' texts, or only the selected parts of them. Asking for the selection while
// nothing is selected gives the whole text.
OVString OVEditCore::GetText(bool selectionOnly, int format) {
  OVEditPosition first;
  OVEditPosition last;
  bool selected = selectionOnly && HasSelection();
  if (selected) GetSelection(first, last);
  OVString out;
  for (int i = 0; i < tokens.GetCount(); ++i) {
    OVString piece = tokens[i]->GetText();
    if (selected) {
      if (i < first.token || i > last.token) continue;
      // The first and last token are cut at the selection's offsets and those between are taken
      // whole; within a single token both offsets apply.
      int start = i == first.token ? first.offset : 0;
      int end = i == last.token ? last.offset : piece.GetLength();
      // A plain cut could part an opening tag from its closing one, so mark-up asked for as format
      // 2 goes through ExtractBalanced.
      if (designView && format == 2) {
        piece = ovui::ExtractBalanced(piece, start, end);
      } else {
        piece = piece.Mid(start, end - start);
      }
    }
    // Made plain only after the cut, because the selection's offsets count units of the token's
    // stored text.
    if (format == 0) piece = PlainTextOf(piece);
    if (piece.GetLength() > 0) out.Append(piece);
  }
  return out;
}

bool OVEditCore::SetText(const OVString& text, int mode, int format) {
  // Mode 2 skips the comparison, so the text is replaced and reported even when it is the same.
  if (mode != 2) {
    // Emptying a long text need not build its plain form to compare: outside design
    // view (where mark-up can read as nothing) only empty tokens give an empty text.
    bool equal = false;
    if (text.GetLength() == 0 && !(designView && format == 0)) {
      equal = true;
      for (int i = 0; i < tokens.GetCount() && equal; ++i) equal = tokens[i]->IsEmpty();
    } else {
      equal = GetText(false, format) == text;
    }
    // An equal text leaves the tokens, the caret and any editing in progress as they are.
    if (equal) return true;
  }
  // A completion offered for the text before would bring that text back.
  CancelCompletion();
  tokens.RemoveAll();
  // Empty text adds no token, so the list stays empty after RemoveAll.
  AddToken(text, false, mode, format);
  return true;
}

int OVEditCore::AddToken(const OVString& text, bool allowEmpty, int mode, int format) {
  OVString clean = text;
  if (format == 0) SanitizeText(clean, false);
  int index = -1;
  // The index stays -1 when nothing was added, yet the change is still reported below, since
  // SetText may just have emptied the list.
  if (clean.GetLength() > 0 || allowEmpty) index = tokens.Add(CreateToken(clean));
  // The caret and the anchor of a text replaced may lie past the end of this one.
  ClampPositions();
  NotifyChanged(true, mode);
  return index;
}

bool OVEditCore::SetMarkup(const OVString& text) {
  designView = true;
  // Format 1 stores the mark-up as given; AddToken sanitises only format 0.
  return SetText(text, 1, 1);
}

// Settles the state after a change. With notify 0 a difference is recorded but not reported, 1
// reports a difference, and 2 reports even without one. False means that a handler destroyed the
// window, and the caller must then leave this object alone.
bool OVEditCore::NotifyChanged(bool endEditing, int notify) {
  // Set while the control lives; a core without a window never goes away under a call.
  OVWndRef self(GetWindow());
  const bool watched = self.IsSet();
  if (endEditing) {
    EndDrag();
    if (editing) {
      HideCaret();
      // Cleared before OnEditEnd, so that a handler finds the editing already over and cannot end
      // it twice.
      editing = false;
      OnEditEnd();
      if (watched && !self.IsSet()) return false;
    }
    if (!caret.IsValid()) caret.Set(0, 0);
    if (!anchor.IsValid()) anchor.Set(0, 0);
  }
  // Without tokens the caret has nowhere to stand, so editing stops here, without OnEditEnd.
  if (editing && tokens.GetCount() == 0) {
    HideCaret();
    editing = false;
  }
  RequestLayout();
  bool changed = notify == 2;
  {
    // Held only while compared: a token's text shared past this point would have to be
    // copied by the token's next change.
    OVString text = JoinedText();
    const OVEditTextChange& last = undo.lastChange;
    changed = !ovui::SameAsChanged(text, undo.text, last.at, last.removed.GetLength(), last.inserted) || changed;
    if (changed) RecordText(text);
  }
  if (changed) {
    // Each reported change restarts the delay, so a quick run of changes leads to one delayed
    // report after the last of them.
    KillWindowTimer(kChangeTimer);
    changePending = false;
    if (notify != 0) {
      UpdateSuggestions();
      OnTextChanged();
      // The handler may have destroyed the control, so neither the timer nor the flag may be
      // touched then.
      if (watched && !self.IsSet()) return false;
      SetWindowTimer(kChangeTimer, static_cast<UINT>(GetChangeDelay()));
      changePending = true;
    }
  }
  return true;
}

void OVEditCore::FlushPendingChange() {
  KillWindowTimer(kChangeTimer);
  if (!changePending) return;
  // Cleared before the handler runs, so that a flush from inside it does not report the same
  // change again.
  changePending = false;
  OnTextChangedDelayed();
}

// ---- Activation ----

bool OVEditCore::Activate(const OVEditPosition* position, int selectAll) {
  // The handlers and focus changes below can lead back here; such a nested call is refused until
  // this one is done.
  if (busy) return false;
  busy = true;
  if (selectAll == -1) selectAll = selectAllOnActivate ? 1 : 0;
  EndDrag();
  bool wasEditing = editing;
  // A field already being edited first ends that editing and settles its text, then starts again.
  // wasEditing remembers this, so that OnEditStart and the selecting of everything are left out.
  if (editing) {
    HideCaret();
    editing = false;
    OnEditEnd();
    NotifyChanged(true, 1);
  }
  // Such a field still takes the focus, but no caret and no editing.
  if (!IsEnabled() || readOnly == 1) {
    FocusWindow();
    InvalidateWindow();
    busy = false;
    return false;
  }
  if (!wasEditing) OnEditStart();
  editing = true;
  FocusWindow();
  RestartBlink();
  if (position != nullptr && position->owner == this && position->IsValid()) {
    caret = anchor = *position;
    EnsureVisible(anchor);
    EnsureVisible(caret);
  } else {
    int count = tokens.GetCount();
    if (position != nullptr) {
      OVEditPosition end = EndPosition();
      OVEditPosition replacement = MakePosition(0, 0);
      // A position equal to the end goes to the last token, or to the slot after it when a new
      // token is wanted and the last one holds text. With three tokens that slot is 3, which
      // counts as missing below and gets an empty token.
      if (position->token == end.token && position->offset == end.offset) {
        replacement.token = count == 0 ? 0 : count - 1;
        if (NewTokenOnActivate() && count > 0 && !tokens[count - 1]->IsEmpty()) replacement.token = count;
      }
      caret = anchor = replacement;
      EnsureVisible(anchor);
      EnsureVisible(caret);
    }
    bool missing = caret.token < 0 || caret.token >= count;
    // Puts in an empty token to type into where the caret has none or, if the field starts new
    // tokens, where the caret's token already holds text. In an empty field the index is 0.
    if (missing || (NewTokenOnActivate() && !tokens[caret.token]->IsEmpty())) {
      int index = caret.token < 0 ? 0 : (caret.token > count ? count : caret.token);
      tokens.InsertAt(index, CreateToken(OVString()));
      caret.Set(index, 0);
      anchor = caret;
    }
    // Takes the inserted token into account without ending the editing that has just begun.
    NotifyChanged(false, 1);
  }
  if (selectAll == 1 && !wasEditing) SelectAll();
  ClampPositions();
  // If the caret still has no valid place, editing cannot go on and is ended again.
  if (!caret.IsValid()) EndEditing(true);
  InvalidateWindow();
  busy = false;
  return true;
}

bool OVEditCore::ActivateIfIdle(int selectAll) {
  if (editing) return false;
  return Activate(nullptr, selectAll);
}

void OVEditCore::ResetToEnd() {
  caret = anchor = EndPosition();
  EnsureVisible(anchor);
  EnsureVisible(caret);
  InvalidateWindow();
}

void OVEditCore::ResetToStart() {
  caret = anchor = MakePosition(0, 0);
  EnsureVisible(anchor);
  EnsureVisible(caret);
  InvalidateWindow();
}

void OVEditCore::SelectAll() {
  anchor = MakePosition(0, 0);
  caret = EndPosition();
  EnsureVisible(anchor);
  EnsureVisible(caret);
  InvalidateWindow();
}

void OVEditCore::Clear() {
  // Replacing a text ends editing through AddToken, while a field already empty returns early and
  // may still be edited; hence the test before activating.
  SetText(OVString(), 1, 0);
  if (!editing) Activate(nullptr, -1);
}

void OVEditCore::EndEditing(bool notify) {
  EndDrag();
  if (editing) {
    HideCaret();
    editing = false;
    OnEditEnd();
  }
  // Editing is already off here, so NotifyChanged does not call OnEditEnd a second time.
  if (notify) NotifyChanged(true, 1);
}

void OVEditCore::SetColours(COLORREF text, COLORREF background) {
  customColours = true;
  textColour = text;
  backColour = background;
  // The selection colours come from the skin, not from the two colours given.
  selectedTextColour = GetSkinColor(29, nullptr);
  selectionColour = GetSkinColor(33, nullptr);
  cueColour = ovui::BlendCueColour(text, background);
  // A COLORREF holds red in its lowest byte, so this is pure red.
  linkHotColour = 0x000000FF;
  InvalidateWindow();
}

void OVEditCore::SetDesignView(bool design, bool withFormatMenu) {
  // Only the flag changes: the tokens keep their text, and it is read as mark-up or as plain text
  // from the next use on.
  designView = design;
  formatMenu = withFormatMenu;
}

void OVEditCore::SetShowMenuButton(bool show) {
  showMenuButton = show;
  // Shown without activation, so that the focus stays where it is. Before the button exists only
  // the flag is stored.
  if (menuButton.IsSet()) menuButton.Get()->Show(show ? SW_SHOWNOACTIVATE : SW_HIDE);
}

void OVEditCore::EnableSpellCheck(bool on) {
  if (on) {
    // A checker already in place is kept, whether owned or not.
    if (spellChecker != nullptr) return;
    spellChecker = CreateEditHelper();
    ownsSpellChecker = true;
    if (spellChecker != nullptr) {
      OVEditCtrl* window = GetWindow();
      OVWndRef host = window != nullptr ? window->GetHost(true) : OVWndRef();
      // Without a host window the checker is attached to a null handle.
      spellChecker->Attach(0, host.IsSet() ? host.GetHwnd() : nullptr);
    }
    return;
  }
  // A checker that is not owned is let go without being destroyed.
  if (spellChecker != nullptr && ownsSpellChecker) spellChecker->Destroy(1);
  spellChecker = nullptr;
}
