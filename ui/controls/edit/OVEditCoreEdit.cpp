// What changes the edit control's text: cleaning incoming text, inserting with inline
// completion, deleting characters, tokens and the selection, the clipboard commands,
// word movement, the suggestion hook and the formatting commands of design view.

#include <algorithm>
#include <cstring>

#include "core/OVEncoding.h"
#include "system/modules/OVBridges.h"
#include "system/web/OVClipboard.h"
#include "ui/controls/edit/OVEditCharacters.h"
#include "ui/controls/edit/OVEditCore.h"
#include "ui/controls/edit/OVEditCtrl.h"
#include "ui/controls/edit/OVEditMarkup.h"
#include "ui/controls/edit/OVEditSplice.h"

namespace {

// The clipboard's owner window: the control's host, or none.
HWND ClipboardWindow(OVEditCore* core) {
  OVEditCtrl* window = core->GetWindow();
  if (window == nullptr) return nullptr;
  OVWndRef host = window->GetHost(true);
  return host.IsSet() ? host.GetHwnd() : nullptr;
}

// Completion compares as the text service does for type-ahead (case ignored).
bool StartsWithWord(const OVString& entry, const OVString& word) {
  OVString head = entry.Left(word.GetLength());
  if (OVTextService* text = GetTextService(false)) return text->Compare(head.GetText(), word.GetText(), -1, 65539) == 0;
  return head.CompareNoCase(word.GetText()) == 0;
}

// The runs (white space, words, digit runs, single other characters) of a token's
// visible text, as source offsets.
struct WordRuns {
  OVIntArray starts;
  OVIntArray ends;
  OVString plain;
  OVIntArray map;      // source offset -> plain index (design view)
  OVIntArray inverse;  // plain index -> first source offset (design view)
  bool design = false;

  int ToPlain(int offset) const {
    if (!design) return offset;
    return offset >= 0 && offset < map.GetCount() ? map[offset] : plain.GetLength();
  }
  int ToSource(int index) const {
    if (!design) return index;
    return index >= 0 && index < inverse.GetCount() ? inverse[index] : map.GetCount() - 1;
  }
  // The run holding plain index, or -1.
  int RunAt(int index) const {
    for (int i = 0; i < starts.GetCount(); ++i) {
      if (index >= starts[i] && index < ends[i]) return i;
    }
    return -1;
  }
};

void ReadWordRuns(const OVString& text, bool design, WordRuns& runs) {
  runs.design = design;
  runs.plain = design ? ovui::ToPlainText(text, &runs.map) : text;
  if (design) {
    for (int i = 0; i <= runs.plain.GetLength(); ++i) runs.inverse.Add(-1);
    for (int offset = runs.map.GetCount() - 1; offset >= 0; --offset) runs.inverse[runs.map[offset]] = offset;
  }
  OVStringArray pieces;
  OVIntArray kinds;
  runs.plain.Tokenize(pieces, kinds, false, true);
  int at = 0;
  int taken = 0;  // the end of the last run
  for (int i = 0; i < pieces.GetCount(); ++i) {
    int found = runs.plain.Find(pieces[i].GetText(), at);
    if (found < 0) continue;
    at = found + pieces[i].GetLength();
    // The tokenizer reads UTF-16 units and parts a surrogate pair into two runs; the low
    // unit goes with the run of its high one, so that word moves and double clicks pass
    // over the whole character.
    int start = std::max(found, taken);
    int end = ovui::SplitsCharacter(runs.plain, at) ? at + 1 : at;
    if (start >= end) continue;
    runs.starts.Add(start);
    runs.ends.Add(end);
    taken = end;
  }
}

}  // namespace

