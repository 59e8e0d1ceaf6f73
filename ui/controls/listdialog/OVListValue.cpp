// The list dialog's value: the value text, the plain text form and the editing steps on
// the entries.

#include "ui/controls/listdialog/OVListValue.h"

#include "core/OVFieldRecords.h"
#include "core/OVSortWorker.h"
#include "core/OVStringManager.h"
#include "system/modules/OVBridges.h"

namespace {

// Converts a list of flagged texts between memory, a length-prefixed record and plain text, and
// edits it in place. Two comparisons are at work: Compare gives the natural order used for sorting
// and for finding an insertion place, while Find decides by the whole text ignoring case whether a
// text is already there. Both text readers go through Add, so each entry is its own heap object
// and sorting or moving shifts pointers. Rows are computed from the entries on each call, so there
// is no row table to keep in step with edits.
struct EntryOrder {
  int Compare(OVListEntry* const& a, OVListEntry* const& b) { return OVListValue::Compare(a->text, b->text); }
};

// The flag of a value text: only the two marked states survive.
int ReadFlag(int value) {
  // A stored 7, a -1 or a flag that is not a number all end as unchecked.
  return value == OVListValue::kChecked || value == OVListValue::kPartlyChecked ? value : OVListValue::kUnchecked;
}

// Reads the marker and the version; position ends after them.
bool ReadHeader(const OVString& text, int* position) {
  if (!OVString::IsFieldStart(text.GetText())) return false;
  OVString marker;
  // LoadField moves position past each field it reads, so the caller goes on at the order field.
  if (!text.LoadField(position, marker) || marker != OVString(OVListValue::kMarker)) return false;
  OVString version;
  if (!text.LoadField(position, version)) return false;
  int read = 0;
  int value = OVString::ParseInt(version.GetText(), &read);
  // The number must fill the whole field: "1x" reads one character of two and fails. An empty
  // field would read 0 of 0, which the test for read > 0 rejects.
  return read > 0 && read == version.GetLength() && value == OVListValue::kVersion;
}

}  // namespace

// "track2" sorts before "track10" with the service because 2 is less than 10; the fallback goes by
// characters and puts "track10" first.
int OVListValue::Compare(const OVString& a, const OVString& b) {
  if (OVTextService* service = GetTextService(false)) {
    return service->CompareNatural(a.GetText(), b.GetText(), OVTextService::kIgnoreCase, -1);
  }
  return OVStringManager::CompareNoCase(a.GetText(), b.GetText());
}

// ---- The value text ----

bool OVListValue::IsListValue(const OVString& text) {
  int position = 0;
  return ReadHeader(text, &position);
}

bool OVListValue::SetText(const OVString& text) {
  // Cleared before the header is tested, so a text that fails leaves an empty, ordered list and
  // not the old entries.
  RemoveAll();
  ordered_ = true;
  int position = 0;
  if (!ReadHeader(text, &position)) return false;
  OVString field;
  if (text.LoadField(&position, field)) ordered_ = OVString::ParseInt(field.GetText(), nullptr) != 0;
  while (entries_.GetCount() < kMaxEntries && position < text.GetLength()) {
    OVString entryText;
    OVString flag;
    // Both halves are read before anything is added, so "(1:a)(1:1)(1:b)" gives the entry a and
    // drops b. The result is still true.
    if (!text.LoadField(&position, entryText) || !text.LoadField(&position, flag)) break;
    Add(entryText, ReadFlag(OVString::ParseInt(flag.GetText(), nullptr)));
  }
  return true;
}

// The lengths make escaping needless: an entry whose text is "(3:x)" is written as "(5:(3:x))".
OVString OVListValue::GetText() const {
  OVString text;
  text.SerializeText(kMarker);
  text.SerializeInt(kVersion);
  text.SerializeInt(ordered_ ? 1 : 0);
  for (int i = 0; i < entries_.GetCount(); ++i) {
    text.SerializeText(entries_[i]->text);
    text.SerializeInt(entries_[i]->flag);
  }
  return text;
}

// ---- The plain text form ----

OVString OVListValue::GetPlainText(bool oneLine) const {
  OVStringArray texts;
  for (int i = 0; i < entries_.GetCount(); ++i) {
    const OVListEntry& entry = *entries_[i];
    // The first spelling wins: checked entries "b" and "B" give just "b".
    if (entry.flag != kChecked || entry.text.IsEmpty() || texts.Contains(entry.text.GetText(), false)) continue;
    texts.Add(entry.text);
  }
  return texts.Join(oneLine ? L"; " : L"\r\n");
}

void OVListValue::ReadParts(const OVString& text, OVStringArray& parts) {
  parts.RemoveAll();
  OVString flat(text);
  // Carriage returns go first, so that "\r\n" becomes one ";" and not two separators.
  flat.RemoveChar(L'\r');
  flat.Replace(L"\n", L";");
  int start = 0;
  for (;;) {
    int end = flat.FindChar(L';', start);
    OVString part = flat.Mid(start, (end < 0 ? flat.GetLength() : end) - start);
    part.Trim();
    parts.Add(part);
    // Tested after the part is added, so there is one part more than separators: "a;" gives "a"
    // and an empty part.
    if (end < 0) break;
    start = end + 1;
  }
}

void OVListValue::SetPlainText(const OVString& text) {
  OVStringArray parts;
  ReadParts(text, parts);
  RemoveAll();
  for (int i = 0; i < parts.GetCount() && i < kMaxEntries; ++i) Add(parts[i], kChecked);
}

// ---- Entries ----

void OVListValue::SetFlag(int index, int flag) {
  if (index >= 0 && index < entries_.GetCount()) entries_[index]->flag = flag;
}

