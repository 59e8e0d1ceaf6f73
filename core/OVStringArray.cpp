// The string array: element handling over raw slots, search, join and split, the
// length-prefixed serial form, the sort through the text service's comparison modes
// and duplicate removal; the unique string array; and the OVString members that take
// or fill string arrays.

#include "core/OVStringArray.h"

#include <atomic>
#include <climits>
#include <cstring>
#include <cwchar>
#include <new>
#include <vector>

#include "core/OVFieldRecords.h"
#include "core/OVSortWorker.h"
#include "core/OVStringEdit.h"
#include "core/OVStringManager.h"
#include "core/OVStringTokens.h"

// ---- Comparison modes of the text service ----

namespace {

std::atomic<OVTextModeCompareFunction> g_textModeCompare{nullptr};

const wchar_t* TextOrEmpty(const wchar_t* text) { return text == nullptr ? L"" : text; }

}  // namespace

void ovcore::SetTextModeCompare(OVTextModeCompareFunction compare) { g_textModeCompare.store(compare); }

OVTextModeCompareFunction ovcore::GetTextModeCompare() { return g_textModeCompare.load(); }

int ovcore::CompareTextFallback(const wchar_t* a, const wchar_t* b, int /*mode*/, bool /*flag*/) {
  // wchar_t is an unsigned 16-bit type here, so wcscmp orders by unit value.
  return std::wcscmp(TextOrEmpty(a), TextOrEmpty(b));
}

int ovcore::CompareTextWithMode(const wchar_t* a, const wchar_t* b, int mode, bool flag) {
  OVTextModeCompareFunction compare = g_textModeCompare.load();
  if (compare == nullptr) compare = ovcore::CompareTextFallback;
  return compare(TextOrEmpty(a), TextOrEmpty(b), mode, flag);
}

namespace {

// The string array's comparison. The function is fetched once per sort so that one
// sort never mixes two orders, even when the system layer installs its comparison
// while the sort runs.
class OVStringSorter {
 public:
  OVStringSorter(int mode, bool flag) : mode_(mode), flag_(flag) {
    compare_ = ovcore::GetTextModeCompare();
    if (compare_ == nullptr) compare_ = ovcore::CompareTextFallback;
  }
  int Compare(const OVString& a, const OVString& b) const {
    return compare_(a.GetText(), b.GetText(), mode_, flag_);
  }

 private:
  int mode_;
  bool flag_;
  OVTextModeCompareFunction compare_;
};

}  // namespace

// ---- Construction and element handling ----

OVStringArray::OVStringArray(const OVStringArray& other) : OVTypedArray() { Copy(other); }

OVStringArray& OVStringArray::operator=(const OVStringArray& other) {
  Copy(other);
  return *this;
}

// The base destructor frees only the block; the strings are released here while this
// class's element handling still applies.
OVStringArray::~OVStringArray() { RemoveAll(true); }

void OVStringArray::SetAt(int index, const OVString& value, bool destroyOld) {
  if (destroyOld) DestroyElement(index);
  data_[index] = value;
}

void OVStringArray::DestroyElement(int /*index*/) {}

void OVStringArray::Copy(const OVStringArray& other) {
  if (&other == this) return;
  const int n = other.GetCount();
  SetSize(n, true, false, true);
  for (int i = 0; i < n; ++i) data_[i] = other.data_[i];
}

void OVStringArray::Append(const OVStringArray& other) {
  // Read the other count first: other may be this array, which SetSize grows.
  const int added = other.GetCount();
  const int start = GetCount();
  if (added <= 0) return;
  SetSize(start + added, false, false, true);
  for (int i = 0; i < added; ++i) data_[start + i] = other.data_[i];
}

bool OVStringArray::IsEqual(const OVStringArray& other) const {
  if (GetCount() != other.GetCount()) return false;
  // Every unit is compared, NUL units included: texts that differ only after a NUL are
  // different texts (their serial forms differ).
  for (int i = 0; i < GetCount(); ++i) {
    const OVString& a = data_[i];
    const OVString& b = other.data_[i];
    if (a.GetText() == b.GetText()) continue;
    if (a.GetLength() != b.GetLength() ||
        std::wmemcmp(a.GetText(), b.GetText(), static_cast<size_t>(a.GetLength())) != 0) {
      return false;
    }
  }
  return true;
}

