#pragma once
// OVListMerge: one list value made from several lists (the values of several selected
// items): every distinct text once, in the order first met, checked when every list
// holds it, partly checked when only some do. When the lists were not all equal, the
// order of the result means nothing: it is sorted and marked not ordered.
//
// Texts are counted exactly (case-sensitively); a text repeated inside one list counts
// once for that list.
//
// Threading: none of its own.

#include <cwchar>

#include "core/OVHashTable.h"
#include "core/OVString.h"
#include "core/OVStringArray.h"
#include "ui/controls/listdialog/OVListValue.h"

class OVListMerge {
 public:
  OVListMerge() = default;
  OVListMerge(const OVListMerge&) = delete;
  OVListMerge& operator=(const OVListMerge&) = delete;

  // Counts the texts of one more list.
  void AddList(const OVStringArray& texts);
  // The checked entries of a list value as one more list.
  void AddValue(const OVListValue& value);
  // out becomes the merged value: flag 1 for texts of every list, 2 for texts of some;
  // sorted and not ordered unless all lists were equal. No lists: an empty ordered value.
  void Finish(OVListValue& out) const;
  int GetListCount() const { return lists_; }
  bool AllEqual() const { return allEqual_; }

 private:
  struct TextKeyTraits {
    using Arg = const wchar_t*;
    static uint32_t Hash(const wchar_t* key) { return OVString::GetHash(key, false); }
    static bool Equal(const wchar_t* key, const OVString& nodeKey) { return wcscmp(key, nodeKey.GetText()) == 0; }
    static Arg ArgOf(const OVString& key) { return key.GetText(); }
  };

  OVHashMap<OVString, int, TextKeyTraits> counts_;
  OVStringArray order_;  // every distinct text, first met first
  OVStringArray first_;  // the first list, to tell whether all were equal
  int lists_ = 0;
  bool allEqual_ = true;
};
