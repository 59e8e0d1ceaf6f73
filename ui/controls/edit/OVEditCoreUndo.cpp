// Undo and redo of the edit control: a snapshot of every token with the caret and the
// anchor after each change of the text.

#include "ui/controls/edit/OVEditCore.h"

void OVEditCore::PushSnapshot() {
  if (undo.restoring) return;
  auto* snapshot = new OVEditSnapshot(this);
  for (int i = 0; i < tokens.GetCount(); ++i) snapshot->tokens.Add(tokens[i]->Clone());
  snapshot->caret = caret;
  snapshot->anchor = anchor;
  int count = undo.snapshots.GetCount();
  if (undo.index + 1 < count) undo.snapshots.RemoveAt(undo.index + 1, count - undo.index - 1);
  undo.index = undo.snapshots.Add(snapshot);
  while (undo.snapshots.GetCount() > undo.limit) {
    undo.snapshots.RemoveAt(0);
    --undo.index;
    undo.trimmed = true;
  }
}

bool OVEditCore::CanUndo() const { return undo.index - 1 >= 0 && undo.index - 1 < undo.snapshots.GetCount(); }

bool OVEditCore::CanRedo() const { return undo.index + 1 >= 0 && undo.index + 1 < undo.snapshots.GetCount(); }

namespace {

// Puts the snapshot's tokens and ends in place.
void Restore(OVEditCore& core, const OVEditSnapshot& snapshot) {
  core.tokens.RemoveAll();
  for (int i = 0; i < snapshot.tokens.GetCount(); ++i) core.tokens.Add(snapshot.tokens[i]->Clone());
}

}  // namespace

bool OVEditCore::Undo() {
  if (!CanUndo()) return false;
  undo.restoring = true;
  --undo.index;
  const OVEditSnapshot& snapshot = *undo.snapshots[undo.index];
  Restore(*this, snapshot);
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
  ++undo.index;
  const OVEditSnapshot& snapshot = *undo.snapshots[undo.index];
  Restore(*this, snapshot);
  if (!NotifyChanged(true, 1)) return true;
  caret = snapshot.caret;
  anchor = snapshot.anchor;
  caret.owner = anchor.owner = this;
  ClampPositions();
  Activate(nullptr, 0);
  undo.restoring = false;
  return true;
}