int OVStringArray::Add(const OVString& text) {
  // text may be an element of this array; hold it before the block can move.
  OVString held(text);
  Reserve(array_.count + 1, false, false, true);
  const int index = array_.count;
  new (data_ + index) OVString(held);
  array_.count = index + 1;
  return index;
}

int OVStringArray::InsertAt(int index, const OVString& text) {
  OVString held(text);
  Reserve(array_.count + 1, false, true, true);
  if (index < 0) index = 0;
  if (index > array_.count) index = array_.count;
  if (index < array_.count) {
    // Strings are one pointer each and move bit by bit.
    std::memmove(static_cast<void*>(data_ + index + 1), static_cast<const void*>(data_ + index),
                 static_cast<size_t>(array_.count - index) * sizeof(OVString));
  }
  new (data_ + index) OVString(held);
  ++array_.count;
  return index;
}

OVString OVStringArray::Get(int index) const {
  if (index < 0 || index >= array_.count) return OVString();
  return data_[index];
}

OVString OVStringArray::GetLastOr(const OVString& fallback) const {
  if (array_.count <= 0) return fallback;
  return data_[array_.count - 1];
}

OVString& OVStringArray::ElementAtGrow(int index) {
  if (index >= array_.count) SetSize(index + 1, false, false, true);
  return data_[index];
}

void OVStringArray::SetSize(int n, bool exact, bool zeroNewSlots, bool keepOld) {
  if (n < 0) n = 0;
  if (!keepOld) {
    // A block replaced without its old slots would lose the strings in them.
    RemoveAll(false);
  }
  if (n < array_.count) {
    RemoveAt(n, array_.count - n);
    return;
  }
  if (n == array_.count) return;
  Reserve(n, exact, zeroNewSlots, true);
  for (int i = array_.count; i < n; ++i) new (data_ + i) OVString();
  array_.count = n;
}

void OVStringArray::RemoveAt(int index, int n) {
  if (index < 0 || n <= 0 || index >= array_.count) return;
  if (n > array_.count - index) n = array_.count - index;
  for (int i = index; i < index + n; ++i) data_[i].~OVString();
  const int tail = array_.count - index - n;
  if (tail > 0) {
    std::memmove(static_cast<void*>(data_ + index), static_cast<const void*>(data_ + index + n),
                 static_cast<size_t>(tail) * sizeof(OVString));
  }
  array_.count -= n;
  std::memset(static_cast<void*>(data_ + array_.count), 0,
              static_cast<size_t>(array_.capacity - array_.count) * sizeof(OVString));
}

void OVStringArray::RemoveAll(bool freeBlock) {
  for (int i = 0; i < array_.count; ++i) data_[i].~OVString();
  array_.count = 0;
  if (freeBlock) {
    OVArray::FreeBlock(data_);
    data_ = nullptr;
    array_.capacity = 0;
  }
}

void OVStringArray::RemoveString(const wchar_t* text, bool caseSensitive) {
  // Hold a copy: text may be the buffer of an element that the loop removes.
  const OVString find(TextOrEmpty(text));
  for (int i = array_.count - 1; i >= 0; --i) {
    if (data_[i].Equals(find, caseSensitive)) RemoveAt(i, 1);
  }
}

void OVStringArray::ReplaceString(const wchar_t* text, const OVString& replacement,
                                  bool caseSensitive) {
  // Hold both: either may be an element that the loop replaces.
  const OVString find(TextOrEmpty(text));
  const OVString with(replacement);
  for (int i = 0; i < array_.count; ++i) {
    if (data_[i].Equals(find, caseSensitive)) data_[i] = with;
  }
}

void OVStringArray::Move(int index, int delta) {
  if (index < 0 || index >= array_.count) return;
  const int lastIndex = array_.count - 1;
  int target = index + delta;
  if (target < 0) target = 0;
  if (target > lastIndex) target = lastIndex;
  OVString moved(data_[index]);
  RemoveAt(index, 1);
  InsertAt(target, moved);
}

