// Undo and redo of the edit control: after each change of the text, a step holding how
// the text changed, how it is cut into tokens, and the caret and the anchor. The history
// keeps one whole text, that of its current step, and moves it along the changes.

#include <algorithm>
#include <cstring>

#include "ui/controls/edit/OVEditCore.h"
#include "ui/controls/edit/OVEditSplice.h"

namespace {

// The change that turns from into to: what lies between their common start and end.
OVEditTextChange ChangeBetween(const OVString& from, const OVString& to) {
  const int fromLength = from.GetLength();
  const int toLength = to.GetLength();
  const int shorter = std::min(fromLength, toLength);
  const int prefix = ovui::CommonPrefix(from.GetText(), to.GetText(), shorter);
  const int suffix = ovui::CommonSuffix(from.GetText(), fromLength, to.GetText(), toLength, shorter - prefix);
  OVEditTextChange change;
  change.at = prefix;
  change.removed = ovui::CopyOfUnits(from.GetText() + prefix, fromLength - prefix - suffix);
  change.inserted = ovui::CopyOfUnits(to.GetText() + prefix, toLength - prefix - suffix);
  return change;
}

}  // namespace

int64_t OVEditUndoStack::GetHeldBytes() const {
  auto bytesOf = [](const OVString& text) { return static_cast<int64_t>(text.GetCapacity()) * 2; };
  int64_t bytes = bytesOf(text) + bytesOf(lastChange.removed) + bytesOf(lastChange.inserted);
  for (int i = 0; i < snapshots.GetCount(); ++i) {
    const OVEditSnapshot& snapshot = *snapshots[i];
    bytes += static_cast<int64_t>(sizeof(OVEditSnapshot)) + bytesOf(snapshot.change.removed) +
             bytesOf(snapshot.change.inserted) + static_cast<int64_t>(snapshot.tokens.GetCapacity()) * 4;
  }
  return bytes;
}

OVString OVEditCore::JoinedText() const {
  if (tokens.GetCount() == 1) return tokens[0]->GetText();
  OVString out;
  for (int i = 0; i < tokens.GetCount(); ++i) out.Append(tokens[i]->GetText());
  return out;
}

void OVEditCore::PushSnapshot() {
  RecordText(JoinedText());
}

void OVEditCore::RecordText(const OVString& joined) {
  OVEditTextChange change = ChangeBetween(undo.text, joined);
  if (undo.restoring) {
    // The step stays the one restored; the text seen is noted for the next comparison.
    undo.lastChange = std::move(change);
    return;
  }
  auto* snapshot = new OVEditSnapshot();
  ovui::SpliceText(undo.text, change.at, change.at + change.removed.GetLength(), change.inserted.GetText(),
                   change.inserted.GetLength());
  // The oldest step is never changed into, so it keeps no change.
  if (undo.index >= 0) snapshot->change = std::move(change);
  for (int i = 0; i < tokens.GetCount(); ++i) {
    snapshot->tokens.Add(tokens[i]->kind);
    snapshot->tokens.Add(tokens[i]->GetLength());
  }
  snapshot->caret = caret;
  snapshot->anchor = anchor;
  undo.lastChange = OVEditTextChange();
  int count = undo.snapshots.GetCount();
  if (undo.index + 1 < count) undo.snapshots.RemoveAt(undo.index + 1, count - undo.index - 1);
  undo.index = undo.snapshots.Add(snapshot);
  while (undo.snapshots.GetCount() > undo.limit) {
    undo.snapshots.RemoveAt(0);
    --undo.index;
    undo.trimmed = true;
    undo.snapshots[0]->change = OVEditTextChange();
  }
}

bool OVEditCore::CanUndo() const { return undo.index - 1 >= 0 && undo.index - 1 < undo.snapshots.GetCount(); }

bool OVEditCore::CanRedo() const { return undo.index + 1 >= 0 && undo.index + 1 < undo.snapshots.GetCount(); }

