// OVListEditorSource: the answers of a source that leaves an operation alone.

#include "ui/controls/listedit/OVListEditorSource.h"

// Makes a source that implements only the two pure virtual calls a flat, unchecked list that can't
// be changed: the change operations report false and leave newIndex unwritten.
int OVListEditorSource::GetItemLevel(OVListEditor*, int) { return 0; }
int OVListEditorSource::GetCheckState(OVListEditor*, int) { return 0; }
void OVListEditorSource::SetCheckState(OVListEditor*, int, int) {}
void OVListEditorSource::ReservedOperation(OVListEditor*) {}
bool OVListEditorSource::AddItem(OVListEditor*, int, const RECT&, int&) { return false; }
bool OVListEditorSource::EditItem(OVListEditor*, int, const RECT&) { return false; }
bool OVListEditorSource::RemoveItem(OVListEditor*, int, const RECT&) { return false; }
bool OVListEditorSource::MoveItem(OVListEditor*, int, int) { return false; }
// The testOnly query gets false too, so nesting counts as impossible before it is tried.
bool OVListEditorSource::SetParent(OVListEditor*, bool, int, int, int&) { return false; }
bool OVListEditorSource::HandleCommand(OVListEditor*, int, const OVString&, const RECT&) { return false; }
// 0 would forbid the command instead of leaving it to the editor's rule.
int OVListEditorSource::IsCommandEnabled(OVListEditor*, int, const OVString&) { return -1; }
void OVListEditorSource::OnSelectionChanged(OVListEditor*, int) {}