// ---- Search ----

int OVStringArray::Find(const wchar_t* text, bool caseSensitive, bool wholeMatch) const {
  text = TextOrEmpty(text);
  for (int i = 0; i < array_.count; ++i) {
    const OVString& element = data_[i];
    bool match;
    if (wholeMatch) {
      match = element.Equals(text, caseSensitive);
    } else {
      match = (caseSensitive ? element.Find(text) : element.FindNoCase(text)) >= 0;
    }
    if (match) return i;
  }
  return -1;
}

int OVStringArray::FindBeginning(const wchar_t* text, bool caseSensitive) const {
  for (int i = 0; i < array_.count; ++i) {
    if (data_[i].CompareBeginning(text, caseSensitive) == 0) return i;
  }
  return -1;
}

int OVStringArray::FindItemAtOffset(int offset, int* offsetInItem) const {
  if (offsetInItem != nullptr) *offsetInItem = -1;
  if (offset < 0) return -1;
  int64_t itemStart = 0;
  for (int i = 0; i < array_.count; ++i) {
    const int64_t itemEnd = itemStart + data_[i].GetLength();
    if (offset < itemEnd) {
      if (offsetInItem != nullptr) *offsetInItem = static_cast<int>(offset - itemStart);
      return i;
    }
    itemStart = itemEnd;
  }
  return -1;
}

void OVStringArray::MakeUnique(OVString& text, bool caseSensitive) const {
  // Each step gives a text not seen before, so the walk ends within count + 1 steps.
  // It counts up a copy: text may be an element, which would always equal itself.
  OVString unique(text);
  while (Contains(unique, caseSensitive)) unique.IncrementNumberSuffix(false);
  text = unique;
}

// ---- Join ----

OVString OVStringArray::Join(const wchar_t* separator, bool reverse, int maxCount,
                             bool* truncated) const {
  separator = TextOrEmpty(separator);
  int n = array_.count;
  bool cut = false;
  if (maxCount >= 0 && maxCount < n) {
    n = maxCount;
    cut = true;
  }
  if (truncated != nullptr) *truncated = cut;
  if (n == 1) return data_[0];
  OVString result;
  if (n <= 0) return result;
  const int separatorLength = static_cast<int>(std::wcslen(separator));
  int64_t total = static_cast<int64_t>(separatorLength) * (n - 1);
  for (int i = 0; i < n; ++i) total += data_[i].GetLength();
  // A result beyond what one string can hold is not built.
  if (total >= INT_MAX / 2) return result;
  wchar_t* write = result.LockBuffer(static_cast<int>(total), true, false);
  for (int k = 0; k < n; ++k) {
    const OVString& element = data_[reverse ? n - 1 - k : k];
    const int length = element.GetLength();
    if (k > 0 && separatorLength > 0) {
      std::memcpy(write, separator, static_cast<size_t>(separatorLength) * sizeof(wchar_t));
      write += separatorLength;
    }
    std::memcpy(write, element.GetText(), static_cast<size_t>(length) * sizeof(wchar_t));
    write += length;
  }
  result.ReleaseBuffer(static_cast<int>(total));
  return result;
}

OVString OVStringArray::JoinWithChar(wchar_t separator, bool reverse) const {
  const wchar_t text[2] = {separator, L'\0'};
  return Join(text, reverse, -1, nullptr);
}

OVString OVStringArray::JoinLimited(int maxCount, const wchar_t* moreText,
                                    const wchar_t* separator) const {
  bool truncated = false;
  OVString result = Join(separator, false, maxCount, &truncated);
  if (truncated) {
    result.AppendText(separator);
    result.AppendText(moreText);
  }
  return result;
}

// ---- Split ----

namespace {

// Cuts a text into the parts between exact occurrences of a separator. It points into
// the caller's text, which must not change while it runs.
class OVSplitter {
 public:
  OVSplitter(const wchar_t* text, int length, const wchar_t* separator, bool trim)
      : cursor_(text),
        end_(text + length),
        separator_(separator),
        separatorLength_(static_cast<int>(std::wcslen(separator))),
        trim_(trim) {
    tokenLength_ = separatorLength_ > 0 ? FindSeparator() : -1;
  }