void OVEditCore::RestoreTokens(const OVEditSnapshot& snapshot) {
  tokens.RemoveAll();
  const int length = undo.text.GetLength();
  int at = 0;
  for (int i = 0; i + 1 < snapshot.tokens.GetCount(); i += 2) {
    int size = std::clamp(snapshot.tokens[i + 1], 0, length - at);
    OVEditCtrlToken* token = CreateToken(ovui::CopyOfUnits(undo.text.GetText() + at, size));
    token->kind = snapshot.tokens[i];
    tokens.Add(token);
    at += size;
  }
}

namespace {

// Moves a text one step: forward applies the change, backward takes it back.
void ApplyChange(OVString& text, const OVEditTextChange& change, bool forward) {
  const OVString& from = forward ? change.removed : change.inserted;
  const OVString& to = forward ? change.inserted : change.removed;
  int at = std::clamp(change.at, 0, text.GetLength());
  int end = std::min(at + from.GetLength(), text.GetLength());
  ovui::SpliceText(text, at, end, to.GetText(), to.GetLength());
}

// The change that makes the other end of change from the text at this end.
OVEditTextChange Reversed(const OVEditTextChange& change, bool forward) {
  OVEditTextChange out;
  out.at = change.at;
  out.removed = forward ? change.inserted : change.removed;
  out.inserted = forward ? change.removed : change.inserted;
  return out;
}

}  // namespace

void OVEditCore::StepHistory(bool forward) {
  // A completion offered for the text left would bring it back.
  CancelCompletion();
  const OVEditSnapshot& from = *undo.snapshots[undo.index];
  const OVEditSnapshot& to = *undo.snapshots[undo.index + (forward ? 1 : -1)];
  const OVEditTextChange& change = forward ? to.change : from.change;
  // The text last seen, to compare the restored one with, as a change of the new step's
  // text. After a change seen during an earlier restore it is written out once.
  OVEditTextChange last = Reversed(change, forward);
  const OVEditTextChange& seen = undo.lastChange;
  OVString seenText;
  bool seenAside = seen.removed.GetLength() > 0 || seen.inserted.GetLength() > 0;
  if (seenAside) {
    seenText = ovui::CopyOfUnits(undo.text.GetText(), undo.text.GetLength());
    ApplyChange(seenText, seen, true);
  }
  // A single text token that still holds the step's text follows the change in its own
  // buffer, as the history's text does; any other tokens are made anew from it.
  OVEditCtrlToken* only = tokens.GetCount() == 1 ? tokens[0] : nullptr;
  bool inPlace = only != nullptr && to.tokens.GetCount() == 2 && to.tokens[0] == only->kind &&
                 std::strcmp(only->GetClassName(), "OVEditCtrlTextToken") == 0 &&
                 ovui::SameUnits(static_cast<OVEditCtrlTextToken*>(only)->text, undo.text);
  ApplyChange(undo.text, change, forward);
  undo.index += forward ? 1 : -1;
  if (inPlace) {
    ApplyChange(static_cast<OVEditCtrlTextToken*>(only)->text, change, forward);
  } else {
    RestoreTokens(to);
  }
  if (seenAside) last = ChangeBetween(undo.text, seenText);
  undo.lastChange = last;
}

bool OVEditCore::Undo() {
  if (!CanUndo()) return false;
  undo.restoring = true;
  StepHistory(false);
  const OVEditSnapshot& snapshot = *undo.snapshots[undo.index];
  if (!NotifyChanged(true, 1)) return true;
  caret = snapshot.caret;
  anchor = snapshot.anchor;
  caret.owner = anchor.owner = this;
  ClampPositions();
  if (!CanUndo()) SelectAll();
  Activate(nullptr, 0);
  undo.restoring = false;
  return true;
}

bool OVEditCore::Redo() {
  if (!CanRedo()) return false;
  undo.restoring = true;
  StepHistory(true);
  const OVEditSnapshot& snapshot = *undo.snapshots[undo.index];
  if (!NotifyChanged(true, 1)) return true;
  caret = snapshot.caret;
  anchor = snapshot.anchor;
  caret.owner = anchor.owner = this;
  ClampPositions();
  Activate(nullptr, 0);
  undo.restoring = false;
  return true;
}
