// OVMenuResult: clearing, copying and filling from a chosen item.

#include "ui/controls/menus/OVMenuItem.h"

#include <cwchar>

// Copies a chosen item's values out of the menu tree so that they outlive the items; only level
// still points into it. FillFrom rebuilds the result from a cleared state, and both copy
// operations go through Assign.
OVMenuResult::OVMenuResult() { textBuffer[0] = L'\0'; }

OVMenuResult::OVMenuResult(const OVMenuResult& other) {
  textBuffer[0] = L'\0';
  // Inside a constructor this virtual call runs this class's Assign, even for a derived object.
  Assign(other);
}

OVMenuResult& OVMenuResult::operator=(const OVMenuResult& other) {
  if (this != &other) Assign(other);
  return *this;
}

void OVMenuResult::Clear() {
  id = -1;
  textBuffer[0] = L'\0';
  level = nullptr;
  text.Empty();
  extraText.Empty();
  path.Empty();
  pathTexts.RemoveAll();
  pathData.RemoveAll();
}

void OVMenuResult::Assign(const OVMenuResult& other) {
  if (this == &other) return;
  id = other.id;
  std::wmemcpy(textBuffer, other.textBuffer, kTextBufferLength);
  level = other.level;
  text = other.text;
  extraText = other.extraText;
  path = other.path;
  pathTexts.Copy(other.pathTexts);
  pathData.RemoveAll();
  for (int i = 0; i < other.pathData.GetCount(); ++i) pathData.Add(other.pathData[i]);
}

void OVMenuResult::FillFrom(const OVMenuItem* item) {
  Clear();
  if (item == nullptr) return;
  level = item->level;
  // Climbs towards the root, so each parent goes in front: for Copy in Edit in Main, path is
  // "Edit\", then "Main\Edit\", before the item's own text is appended.
  for (const OVMenuItem* parent = item->parentItem; parent != nullptr; parent = parent->parentItem) {
    pathTexts.InsertAt(0, parent->text);
    pathData.InsertAt(0, parent->data);
    path = parent->text + L"\\" + path;
  }
  id = item->id;
  text = item->text;
  // A 2000-character text gives 1023, which leaves the last element for the terminator.
  int length = text.GetLength() < kTextBufferLength - 1 ? text.GetLength() : kTextBufferLength - 1;
  std::wmemcpy(textBuffer, static_cast<const wchar_t*>(text), static_cast<size_t>(length));
  textBuffer[length] = L'\0';
  extraText = item->extraText;
  pathTexts.Add(item->text);
  pathData.Add(item->data);
  path += item->text;
}

void OVMenuListener::OnPopulate(OVMenuResult&) {}

void OVMenuListener::OnItemToggled(OVMenuItem*) {}