void OVListValue::SetEntryText(int index, const OVString& text) {
  if (index >= 0 && index < entries_.GetCount()) entries_[index]->text = text;
}

int OVListValue::Add(const OVString& text, int flag) { return Insert(entries_.GetCount(), text, flag); }

int OVListValue::Insert(int index, const OVString& text, int flag) {
  auto* entry = new OVListEntry;
  entry->text = text;
  entry->flag = flag;
  return entries_.InsertAt(index, entry);
}

int OVListValue::Find(const OVString& text) const {
  for (int i = 0; i < entries_.GetCount(); ++i) {
    if (entries_[i]->text.CompareNoCase(text.GetText()) == 0) return i;
  }
  return -1;
}

// At most one of the two loops runs, depending on the direction. Move(0, 2) on a, b, c, d shifts b
// and c down and writes a at 2: b, c, a, d. An empty list returns at the range test, so count - 1
// is not negative below it.
int OVListValue::Move(int from, int to) {
  const int count = entries_.GetCount();
  if (from < 0 || from >= count) return -1;
  if (to < 0) to = 0;
  if (to >= count) to = count - 1;
  OVListEntry** data = entries_.GetData();
  OVListEntry* moving = data[from];
  for (int i = from; i < to; ++i) data[i] = data[i + 1];
  for (int i = from; i > to; --i) data[i] = data[i - 1];
  data[to] = moving;
  return to;
}

void OVListValue::Sort() {
  EntryOrder order;
  OVSortWorker<OVListEntry*, EntryOrder> sorter(order);
  sorter.SortRange(entries_.GetData(), entries_.GetCount(), false);
}

bool OVListValue::IsSorted() const {
  for (int i = 1; i < entries_.GetCount(); ++i) {
    if (Compare(entries_[i - 1]->text, entries_[i]->text) > 0) return false;
  }
  return true;
}

void OVListValue::CopyFrom(const OVListValue& other) {
  // Without this, RemoveAll would empty the list about to be copied.
  if (&other == this) return;
  RemoveAll();
  for (int i = 0; i < other.GetCount(); ++i) Add(other.Get(i).text, other.Get(i).flag);
  ordered_ = other.ordered_;
}

// ---- Rows ----

int OVListValue::GetRowCount() const {
  int rows = 0;
  for (int i = 0; i < entries_.GetCount(); ++i) {
    if (!entries_[i]->text.IsEmpty()) ++rows;
  }
  return rows;
}

int OVListValue::EntryOfRow(int row) const {
  if (row < 0) return -1;
  for (int i = 0; i < entries_.GetCount(); ++i) {
    if (entries_[i]->text.IsEmpty()) continue;
    // Counts down over the entries with text. With b10, an empty one, B2 and a, row 1 drops to 0
    // at b10, skips the empty entry and stops at B2, entry 2.
    if (row-- == 0) return i;
  }
  return -1;
}

int OVListValue::RowOfEntry(int entry) const {
  if (entry < 0 || entry >= entries_.GetCount() || entries_[entry]->text.IsEmpty()) return -1;
  int row = 0;
  for (int i = 0; i < entry; ++i) {
    if (!entries_[i]->text.IsEmpty()) ++row;
  }
  return row;
}

// ---- Editing operations ----

int OVListValue::AddEntries(const OVString& text) {
  OVStringArray parts;
  ReadParts(text, parts);
  const bool onePart = parts.GetCount() == 1;
  int last = -1;
  for (int p = 0; p < parts.GetCount(); ++p) {
    const OVString& part = parts[p];
    if (part.IsEmpty()) continue;
    int index = Find(part);
    if (index >= 0) {
      entries_[index]->flag = kChecked;
    } else {
      index = entries_.GetCount();
      if (IsSorted() && (onePart || index > 0)) {
        for (int i = 0; i < entries_.GetCount(); ++i) {
          // Strictly greater, so a new text goes behind those it compares equal to.
          if (Compare(entries_[i]->text, part) > 0) {
            index = i;
            break;
          }
        }
      }
      index = Insert(index, part, kChecked);
    }
    // Index of the latest part handled; a later insertion may shift earlier ones. Adding "b;a" to
    // a list holding c puts b at 0, then a at 0, and returns 0.
    last = index;
  }
  return last;
}

void OVListValue::GetMergedKnownEntries(OVStringArray& known) const {
  if (ordered_) {
    // Built apart because the second loop still looks texts up in known. Checked c and b, partly
    // checked a and z, with known z, u, x, A give c, b, a, z.
    OVStringArray merged;
    for (int i = 0; i < entries_.GetCount(); ++i) {
      if (entries_[i]->flag == kChecked) merged.Add(entries_[i]->text);
    }
    for (int i = 0; i < entries_.GetCount(); ++i) {
      const OVString& text = entries_[i]->text;
      if (entries_[i]->flag == kPartlyChecked && known.Contains(text.GetText(), false) &&
          !merged.Contains(text.GetText(), false)) {
        merged.Add(text);
      }
    }
    known.Copy(merged);
    return;
  }
  for (int i = 0; i < entries_.GetCount(); ++i) {
    const OVString& text = entries_[i]->text;
    if (entries_[i]->flag != kChecked || known.Contains(text.GetText(), false)) continue;
    int at = known.GetCount();
    for (int k = 0; k < known.GetCount(); ++k) {
      if (Compare(known[k], text) > 0) {
        at = k;
        break;
      }
    }
    known.InsertAt(at, text);
  }
  // Runs backwards so that a removal does not shift the texts still to be tested. Partly checked
  // texts are removed here too.
  for (int k = known.GetCount() - 1; k >= 0; --k) {
    int index = Find(known[k]);
    if (index < 0 || entries_[index]->flag != kChecked) known.RemoveAt(k);
  }
}