  // The separator occurs in the text at all.
  bool HasSeparator() const { return separatorLength_ > 0 && tokenLength_ >= 0; }

  // The next part, or false when the text is used up.
  bool NextToken(const wchar_t** start, int* length) {
    if (state_ == kDone) return false;
    if (state_ == kBefore) {
      state_ = kRunning;
    } else {
      tokenLength_ = FindSeparator();
    }
    if (tokenLength_ < 0) {
      tokenLength_ = static_cast<int>(end_ - cursor_);
      state_ = kDone;
    }
    int skip = separatorLength_;
    if (trim_) {
      while (tokenLength_ > 0 && OVStringManager::IsSpace(cursor_[tokenLength_ - 1])) {
        --tokenLength_;
        ++skip;
      }
    }
    *start = cursor_;
    *length = tokenLength_;
    if (state_ != kDone) {
      if (trim_) {
        const wchar_t* after = cursor_ + tokenLength_ + skip;
        while (after < end_ && OVStringManager::IsSpace(*after)) {
          ++after;
          ++skip;
        }
      }
      cursor_ += tokenLength_ + skip;
      if (cursor_ >= end_) state_ = kDone;
    }
    return true;
  }

 private:
  static constexpr int kBefore = 0;
  static constexpr int kRunning = 1;
  static constexpr int kDone = 2;

  // Offset of the next separator from the cursor, or -1.
  int FindSeparator() const {
    const int rest = static_cast<int>(end_ - cursor_);
    for (int i = 0; i + separatorLength_ <= rest; ++i) {
      if (cursor_[i] == separator_[0] &&
          std::wmemcmp(cursor_ + i, separator_, static_cast<size_t>(separatorLength_)) == 0) {
        return i;
      }
    }
    return -1;
  }

  const wchar_t* cursor_;
  const wchar_t* end_;
  const wchar_t* separator_;
  int separatorLength_;
  bool trim_;
  int tokenLength_ = -1;
  int state_ = kBefore;
};

}  // namespace

void OVStringArray::StoreAt(int index, const OVString& text) {
  if (index >= array_.count) SetSize(index + 1, false, true, true);
  data_[index] = text;
}

void OVStringArray::SplitInto(int start, const OVString& text, const wchar_t* separator,
                              bool trim, bool noItemForEmptyText) {
  // A shared hold on the text: it may be one of this array's own elements, which the
  // stores below overwrite.
  const OVString source(text);
  const int countBefore = array_.count;
  int stored = 0;
  OVSplitter splitter(source.GetText(), source.GetLength(), TextOrEmpty(separator), trim);
  if (source.IsEmpty()) {
    if (!noItemForEmptyText) StoreAt(start + stored++, OVString());
  } else if (!splitter.HasSeparator()) {
    StoreAt(start + stored++, source);
  } else {
    const wchar_t* part = nullptr;
    int length = 0;
    while (splitter.NextToken(&part, &length)) {
      StoreAt(start + stored++, ovcore::MakeStringFromUnits(part, length));
    }
  }
  if (start + stored < countBefore) RemoveAt(start + stored, countBefore - start - stored);
}

bool OVStringArray::Split(const OVString& text, const wchar_t* separator, bool trim,
                          bool noItemForEmptyText) {
  SplitInto(0, text, separator, trim, noItemForEmptyText);
  return true;
}

void OVStringArray::SplitAppend(const OVString& text, const wchar_t* separator, bool trim) {
  SplitInto(array_.count, text, separator, trim, true);
}

void OVStringArray::SplitFirstInPlace(const wchar_t* separator, bool trim,
                                      bool noItemForEmptyText) {
  if (array_.count == 0) Add(OVString());
  const OVString first(data_[0]);
  SplitInto(0, first, separator, trim, noItemForEmptyText);
}

bool OVStringArray::SplitPath(const OVString& path) {
  SplitInto(0, path, L"\\", false, true);
  if (array_.count > 0 && data_[array_.count - 1].IsEmpty()) RemoveAt(array_.count - 1, 1);
  return true;
}

