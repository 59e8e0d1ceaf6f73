#pragma once
// OVStringArray: the system's list of texts (command-line arguments, folder listings,
// path parts, separated lists from settings). A growable array whose slots hold
// OVString values: slots below the count always hold a constructed string, slots at
// and above it are raw memory. Copies share string buffers, so copying, sorting and
// moving elements never copies characters.
//
// OVUniqueStringArray: a string array that refuses texts it already holds.
//
// Threading: an array is used by one thread at a time. Sorting may run a second
// thread for the duration of the call (core/OVSortWorker.h); nothing else does.

#include <cstdint>

#include "core/OVArray.h"
#include "core/OVHashTable.h"
#include "core/OVString.h"

// ---- Comparison modes of the text service ----
// Sort and IsSorted order texts by one of the text service's comparison modes. That
// service lives in the tools module, which core cannot reach; the system layer
// installs a function that forwards to it (and falls back itself while the module is
// missing). Until one is installed, and after null is installed, the built-in
// comparison below applies.
using OVTextModeCompareFunction = int (*)(const wchar_t* a, const wchar_t* b, int mode,
                                          bool flag);
namespace ovcore {
void SetTextModeCompare(OVTextModeCompareFunction compare);
OVTextModeCompareFunction GetTextModeCompare();  // the installed function or null
// The installed function, else CompareTextFallback. Null texts read as empty.
int CompareTextWithMode(const wchar_t* a, const wchar_t* b, int mode, bool flag);
// The built-in comparison: UTF-16 units compared as unsigned values, mode and flag
// ignored. A total order, so sorting always terminates and IsSorted stays consistent.
int CompareTextFallback(const wchar_t* a, const wchar_t* b, int mode, bool flag);
}  // namespace ovcore

class OVStringArray : protected OVTypedArray<OVString> {
 public:
  OVStringArray() = default;
  OVStringArray(const OVStringArray& other);
  OVStringArray& operator=(const OVStringArray& other);
  ~OVStringArray() override;

  // Assigns value to the string in slot index (below count, not checked).
  void SetAt(int index, const OVString& value, bool destroyOld) override;
  // Nothing: removal releases the strings itself.
  void DestroyElement(int index) override;

  using OVTypedArray::GetCapacity;
  using OVTypedArray::GetCount;
  using OVTypedArray::GetGrowBy;
  using OVTypedArray::IsEmpty;
  using OVTypedArray::SetGrowBy;
  const OVString* GetData() const { return data_; }

  // ---- Copy and comparison ----
  // Becomes a copy of other, sharing its buffers; nothing when other is this array.
  void Copy(const OVStringArray& other);
  // Adds other's texts behind this array's (other may be this array).
  void Append(const OVStringArray& other);
  // Same count and every pair equal, compared case-sensitively unit by unit (NUL units
  // included).
  bool IsEqual(const OVStringArray& other) const;
  bool operator==(const OVStringArray& other) const { return IsEqual(other); }
  bool operator!=(const OVStringArray& other) const { return !IsEqual(other); }

  // ---- Elements ----
  int Add(const OVString& text);                 // the new index
  int InsertAt(int index, const OVString& text);  // index clamped into 0..count
  OVString GetAt(int index) const { return data_[index]; }  // no range check
  OVString& ElementAt(int index) { return data_[index]; }   // no range check
  const OVString& ElementAt(int index) const { return data_[index]; }
  OVString& operator[](int index) { return data_[index]; }
  const OVString& operator[](int index) const { return data_[index]; }
  OVString Get(int index) const;                  // empty outside the array
  OVString GetLastOr(const OVString& fallback) const;
  // The string in slot index, growing the array with empty strings up to index + 1
  // first when needed. index must not be negative.
  OVString& ElementAtGrow(int index);
  // Cuts or grows the array to n elements; new elements are empty strings. The flags
  // are those of OVArray::Reserve. Without keepOld the old elements are released and
  // every element of the result is empty.
  void SetSize(int n, bool exact = false, bool zeroNewSlots = false, bool keepOld = true);
  void RemoveAt(int index, int n = 1);            // clamped as OVTypedArray::RemoveAt
  void RemoveAll(bool freeBlock = true);
  // Removes every element equal to text (the last first).
  void RemoveString(const wchar_t* text, bool caseSensitive);
  // Assigns replacement to every element equal to text.
  void ReplaceString(const wchar_t* text, const OVString& replacement, bool caseSensitive);
  // Takes the element at index out and inserts it at index + delta, clamped into the
  // array. Nothing for an index outside the array.
  void Move(int index, int delta);

  // ---- Search ----
  // The first element equal to text (wholeMatch) or containing it; -1 when none. A
  // null text reads as empty.
  int Find(const wchar_t* text, bool caseSensitive = true, bool wholeMatch = true) const;
  int FindBeginning(const wchar_t* text, bool caseSensitive = true) const;
  bool Contains(const wchar_t* text, bool caseSensitive = true) const {
    return Find(text, caseSensitive, true) >= 0;
  }
  // The element holding character offset of the elements joined without separators,
  // with the offset inside it; both -1 outside the joined text.
  int FindItemAtOffset(int offset, int* offsetInItem) const;
  // Counts text up ("Song" -> "Song (1)" -> "Song (2)") until no element equals it.
  void MakeUnique(OVString& text, bool caseSensitive) const;

