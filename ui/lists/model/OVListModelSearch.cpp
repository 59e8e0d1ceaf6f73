// OVListModel: item paths, searches by path, data and text, type-ahead's next match, and
// unique child texts.

#include <cwchar>

#include "core/OVStringManager.h"
#include "ui/lists/model/OVListModel.h"

OVString OVListModel::GetItemPath(OVListItem* item) {
  OVStringArray parts;
  GetItemPathParts(item, parts, true);
  return parts.Join(L"\\");
}

// The root is not part of a path, so the root itself or null gives an empty list. For C below B
// below A, itemFirst gives C, B, A; otherwise the parts come as A, B, C, the order that
// FindItemByPath expects.
void OVListModel::GetItemPathParts(OVListItem* item, OVStringArray& parts, bool itemFirst) {
  parts.RemoveAll();
  OVString text;
  for (; item != nullptr && item != root_; item = item->parent_) {
    item->GetText(text, 0);
    if (itemFirst) {
      parts.Add(text);
    } else {
      parts.InsertAt(0, text);
    }
  }
}

void OVListModel::GetTopFirstPath(OVListItem* item, OVStringArray& parts) { GetItemPathParts(item, parts, false); }

// Goes down one level for each part and follows the first child that matches, without coming back
// to try another. If two siblings are both named "a" and only the second contains "b", the path a,
// b is not found.
OVListItem* OVListModel::FindItemByPath(const OVStringArray& parts, bool expand, bool exact) {
  if (parts.GetCount() == 0 || root_ == nullptr) return nullptr;
  OVListItem* item = root_;
  OVString text;
  for (int i = 0; i < parts.GetCount(); ++i) {
    // Lazy children are made before the search looks below a collapsed item.
    if (item != root_ && expand && !item->HasFlag(kOVItemExpanded)) OnItemExpanding(item, 1);
    const OVString& part = parts.GetAt(i);
    OVListItem* found = nullptr;
    for (int c = 0; c < item->GetChildCount(); ++c) {
      OVListItem* child = item->GetChild(c);
      child->GetText(text, 0);
      bool equal = exact ? text == part : OVStringManager::CompareNoCase(text.GetText(), part.GetText()) == 0;
      if (equal) {
        found = child;
        break;
      }
    }
    if (found == nullptr) return nullptr;
    item = found;
  }
  return item;
}

OVListItem* OVListModel::FindItemByPathText(const OVString& text, const wchar_t* separators, bool expand,
                                            bool exact) {
  OVStringArray parts;
  // Each character of separators splits on its own; it is a set, not one long separator.
  const wchar_t* set = separators != nullptr ? separators : L"\\";
  int start = 0;
  const int length = text.GetLength();
  // Runs one step past the last character so that the final part is closed as well. With "/" as
  // the set, "a/b/" gives a and b, while "/a" gives an empty part and then a, which must match an
  // empty child text.
  for (int i = 0; i <= length; ++i) {
    if (i == length || std::wcschr(set, text.GetText()[i]) != nullptr) {
      // A separator at the very end adds no empty last part.
      if (i < length || i > start) parts.Add(text.Mid(start, i - start));
      start = i + 1;
    }
  }
  return FindItemByPath(parts, expand, exact);
}

// Looks at direct children only and returns the first whose data is equal, so data values should
// be distinct among siblings if the answer must be unambiguous.
OVListItem* OVListModel::FindItemByData(INT_PTR data, OVListItem* parent) {
  if (parent == nullptr) parent = root_;
  if (parent == nullptr) return nullptr;
  for (int i = 0; i < parent->GetChildCount(); ++i) {
    if (parent->GetChild(i)->data_ == data) return parent->GetChild(i);
  }
  return nullptr;
}

// Searches depth first: a child's whole subtree comes before its next sibling, so a deep match can
// win over a later one higher up. Children not loaded yet are not found, as no expanding hook is
// called.
OVListItem* OVListModel::FindItemByText(const OVString& text, OVListItem* parent, bool ignoreCase, bool recursive) {
  if (parent == nullptr) parent = root_;
  if (parent == nullptr) return nullptr;
  OVString childText;
  for (int i = 0; i < parent->GetChildCount(); ++i) {
    OVListItem* child = parent->GetChild(i);
    child->GetText(childText, 0);
    bool equal = ignoreCase ? OVStringManager::CompareNoCase(childText.GetText(), text.GetText()) == 0
                            : childText == text;
    if (equal) return child;
    if (recursive) {
      if (OVListItem* found = FindItemByText(text, child, ignoreCase, true)) return found;
    }
  }
  return nullptr;
}

// Prefers a match on the level of start and returns it at once. Other matches are only remembered,
// the first deeper one and the first shallower one, and used after the whole round, the deeper one
// first.
OVListItem* OVListModel::FindNextMatch(const OVString& search, OVListItem* start) {
  OVListItem* first = GetFirstItem();
  if (first == nullptr) return nullptr;
  const bool oneCharacter = search.GetLength() == 1;
  const int startLevel = start != nullptr ? GetItemLevel(start) : 0;
  OVListItem* stop = start != nullptr ? start : first;
  bool wrapped = false;
  // The next item in display order; collapsed items are entered (their lazy children made
  // first) only when collapsed items are searched. Wraps once to the first item.
  auto advance = [&](OVListItem* item) -> OVListItem* {
    bool into = false;
    if (SearchesCollapsedItems() && !item->HasFlag(kOVItemExpanded) && HasChildren(item)) {
      OnItemExpanding(item, 1);
      into = true;
    }
    OVListItem* next = WalkNext(item, into);
    if (next == nullptr) {
      if (wrapped) return nullptr;
      wrapped = true;
      next = first;
    }
    return next;
  };
  OVListItem* deeper = nullptr;
  OVListItem* shallower = nullptr;
  // One character moves on from start, so repeating a key steps through the matches: from item 2
  // of 5 the order is 3, 4, 5, 1. A longer search tests start first, so the current item can stay
  // the match while more is typed.
  OVListItem* item = (start != nullptr && oneCharacter) ? advance(start) : stop;
  bool atBeginning = !(start != nullptr && oneCharacter);
  while (item != nullptr) {
    // Reaching stop again ends the round. atBeginning exempts the first pass, where the item may
    // be stop itself and still has to be tested.
    if (!atBeginning && item == stop) break;
    atBeginning = false;
    if (ItemMatchesText(search, item)) {
      int level = GetItemLevel(item);
      if (level == startLevel) return item;
      if (level > startLevel && deeper == nullptr) deeper = item;
      if (level < startLevel && shallower == nullptr) shallower = item;
    }
    item = advance(item);
  }
  return deeper != nullptr ? deeper : shallower;
}

// Nothing is inserted or reserved here, so a second call before the new text is in the tree
// returns the same result. Without a parent or root the text comes back unchanged.
OVString OVListModel::MakeUniqueChildText(OVListItem* parent, const OVString& text) {
  if (parent == nullptr) parent = root_;
  OVString unique(text);
  if (parent == nullptr) return unique;
  OVString childText;
  for (bool taken = true; taken;) {
    taken = false;
    for (int i = 0; i < parent->GetChildCount(); ++i) {
      parent->GetChild(i)->GetText(childText, 0);
      if (OVStringManager::CompareNoCase(childText.GetText(), unique.GetText()) == 0) {
        // A changed text may collide with a child already passed, so the search starts over. The
        // loop ends after a full pass without a collision, ignoring case.
        unique.IncrementNumberSuffix(false);
        taken = true;
        break;
      }
    }
  }
  return unique;
}