void OVEditCore::SanitizeText(OVString& text, bool isMarkup) {
  // The room the length limit leaves; -1 without a limit.
  int room = -1;
  if (maxLength > 0) {
    // What a selection holds is replaced, so it does not count against the limit.
    int current = GetText(false, 0).GetLength();
    if (HasSelection()) current -= GetText(true, 0).GetLength();
    room = std::max(0, maxLength - current);
  }
  // Design view counts the plain characters typed, before they become mark-up.
  if (designView && room >= 0 && text.GetLength() > room) text = text.Left(room);
  if (designView) {
    if (isMarkup) {
      text.ReplaceNoCase(L"<br>", L"<br />");
      text.ReplaceNoCase(L"<br >", L"<br />");
      text.ReplaceChar(L'\t', L' ');
      for (int start = text.Find(L"<!--", 0); start >= 0; start = text.Find(L"<!--", start)) {
        int end = text.Find(L"-->", start + 4);
        text.Delete(start, end < 0 ? text.GetLength() - start : end + 3 - start);
      }
    } else {
      text.EncodeXML(kXMLEscapeQuote | kXMLEscapeControls);
    }
  }
  const wchar_t* lineBreak = L"\n";
  if (!multiLine) {
    lineBreak = L" ";
  } else if (designView) {
    lineBreak = isMarkup ? L" " : L"<br />";
  }
  text.FlattenLines(false, OVString(lineBreak));
  if (!allowTabs) text.Replace(L"\t", L"    ");
  // Control characters (C0, DEL and C1) other than the line feed, and the tabs a field
  // that takes tabs keeps, show as "?".
  for (int i = 0; i < text.GetLength(); ++i) {
    wchar_t c = text[i];
    bool control = c < 32 || (c >= 0x7F && c <= 0x9F);
    if (control && c != L'\n' && c != L'\t') text.SetAt(i, L'?');
  }
  // The plain view's limit holds for the text as it will stand: tabs grown into blanks,
  // each line break read back as CR LF, and no pair of surrogates cut in half.
  if (!designView && room >= 0) {
    int used = 0;
    int keep = 0;
    while (keep < text.GetLength()) {
      int cost = multiLine && text[keep] == L'\n' ? 2 : 1;
      if (used + cost > room) break;
      used += cost;
      ++keep;
    }
    if (keep > 0 && keep < text.GetLength() && IS_HIGH_SURROGATE(text[keep - 1])) --keep;
    if (keep < text.GetLength()) text = text.Left(keep);
  }
}

bool OVEditCore::InsertText(const OVString& text, bool selectInserted, bool isMarkup, int caretAdjust) {
  if (text.GetLength() == 0 || !IsEnabled() || readOnly != 0) return false;
  // Nothing goes in between the two halves of a pair, and a selection that held only
  // half of one holds nothing once its ends are brought to the pair's start.
  ClampSelection();
  OVString clean = text;
  SanitizeText(clean, isMarkup);
  CancelCompletion();
  if (clean.GetLength() == 0) return false;
  bool deleted = false;
  if (HasSelection()) {
    DeleteSelection(0);
    deleted = true;
  }
  int completionLength = 0;
  if (!caret.IsValid() || tokens.GetCount() == 0) {
    int index = tokens.Add(CreateToken(clean));
    caret = anchor = MakePosition(index, clean.GetLength());
  } else {
    OVEditCtrlToken* token = tokens[caret.token];
    const int oldLength = token->GetLength();
    int offset = std::clamp(caret.offset, 0, oldLength);
    SpliceToken(caret.token, offset, offset, clean);
    OVStringArray entries;
    if (!suggestionPopup && offset == oldLength && GetAutoCompleteList(entries) && entries.GetCount() > 0) {
      OVString updated = token->GetText();
      OVString word = updated.RightOfLastAny(GetWordSeparators());
      int match = -1;
      bool conflict = false;
      // An empty word (the text ends in a separator) completes nothing: a path typed to
      // its last backslash would otherwise gain a folder the user never began to type.
      for (int i = 0; i < entries.GetCount() && word.GetLength() > 0; ++i) {
        if (entries[i].GetLength() < word.GetLength() || !StartsWithWord(entries[i], word)) continue;
        if (match < 0) {
          match = i;
        } else if (entries[i] != entries[match]) {
          conflict = true;
        }
      }
      if (match >= 0 && !conflict) {
        completionText = updated.Left(updated.GetLength() - word.GetLength()) + entries[match];
        if (completionText.GetLength() > updated.GetLength()) {
          OVString rest = entries[match].MidToEnd(word.GetLength());
          updated.Append(rest);
          completionLength = rest.GetLength();
          token->SetText(updated);
        }
      }
    }
    caret.offset = offset + clean.GetLength() + caretAdjust;
    if (!(deleted && selectInserted)) anchor = caret;
  }
  if (completionLength > 0) {
    completionToken = caret.token;
    anchor = caret;
    anchor.offset += completionLength;
  } else {
    completionText = OVString();
  }
  ClampPositions();
  if (NotifyChanged(false, 1)) EnsureVisible(caret);
  return true;
}