  // ---- Join and split ----
  // The first maxCount elements (all when maxCount < 0) joined by separator, in reverse
  // order when asked; truncated (may be null) tells whether elements were left out.
  OVString Join(const wchar_t* separator, bool reverse = false, int maxCount = -1,
                bool* truncated = nullptr) const;
  OVString JoinWithChar(wchar_t separator, bool reverse = false) const;
  // At most maxCount elements; when some were left out, separator + moreText follows.
  OVString JoinLimited(int maxCount, const wchar_t* moreText, const wchar_t* separator) const;
  // Replaces the contents by the parts of text between exact occurrences of separator.
  // A separator at the very end gives no empty last part; with trim, white space is
  // removed at the end of each part and after each separator. Always true.
  bool Split(const OVString& text, const wchar_t* separator, bool trim = false,
             bool noItemForEmptyText = true);
  // The same, adding the parts behind the existing elements.
  void SplitAppend(const OVString& text, const wchar_t* separator, bool trim = false);
  // Splits the first element (an empty array gets one empty element first) and
  // replaces the contents by its parts.
  void SplitFirstInPlace(const wchar_t* separator, bool trim, bool noItemForEmptyText);
  // Split at '\' without trimming; an empty last part is dropped. Always true.
  bool SplitPath(const OVString& path);

  // ---- Files (system/files/OVCoreFileMembers.cpp: defined in the system layer) ----
  // Join of all elements with separator, written by OVString::SaveToFile.
  bool SaveToFile(const OVString& path, int encoding, const wchar_t* separator) const;
  // Empties the array and reads the text of a file or URL (OVString::FromFile with the
  // encoding; system/transfers/OVCoreFileReads.cpp); false when that fails. With the
  // separator "\n" or "\n\n" every carriage return goes first. The text is then split
  // at the separator without trimming (no element for an empty text).
  bool LoadFromFile(const OVString& path, int encoding, const wchar_t* separator);

  // ---- Numbers and other containers ----
  void AddNumbers(const OVIntArray& numbers);
  void SetToRange(int start, int n);  // the decimal texts of start .. start + n - 1
  void AddKeysOf(const OVStringSet& set, bool clearFirst);

  // ---- Serial form: the version 1, the count and one text field per element ----
  void Serialize(OVString& out) const;
  // False (and an empty array) unless the version is 1. A record shorter than its
  // count gives empty elements for the missing fields; a count far beyond what the
  // record could hold is cut down rather than allocated.
  bool Deserialize(const OVString& record);

  // ---- Order ----
  void Sort(int mode);       // CompareTextWithMode(a, b, mode, true)
  void SortPlain(int mode);  // CompareTextWithMode(a, b, mode, false)
  // Sorts with an explicit comparison flag; useWorker lets one worker thread help.
  void SortWithMode(int mode, bool flag, bool useWorker);
  bool IsSorted(int mode, bool resultForShortArray) const;
  // Removes later elements equal, ignoring case, to an earlier one; order is kept.
  void RemoveDuplicates();

 private:
  // Stores text into slot index, growing the array one element at a time.
  void StoreAt(int index, const OVString& text);
  // The split behind Split and SplitAppend: fills from index start on.
  void SplitInto(int start, const OVString& text, const wchar_t* separator, bool trim,
                 bool noItemForEmptyText);
};

// A text with its 64-bit hash, the key of the duplicate searches. The hash only finds
// the bucket; two keys are the same text only when their texts compare equal.
struct OVHashedText {
  uint64_t hash;
  OVString text;
};

struct OVHashedTextTraits {
  using Arg = const OVHashedText&;
  static uint32_t Hash(const OVHashedText& key) {
    return static_cast<uint32_t>(key.hash ^ (key.hash >> 32));
  }
  static bool Equal(const OVHashedText& key, const OVHashedText& nodeKey) {
    return key.hash == nodeKey.hash && key.text == nodeKey.text;
  }
  static Arg ArgOf(const OVHashedText& key) { return key; }
};

// Set of texts found by their 64-bit hash and confirmed by comparing the texts,
// case-sensitively or ignoring case. Nodes hold shared copies of the texts.
class OVHashedTextSet : public OVHashSet<OVHashedText, OVHashedTextTraits> {
 public:
  explicit OVHashedTextSet(bool caseSensitive) : caseSensitive_(caseSensitive) {}
  ~OVHashedTextSet() override { RemoveAll(); }

  bool Equal(const OVHashedText& key, const OVHashedText& nodeKey) const override;
  // The key of text under this set's case rule.
  OVHashedText KeyOf(const OVString& text) const;

 private:
  bool caseSensitive_;
};

class OVUniqueStringArray {
 public:
  explicit OVUniqueStringArray(bool caseSensitive);
  virtual ~OVUniqueStringArray();
  OVUniqueStringArray(const OVUniqueStringArray&) = delete;
  OVUniqueStringArray& operator=(const OVUniqueStringArray&) = delete;

  // The index of the added text, or -1 (nothing added) when the array already holds
  // it (ignoring case unless case-sensitive).
  int Add(const OVString& text);
  int InsertAt(int index, const OVString& text);
  bool Contains(const OVString& text) const;
  void RemoveAll();

  int GetCount() const { return array_.GetCount(); }
  OVString GetAt(int index) const { return array_.GetAt(index); }
  const OVString& operator[](int index) const { return array_[index]; }
  // Read access only: changing the array behind the set's back would let texts in twice.
  const OVStringArray& GetArray() const { return array_; }
  bool IsCaseSensitive() const { return caseSensitive_; }

 private:
  OVStringArray array_;
  OVHashedTextSet texts_;
  bool caseSensitive_;
};
