#pragma once
// OVListValue: the value the list dialog edits: text entries, each checked, unchecked
// or partly checked (present in only some of several merged lists), and whether their
// order matters. It reads and writes the list value text, the length-prefixed record
// owners store:
//   (4:OVLD)(1:1)(1:<ordered 1|0>) then per entry (n:<text>)(m:<flag>)
// and the plain text form of the clipboard and the text editor (the checked entries,
// one per line, or "; " between them on one line).
//
// Entries compare by the text service's natural comparison ignoring case (digit runs
// by value); without the tools module, by their texts ignoring case.
//
// An entry with an empty text is kept (a plain text with an empty part makes one) but
// has no row in the dialog's list: rows are the entries with text, in entry order.
//
// Limits of the reader: at most kMaxEntries entries are read from a value text; the
// rest of a longer record is ignored.
//
// Threading: none of its own; the dialog uses it on the UI thread.

#include "core/OVArray.h"
#include "core/OVString.h"
#include "core/OVStringArray.h"

struct OVListEntry {
  OVString text;
  int flag = 0;  // OVListValue::kUnchecked, kChecked or kPartlyChecked
};

class OVListValue {
 public:
  static constexpr int kUnchecked = 0;
  static constexpr int kChecked = 1;
  static constexpr int kPartlyChecked = 2;
  static constexpr const wchar_t* kMarker = L"OVLD";
  static constexpr int kVersion = 1;
  static constexpr int kMaxEntries = 100000;

  OVListValue() = default;
  OVListValue(const OVListValue&) = delete;
  OVListValue& operator=(const OVListValue&) = delete;

  // ---- The value text ----
  // Replaces the entries and the order flag. A text that is not a list value (it must
  // begin with a field, the first field must be exactly "OVLD" and the second read as
  // 1) gives an empty, ordered list and false. Entries are read in pairs until a pair
  // is incomplete or broken; a flag other than 1 or 2 reads as unchecked; a missing
  // order field reads as ordered.
  bool SetText(const OVString& text);
  OVString GetText() const;
  // The text passes SetText's test.
  static bool IsListValue(const OVString& text);

  // ---- The plain text form ----
  // The checked entries in order, repeated texts (ignoring case) and empty texts left
  // out, joined by "\r\n", or by "; " when oneLine.
  OVString GetPlainText(bool oneLine) const;
  // Replaces the entries by the parts of text (ReadParts), all checked; the order flag
  // stays.
  void SetPlainText(const OVString& text);
  // Carriage returns removed, line feeds read as ";", split at every ";" with white
  // space trimmed around each part. Empty parts are kept; an empty text is one empty
  // part.
  static void ReadParts(const OVString& text, OVStringArray& parts);

  // ---- Entries ----
  int GetCount() const { return entries_.GetCount(); }
  const OVListEntry& Get(int index) const { return *entries_[index]; }  // no range check
  // Out of range: nothing.
  void SetFlag(int index, int flag);
  void SetEntryText(int index, const OVString& text);
  int Add(const OVString& text, int flag);
  // index clamped into 0..count; the index used.
  int Insert(int index, const OVString& text, int flag);
  void RemoveAll() { entries_.RemoveAll(); }
  // The first entry whose text equals text ignoring case; -1 for none.
  int Find(const OVString& text) const;
  // Takes the entry at from out and puts it at to (clamped into the list); the entries
  // between shift. The index it ends at; -1 (nothing moved) for from outside the list.
  int Move(int from, int to);
  // Natural order ignoring case; entries that compare equal keep no particular order.
  void Sort();
  // No neighbouring pair compares greater.
  bool IsSorted() const;
  bool IsOrdered() const { return ordered_; }
  void SetOrdered(bool ordered) { ordered_ = ordered; }
  // Becomes a copy of other.
  void CopyFrom(const OVListValue& other);

  // ---- Rows: the entries with a text, in entry order ----
  int GetRowCount() const;
  // The entry shown at row; -1 outside the rows.
  int EntryOfRow(int row) const;
  // The row of the entry; -1 for an entry without text or outside the list.
  int RowOfEntry(int entry) const;

  // ---- Editing operations of the dialog ----
  // Each part of text (split at ";", trimmed; empty parts skipped) that is already an
  // entry (ignoring case) is checked; a new one is inserted checked: while the entries
  // are in sorted order (and the text holds one part or the list is not empty) before
  // the first entry that compares greater, else at the end. The entry index of the last
  // part, -1 when there was none.
  int AddEntries(const OVString& text);
  // For an ordered list: known becomes the checked entries in order followed by the
  // partly checked entries it held. Otherwise the checked entries missing from known
  // are inserted in natural order and the texts that are not checked entries removed.
  // (Texts compare ignoring case.)
  void GetMergedKnownEntries(OVStringArray& known) const;

  // The comparison of entries: < 0, 0, > 0.
  static int Compare(const OVString& a, const OVString& b);

 private:
  OVObjArray<OVListEntry> entries_;
  bool ordered_ = true;
};