bool OVEditCore::AcceptCompletion() {
  if (completionToken < 0) return false;
  if (OVEditCtrlToken* token = GetToken(completionToken)) token->SetText(completionText);
  caret = anchor;
  ClampPositions();
  CancelCompletion();
  NotifyChanged(false, 1);
  return true;
}

void OVEditCore::CancelCompletion() {
  completionToken = -1;
  completionText = OVString();
}

bool OVEditCore::RemoveTokenAt(OVEditPosition& position, int direction) {
  if (!position.IsValid()) return false;
  int index = position.token;
  OVEditPosition previous = MakePosition(0, 0);
  if (index > 0) previous = MakePosition(index - 1, tokens[index - 1]->GetLength());
  tokens.RemoveAt(index);
  if (tokens.GetCount() == 0) {
    tokens.Add(CreateToken(OVString()));
    position = MakePosition(0, 0);
    return true;
  }
  if (direction < 0) {
    position = previous;
  } else {
    position = index < tokens.GetCount() ? MakePosition(index, 0) : EndPosition();
  }
  return true;
}

bool OVEditCore::DeleteCharAt(OVEditPosition& position, int direction) {
  if (!position.IsValid()) return false;
  // An owner may have left the position past its token's end or inside a pair.
  ClampPosition(position);
  if (direction > 0) {
    int length = tokens[position.token]->GetLength();
    if (position.offset >= length) {
      if (position.token + 1 >= tokens.GetCount()) return false;
      position.StepToken(1);
    }
    OVEditPosition before = position;
    MovePosition(position, 1, 0);
    if (position == before) {
      if (tokens[position.token]->IsEmpty() && position.token > 0) return RemoveTokenAt(position, -1);
      return false;
    }
  }
  if (position.offset <= 0) {
    if (tokens[position.token]->IsEmpty() && position.token > 0) return RemoveTokenAt(position, -1);
    if (position.token == 0) return false;
    position = MakePosition(position.token - 1, tokens[position.token - 1]->GetLength());
    if (position.offset == 0) return RemoveTokenAt(position, 1);
  }
  OVEditCtrlToken* token = tokens[position.token];
  int start = 0;
  int end = position.offset;
  {
    // Released before the splice, which would otherwise copy the shared text.
    const OVString text = token->GetText();
    if (designView) {
      if (!ovui::FindPreviousMarkupCharacter(text, position.offset, &start, &end)) return false;
    } else {
      start = ovui::PreviousCharacterOffset(text, position.offset);
    }
  }
  if (end - start >= token->GetLength()) {
    position.Set(position.token, 0);
    return RemoveTokenAt(position, -1);
  }
  SpliceToken(position.token, start, end, OVString());
  position.Set(position.token, start);
  return true;
}

void OVEditCore::SpliceToken(int index, int start, int end, const OVString& insert) {
  OVEditCtrlToken* token = tokens[index];
  if (std::strcmp(token->GetClassName(), "OVEditCtrlTextToken") == 0) {
    ovui::SpliceText(static_cast<OVEditCtrlTextToken*>(token)->text, start, end, insert.GetText(), insert.GetLength());
    return;
  }
  OVString text = token->GetText();
  ovui::SpliceText(text, start, end, insert.GetText(), insert.GetLength());
  token->SetText(text);
}