// ---- Numbers and other containers ----

void OVStringArray::AddNumbers(const OVIntArray& numbers) {
  for (int i = 0; i < numbers.GetCount(); ++i) {
    OVString text;
    text.FromInt(numbers[i]);
    Add(text);
  }
}

void OVStringArray::SetToRange(int start, int n) {
  RemoveAll(true);
  for (int i = 0; i < n; ++i) {
    OVString text;
    text.FromInt64(static_cast<int64_t>(start) + i);
    Add(text);
  }
}

void OVStringArray::AddKeysOf(const OVStringSet& set, bool clearFirst) {
  if (clearFirst) RemoveAll(true);
  OVHashPosition position = set.GetFirst();
  OVString key;
  while (set.GetNextKey(position, key)) Add(key);
}

// ---- Serial form ----

namespace {

constexpr int kSerialVersion = 1;
// Missing fields read as empty elements, but a declared count that exceeds what the
// record could hold by more than this is cut down: a hostile count must not make the
// reader allocate gigabytes of empty strings.
constexpr int kMissingFieldAllowance = 1024;

}  // namespace

void OVStringArray::Serialize(OVString& out) const {
  // Build aside: out may be one of this array's elements.
  OVString record;
  record.SerializeInt(kSerialVersion);
  record.SerializeInt(array_.count);
  for (int i = 0; i < array_.count; ++i) record.SerializeText(data_[i]);
  out = record;
}

bool OVStringArray::Deserialize(const OVString& record) {
  const OVString source(record);  // record may be one of this array's elements
  RemoveAll(true);
  int position = 0;
  if (source.LoadInt(&position, 0) != kSerialVersion) return false;
  int count = source.LoadInt(&position, 0);
  if (count <= 0) return true;
  const int64_t limit =
      static_cast<int64_t>(MaxFieldsRemaining(source, position)) + kMissingFieldAllowance;
  if (count > limit) count = static_cast<int>(limit);
  SetSize(count, true, false, true);
  for (int i = 0; i < count; ++i) source.LoadField(&position, data_[i], L"");
  return true;
}

// ---- Order ----

void OVStringArray::SortWithMode(int mode, bool flag, bool useWorker) {
  if (array_.count < 2) return;
  OVStringSorter sorter(mode, flag);
  OVSortWorker<OVString, OVStringSorter> worker(sorter);
  worker.SortRange(data_, array_.count, useWorker);
}

void OVStringArray::Sort(int mode) { SortWithMode(mode, true, false); }

void OVStringArray::SortPlain(int mode) { SortWithMode(mode, false, false); }

bool OVStringArray::IsSorted(int mode, bool resultForShortArray) const {
  if (array_.count < 2) return resultForShortArray;
  OVStringSorter sorter(mode, true);
  for (int i = 0; i + 1 < array_.count; ++i) {
    if (sorter.Compare(data_[i], data_[i + 1]) > 0) return false;
  }
  return true;
}

namespace {

constexpr int kPoolBlockSize = 65536;
// Up to this many elements the quadratic walk is cheaper than a hash set.
constexpr int kDirectDuplicateLimit = 16;

}  // namespace

void OVStringArray::RemoveDuplicates() {
  const int count = array_.count;
  if (count <= 1) return;
  if (count <= kDirectDuplicateLimit) {
    for (int i = count - 1; i >= 1; --i) {
      for (int j = i - 1; j >= 0; --j) {
        if (OVStringManager::CompareNoCase(data_[i].GetText(), data_[j].GetText()) == 0) {
          RemoveAt(i, 1);
          break;
        }
      }
    }
    return;
  }
  OVHashedTextSet seen(false);
  seen.UseBlockPool(true, kPoolBlockSize);
  OVIntArray duplicates;
  for (int i = 0; i < count; ++i) {
    if (!seen.Add(seen.KeyOf(data_[i]))) duplicates.Add(i);
  }
  for (int k = duplicates.GetCount() - 1; k >= 0; --k) RemoveAt(duplicates[k], 1);
}