bool OVEditCore::DeleteChar(int direction) { return DeleteCharAt(caret, direction); }

bool OVEditCore::RemoveToken(int direction) { return RemoveTokenAt(caret, direction); }

OVEditPosition OVEditCore::DeleteRange(const OVEditPosition& first, const OVEditPosition& last) {
  for (int index = first.token; index <= last.token; ++index) {
    const int start = index == first.token ? first.offset : 0;
    const int end = index == last.token ? last.offset : tokens[index]->GetLength();
    if (start >= end) continue;
    if (!designView) {
      SpliceToken(index, start, end, OVString());
      continue;
    }
    OVString markup = tokens[index]->GetText();
    if (ovui::RemoveMarkupCharacters(markup, start, end)) tokens[index]->SetText(markup);
  }
  // Tokens of the range left empty go, as they go when their last character is deleted.
  bool firstKept = !tokens[first.token]->IsEmpty();
  for (int index = last.token; index >= first.token;) {
    int runEnd = index;
    while (index >= first.token && tokens[index]->IsEmpty()) --index;
    if (index < runEnd) {
      tokens.RemoveAt(index + 1, runEnd - index);
    } else {
      --index;
    }
  }
  if (tokens.GetCount() == 0) {
    tokens.Add(CreateToken(OVString()));
    return MakePosition(0, 0);
  }
  if (firstKept) return MakePosition(first.token, first.offset);
  if (first.token > 0) return MakePosition(first.token - 1, tokens[first.token - 1]->GetLength());
  return MakePosition(0, 0);
}

void OVEditCore::DeleteSelection(int direction) {
  // A selection whose ends an owner left inside one pair holds nothing once they are
  // corrected: nothing goes then, not the character beside it.
  const bool selected = ClampSelection();
  ClampPosition(anchor);
  if (!HasSelection()) {
    if (!selected && direction != 0 && !DeleteCharAt(caret, direction)) MovePosition(caret, direction, 0);
    anchor = caret;
  } else {
    OVEditPosition first;
    OVEditPosition last;
    GetSelection(first, last);
    if (first == MakePosition(0, 0) && last == EndPosition()) {
      Clear();
    } else {
      caret = anchor = DeleteRange(first, last);
    }
  }
  ClampPositions();
  EnsureVisible(caret);
}

bool OVEditCore::Copy() {
  ClampSelection();
  if (password || !HasSelection()) return false;
  HWND window = ClipboardWindow(this);
  if (!SetClipboardText(GetText(true, 0), window, false)) return false;
  if (designView) SetClipboardHtml(GetText(true, 2), window, true);
  return true;
}

void OVEditCore::Cut() {
  // Half a pair selected cuts nothing.
  ClampSelection();
  if (password || !HasSelection()) return;
  // A clipboard another program holds open takes nothing: deleting the selection then
  // would lose it.
  if (!Copy() || readOnly != 0) return;
  DeleteSelection(1);
  TidyMarkup();
  NotifyChanged(false, 1);
}

void OVEditCore::Delete() {
  if (readOnly != 0) return;
  DeleteSelection(1);
  TidyMarkup();
  NotifyChanged(false, 1);
}

void OVEditCore::Paste() {
  HWND window = ClipboardWindow(this);
  OVString text;
  bool markup = designView && GetClipboardHtml(text, window) && text.GetLength() > 0;
  if (!markup && !GetClipboardText(text, window)) return;
  if (text.GetLength() == 0) return;
  if (!multiLine) text = text.LeftOfAny(OVString(L"\r\n"));
  InsertText(text, false, markup, 0);
}

void OVEditCore::WordRight(OVEditPosition& position) {
  if (!position.IsValid()) return;
  OVString text = tokens[position.token]->GetText();
  if (position.offset >= text.GetLength()) {
    position.StepToken(1);
    return;
  }
  WordRuns runs;
  ReadWordRuns(text, designView, runs);
  int index = runs.ToPlain(position.offset);
  int run = runs.RunAt(index);
  if (run >= 0) index = runs.ends[run];
  if (runs.plain.GetAt(index) == L' ') ++index;
  position.Set(position.token, std::clamp(runs.ToSource(index), 0, text.GetLength()));
}