// ---- Texts with their hashes ----

bool OVHashedTextSet::Equal(const OVHashedText& key, const OVHashedText& nodeKey) const {
  if (key.hash != nodeKey.hash) return false;
  return caseSensitive_ ? key.text == nodeKey.text
                        : OVStringManager::CompareNoCase(key.text.GetText(),
                                                         nodeKey.text.GetText()) == 0;
}

OVHashedText OVHashedTextSet::KeyOf(const OVString& text) const {
  return OVHashedText{OVString::Hash64(text, caseSensitive_), text};
}

// ---- Unique string array ----

OVUniqueStringArray::OVUniqueStringArray(bool caseSensitive)
    : texts_(caseSensitive), caseSensitive_(caseSensitive) {
  texts_.UseBlockPool(true, kPoolBlockSize);
}

OVUniqueStringArray::~OVUniqueStringArray() = default;

int OVUniqueStringArray::Add(const OVString& text) {
  if (!texts_.Add(texts_.KeyOf(text))) return -1;
  return array_.Add(text);
}

int OVUniqueStringArray::InsertAt(int index, const OVString& text) {
  if (!texts_.Add(texts_.KeyOf(text))) return -1;
  return array_.InsertAt(index, text);
}

bool OVUniqueStringArray::Contains(const OVString& text) const {
  return texts_.Contains(texts_.KeyOf(text));
}

void OVUniqueStringArray::RemoveAll() {
  array_.RemoveAll(true);
  texts_.RemoveAll();
}

// ---- String array members of OVString ----

bool OVString::CollectBetween(OVStringArray& out, const wchar_t* open, const wchar_t* close,
                              bool caseSensitive, int from, bool includeMarkers,
                              bool nested) const {
  // This string may be an element of out, whose block moves as it grows.
  const OVString self(*this);
  int start = -1;
  int end = -1;
  // FindBetween needs non-empty markers, so every span ends beyond from.
  while (self.FindBetween(&start, &end, open, close, caseSensitive, from, includeMarkers,
                          nested, false)) {
    out.Add(self.Mid(start, end - start));
    if (end <= from) break;
    from = end;
  }
  return true;
}

int OVString::ReplaceArrays(const OVStringArray& finds, const OVStringArray& replacements,
                            bool caseSensitive) {
  int count = finds.GetCount();
  if (replacements.GetCount() < count) count = replacements.GetCount();
  if (count <= 0) return 0;
  std::vector<const wchar_t*> findTexts(static_cast<size_t>(count));
  std::vector<const wchar_t*> replacementTexts(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    findTexts[static_cast<size_t>(i)] = finds[i].GetText();
    replacementTexts[static_cast<size_t>(i)] = replacements[i].GetText();
  }
  return ReplaceMany(findTexts.data(), replacementTexts.data(), count, caseSensitive);
}

void OVString::Tokenize(OVStringArray& out, OVIntArray& kinds, bool skipSpace,
                        bool innerPunctuation) const {
  const OVString self(*this);  // out is emptied first and may hold this string
  out.RemoveAll(true);
  kinds.RemoveAll(true);
  int position = 0;
  OVString token;
  for (;;) {
    const int kind = ReadToken(self.GetText(), &position, innerPunctuation, token);
    if (kind == kTokenNone) break;
    if (kind == kTokenSpace && skipSpace) continue;
    out.Add(token);
    kinds.Add(kind);
  }
}

void OVString::TokenizeStrings(OVStringArray& out, bool skipSpace) const {
  OVIntArray kinds;
  Tokenize(out, kinds, skipSpace, false);
}

bool OVString::RegexSearch(const OVString& pattern, bool caseSensitive, OVStringArray& captures,
                           OVRegexCache* cache, int* matchStart, int* charactersAfter) const {
  const OVString self(*this);
  const OVString expression(pattern);
  std::vector<OVString> groups;
  captures.RemoveAll(true);
  const bool found =
      RegexSearchText(self, expression, caseSensitive, groups, cache, matchStart, charactersAfter);
  for (const OVString& group : groups) captures.Add(group);
  return found;
}