void OVEditCore::WordLeft(OVEditPosition& position) {
  if (!position.IsValid()) return;
  if (position.offset <= 0) {
    position.StepToken(-1);
    return;
  }
  OVString text = tokens[position.token]->GetText();
  WordRuns runs;
  ReadWordRuns(text, designView, runs);
  int index = runs.ToPlain(position.offset);
  int run = runs.RunAt(index - 1);
  if (run >= 0) index = runs.starts[run];
  if (runs.plain.GetAt(index) == L' ' && index > 0) {
    run = runs.RunAt(index - 1);
    if (run >= 0) index = runs.starts[run];
  }
  position.Set(position.token, std::clamp(runs.ToSource(index), 0, text.GetLength()));
}

void OVEditCore::SelectWord() {
  if (!caret.IsValid() || !anchor.IsValid()) return;
  WordRuns runs;
  ReadWordRuns(tokens[anchor.token]->GetText(), designView, runs);
  int index = runs.ToPlain(anchor.offset);
  int run = runs.RunAt(index - 1);
  if (run >= 0 && index > 0) anchor.Set(anchor.token, runs.ToSource(runs.starts[run]));
  WordRuns caretRuns;
  ReadWordRuns(tokens[caret.token]->GetText(), designView, caretRuns);
  index = caretRuns.ToPlain(caret.offset);
  run = caretRuns.RunAt(index);
  if (run >= 0) caret.Set(caret.token, caretRuns.ToSource(caretRuns.ends[run]));
  ClampPositions();
}

void OVEditCore::UpdateSuggestions() {
  if (suggestions == nullptr && suggestionPopup) {
    suggestions = CreateSuggestions();
    ownsSuggestions = true;
  }
  if (suggestions == nullptr) return;
  OVString word = GetText(false, 0).RightOfLastAny(GetWordSeparators());
  suggestions->Query(word, OVWndRef(GetWindow()));
}

void OVEditCore::DestroySuggestions() {
  OVEditSuggestions* controller = suggestions;
  suggestions = nullptr;
  if (ownsSuggestions) delete controller;
}

bool OVEditCore::ApplyTag(const OVEditTag& tag) {
  if (!designView || !caret.IsValid()) return false;
  // No tag goes in between the two halves of a pair.
  ClampSelection();
  OVEditCtrlToken* token = tokens[caret.token];
  OVString markup = token->GetText();
  int start = caret.offset;
  int end = caret.offset;
  if (anchor.IsValid() && anchor.token == caret.token) {
    start = std::min(caret.offset, anchor.offset);
    end = std::max(caret.offset, anchor.offset);
  }
  int newAnchor = start;
  int newCaret = end;
  if (!ovui::ApplyEditTag(markup, tag, start, end, &newAnchor, &newCaret)) return false;
  // An empty pair made for typing into stays until the next tidy.
  if (start != end) ovui::RemoveEmptyPairs(markup, &newAnchor, &newCaret);
  token->SetText(markup);
  anchor = MakePosition(caret.token, newAnchor);
  caret = MakePosition(caret.token, newCaret);
  ClampPositions();
  NotifyChanged(false, 1);
  return true;
}

bool OVEditCore::TidyMarkup() {
  if (!designView) return false;
  bool changed = false;
  for (int i = 0; i < tokens.GetCount(); ++i) {
    OVString markup = tokens[i]->GetText();
    int* caretOffset = caret.token == i ? &caret.offset : nullptr;
    int* anchorOffset = anchor.token == i ? &anchor.offset : nullptr;
    if (ovui::RemoveEmptyPairs(markup, caretOffset, anchorOffset)) {
      tokens[i]->SetText(markup);
      changed = true;
    }
  }
  if (changed) NotifyChanged(false, 1);
  return changed;
}
