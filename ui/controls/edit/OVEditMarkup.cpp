// The edit control's mark-up: the tag reader, the conversions built on it, applying and
// tidying tags, design-view movement, and the cells a text token shows in design view.

#include "ui/controls/edit/OVEditMarkup.h"

#include <algorithm>
#include <string>

#include "ui/controls/edit/OVEditCharacters.h"
#include "ui/controls/edit/OVEditCore.h"
#include "ui/controls/edit/OVEditLayout.h"
#include "ui/controls/edit/OVEditSplice.h"
#include "ui/controls/edit/OVEditToken.h"
#include "ui/framework/layout/OVLayoutMetrics.h"

namespace {

constexpr wchar_t kBullet = 0x25CF;
// How far back design-view movement and deletion look for a place to read from.
constexpr int kScanBack = 256;

// length counts the units of text, from the "&" to the ";", and is also how far the reader moves
// on after a match.
struct Entity {
  const wchar_t* text;
  int length;
  wchar_t ch;
};
// One pass decodes once: "&amp;lt;" gives "&" and then the plain characters "lt;", never "<".
constexpr Entity kEntities[] = {
    {L"&quot;", 6, L'"'},
    {L"&amp;", 5, L'&'},
    {L"&lt;", 4, L'<'},
    {L"&gt;", 4, L'>'},
};

// The bounds test comes first, so a pattern that would run past the end of the text is a mismatch
// and no unit outside it is read.
bool EqualsNoCaseAt(const OVString& text, int index, const wchar_t* pattern, int length) {
  if (index < 0 || index + length > text.GetLength()) return false;
  for (int i = 0; i < length; ++i) {
    if (::towlower(text[index + i]) != ::towlower(pattern[i])) return false;
  }
  return true;
}

// "<br" followed by ">", a blank or "/": a line break, whichever way it is spelled.
bool IsLineBreakTag(const OVString& text, int index) {
  // The unit after "<br" decides, so a longer name such as "<bra>" remains an ordinary tag.
  if (!EqualsNoCaseAt(text, index, L"<br", 3)) return false;
  wchar_t after = text.GetAt(index + 3);
  return after == L'>' || after == L' ' || after == L'/' || after == 0;
}

bool IsNamedNoCase(const OVString& name, const wchar_t* other) { return name.CompareNoCase(other) == 0; }

// A place at or before offset from which reading starts on an item boundary: at most
// kScanBack characters back, then back to just after a ">" (or the start), so that no
// read begins inside a tag or an entity.
int SafeScanStart(const OVString& markup, int offset) {
  // With offset 300 the search for ">" begins at 43. A ">" ends whatever item holds it, be it a
  // tag or a plain character, so the place after it is a boundary. When there is none, the answer
  // is 0 and the read may be longer than kScanBack.
  int start = offset - kScanBack;
  if (start <= 0) return 0;
  for (int i = start - 1; i >= 0; --i) {
    if (markup[i] == L'>') return i + 1;
  }
  return 0;
}

// Unmatched closes count too: a reader that began partway through the text has not seen the
// opening tag. Check for kClose before using item.tag.
bool IsCloseOf(const OVEditMarkupItem& item, const wchar_t* name) {
  return (item.kind == OVEditMarkupItem::kClose || item.kind == OVEditMarkupItem::kUnmatchedClose) &&
         IsNamedNoCase(item.name, name);
}

// The next item, where a character that is the first unit of a pair takes the second
// along: design-view steps and deletions never part the two.
OVEditMarkupItem NextWholeItem(OVEditTagReader& reader, const OVString& markup, int& index) {
  // Only a character written as a single unit is widened, not an entity or a line break tag. For a
  // pair at 3 and 4 the item becomes 3 to 5, while item.ch still holds just the first unit.
  OVEditMarkupItem item = reader.Next(markup, index);
  if (item.kind == OVEditMarkupItem::kCharacter && item.end == item.start + 1 && ovui::SplitsCharacter(markup, index)) {
    item.end = ++index;
  }
  return item;
}

}  // namespace

// ---- OVEditTag ----

bool OVEditTag::Parse(const OVString& text, int& index) {
  // Fails without moving index unless a "<" stands there. For <font size="80"> the name is "font",
  // the one attribute is size with the value 80, and index ends after the ">".
  int length = text.GetLength();
  if (index < 0 || index >= length || text[index] != L'<') return false;
  // The offset of the "<" identifies the tag later: RemoveEmptyPairs compares it, and label cells
  // carry it as their field position.
  sourceOffset = index;
  attributeNames.RemoveAll();
  attributeValues.RemoveAll();
  int i = index + 1;
  std::wstring tagName;
  while (i < length && text[i] != L'>' && text[i] != L' ') tagName += text[i++];
  name = OVString(tagName.c_str());
  std::wstring pendingName;
  std::wstring value;
  bool inValue = false;
  bool quoted = false;
  while (i < length && text[i] != L'>') {
    wchar_t c = text[i];
    if (!inValue) {
      if (c == L'=') {
        inValue = true;
        // The opening quote is skipped together with the "=", so it never becomes part of the
        // value.
        quoted = text.GetAt(i + 1) == L'"';
        i += quoted ? 2 : 1;
        continue;
      }
      if (c != L' ' || !pendingName.empty()) pendingName += c;
      ++i;
      continue;
    }
    // A quoted value may contain blanks and runs to the next quote; an unquoted one ends at the
    // first blank. A ">" ends the tag in either case, through the loop's condition.
    if (c == (quoted ? L'"' : L' ')) {
      SetAttribute(OVString(pendingName.c_str()), OVString(value.c_str()));
      pendingName.clear();
      value.clear();
      inValue = false;
      ++i;
      continue;
    }
    value += c;
    ++i;
  }
  // An unquoted last value, as in <font size=80>, is ended by the ">" and not by a blank, so it is
  // stored here.
  if (inValue) SetAttribute(OVString(pendingName.c_str()), OVString(value.c_str()));
  if (i < length) ++i;  // the ">"
  index = i;
  return true;
}

OVEditTag& OVEditTag::operator=(const OVEditTag& other) {
  // Without this test, assigning a tag to itself would clear the very attributes about to be
  // copied.
  if (this == &other) return *this;
  name = other.name;
  sourceOffset = other.sourceOffset;
  attributeNames.RemoveAll();
  attributeValues.RemoveAll();
  for (int i = 0; i < other.attributeNames.GetCount(); ++i) SetAttribute(other.attributeNames[i], other.attributeValues[i]);
  return *this;
}

// Adds without looking for an earlier attribute of the same name. The two arrays grow together, so
// one index serves for both name and value.
void OVEditTag::SetAttribute(const OVString& attribute, const OVString& value) {
  attributeNames.Add(attribute);
  attributeValues.Add(value);
}

// Values are written in quotes however they were read: <font size=80> comes back as <font
// size="80">.
OVString OVEditTag::WriteOpen() const {
  OVString out(L"<");
  out.Append(name);
  for (int i = 0; i < attributeNames.GetCount(); ++i) {
    out.AppendFormat(L" %s=\"%s\"", attributeNames[i].GetText(), attributeValues[i].GetText());
  }
  out.Append(L">");
  return out;
}

OVString OVEditTag::WriteClose() const {
  OVString out;
  // A tag without a name has no closing text.
  if (name.GetLength() > 0) out.AppendFormat(L"</%s>", name.GetText());
  return out;
}

OVString OVEditTag::Wrap(const OVString& text) const { return WriteOpen() + text + WriteClose(); }

OVString OVEditTag::GetAttribute(const wchar_t* attribute) const {
  // Searching from the end lets the last of several attributes with one name win. An absent
  // attribute and an empty one both give an empty string.
  for (int i = attributeNames.GetCount() - 1; i >= 0; --i) {
    if (attributeNames[i].CompareNoCase(attribute) == 0) return attributeValues[i];
  }
  return OVString();
}

// ---- OVEditTagReader ----

const OVEditTag* OVEditTagReader::FindOpen(const wchar_t* tagName) const {
  // The innermost open tag of the name is found first.
  for (int i = open_.GetCount() - 1; i >= 0; --i) {
    if (open_[i]->IsNamed(tagName)) return open_[i];
  }
  return nullptr;
}

// Reads one item and moves index past it. open_ lists the tags still open, outermost first, so a
// reader's answers depend on where its reading began. At the end of the text the item is empty and
// index stays put, so callers must test index against the length themselves.
OVEditMarkupItem OVEditTagReader::Next(const OVString& text, int& index) {
  OVEditMarkupItem item;
  int length = text.GetLength();
  item.start = index;
  if (index < 0 || index >= length) {
    item.end = index;
    return item;
  }
  wchar_t c = text[index];
  if (c == L'<' && text.GetAt(index + 1) == L'/') {
    int close = text.Find(L">", index + 2);
    // A closing tag without its ">" takes the rest of the text as its name.
    int nameEnd = close >= 0 ? close : length;
    item.name = text.Mid(index + 2, nameEnd - index - 2);
    index = close >= 0 ? close + 1 : length;
    item.kind = OVEditMarkupItem::kUnmatchedClose;
    // The innermost open tag of that name is closed, and tags opened after it stay open: in
    // "<b><i></b>" the i remains on the list.
    for (int i = open_.GetCount() - 1; i >= 0; --i) {
      if (open_[i]->name.CompareNoCase(item.name.GetText()) == 0) {
        OVEditTag* tag = open_[i];
        // Ownership is off during the removal so that the array does not delete the tag. It moves
        // to closed_, and item.tag can still be read after the close, as BuildDesignCells and
        // RemoveEmptyPairs do.
        open_.SetOwnsElements(false);
        open_.RemoveAt(i);
        open_.SetOwnsElements(true);
        closed_.Add(tag);
        item.kind = OVEditMarkupItem::kClose;
        item.tag = tag;
        break;
      }
    }
  } else if (c == L'<' && IsLineBreakTag(text, index)) {
    // This branch must come before the one for opening tags; otherwise a line break would join
    // open_ and wait there for a close. "<br/>" is one item of five units with the character "\n".
    int close = text.Find(L">", index + 3);
    index = close >= 0 ? close + 1 : length;
    item.ch = L'\n';
  } else if (c == L'<') {
    auto* tag = new OVEditTag();
    tag->Parse(text, index);
    item.kind = OVEditMarkupItem::kOpen;
    item.name = tag->name;
    item.tag = tag;
    open_.Add(tag);
  } else if (c == L'&') {
    // A "&" that starts none of the known entities stands for itself and takes one unit.
    item.ch = L'&';
    ++index;
    for (const Entity& entity : kEntities) {
      if (EqualsNoCaseAt(text, item.start, entity.text, entity.length)) {
        item.ch = entity.ch;
        index = item.start + entity.length;
        break;
      }
    }
  } else {
    // In design view a raw line break in the markup is read but yields no character; only a line
    // break tag breaks the line there.
    item.ch = (designView_ && (c == L'\r' || c == L'\n')) ? 0 : c;
    ++index;
  }
  item.end = index;
  return item;
}

// ---- Conversions ----

namespace ovui {

// The map, when asked for, has one entry more than the markup has units and gives the plain offset
// for each markup offset. For "a<b>b</b>" it holds 0, then 1 for offsets 1 to 4, then 2 for 5 to
// 9. All units of a tag or an entity share one value.
OVString ToPlainText(const OVString& markup, OVIntArray* map) {
  int length = markup.GetLength();
  std::wstring out;
  if (map != nullptr) {
    map->RemoveAll();
    for (int i = 0; i <= length; ++i) map->Add(0);
  }
  OVEditTagReader reader;
  int index = 0;
  while (index < length) {
    OVEditMarkupItem item = reader.Next(markup, index);
    if (map != nullptr) {
      for (int i = item.start; i < item.end; ++i) (*map)[i] = static_cast<int>(out.size());
    }
    if (item.ch != 0) out += item.ch;
  }
  if (map != nullptr) (*map)[length] = static_cast<int>(out.size());
  return OVString(out.c_str());
}

// Copies whole items from the one that holds start to the one that reaches end, wrapped in the
// tags open there. In "<b>one two</b>" the range 7 to 10 gives "<b>two</b>". At least one item is
// copied if any ends after start.
OVString ExtractBalanced(const OVString& markup, int start, int end) {
  int length = markup.GetLength();
  int first = -1;
  {
    // The finder has already read the item at first, so its open tags may have changed. A second
    // reader stops just before that item and has the right ones.
    OVEditTagReader finder;
    int index = 0;
    while (index < length) {
      int itemStart = index;
      OVEditMarkupItem item = finder.Next(markup, index);
      if (item.end > start) {
        first = itemStart;
        break;
      }
    }
  }
  if (first < 0) return OVString();
  OVEditTagReader reader;
  int index = 0;
  while (index < first) reader.Next(markup, index);
  OVString out;
  for (int i = 0; i < reader.GetOpenCount(); ++i) out.Append(reader.GetOpen(i).WriteOpen());
  while (index < length) {
    OVEditMarkupItem item = reader.Next(markup, index);
    out.Append(markup.Mid(item.start, item.end - item.start));
    if (item.end >= end) break;
  }
  // Closes go innermost first, so the result nests properly.
  for (int i = reader.GetOpenCount() - 1; i >= 0; --i) out.Append(reader.GetOpen(i).WriteClose());
  return out;
}

void CollectOpenTags(const OVString& markup, int offset, OVObjArray<OVEditTag>& out) {
  out.RemoveAll();
  OVEditTagReader reader;
  int index = 0;
  int length = markup.GetLength();
  while (index < length) {
    OVEditMarkupItem item = reader.Next(markup, index);
    // The test follows the read, so a tag at offset itself has taken effect: an opening tag there
    // is collected, a closed one is not.
    if (item.end > offset) break;
  }
  // The reader owns its tags and goes away on return, so the caller gets copies.
  for (int i = 0; i < reader.GetOpenCount(); ++i) out.Add(new OVEditTag(reader.GetOpen(i)));
}

namespace {

// Reads up to offset, then over opening tags that stand right there, so that a range
// starting before "<b>" counts as starting inside it. The index reached.
int ReadToVisibleStart(const OVString& markup, int offset, OVEditTagReader& reader) {
  int index = 0;
  int length = markup.GetLength();
  while (index < offset && index < length) reader.Next(markup, index);
  // In "a<b>b</b>" offset 1 moves on to 4. Closing tags and line breaks stop the loop, because
  // passing them would change the range.
  while (index < length && markup[index] == L'<' && markup.GetAt(index + 1) != L'/' &&
         !IsLineBreakTag(markup, index)) {
    reader.Next(markup, index);
  }
  return index;
}

}  // namespace

bool IsEditTagOpenAt(const OVString& markup, int offset, const wchar_t* tagName) {
  OVEditTagReader reader;
  ReadToVisibleStart(markup, offset, reader);
  return reader.FindOpen(tagName) != nullptr;
}

// Any tag but font is a toggle, judged at the start of the range. Making 4 to 7 of "one two" bold
// gives "one <b>two</b>" with anchor 4 and caret 10. Applying b to the middle letter of
// "<b>abc</b>" gives "<b>a</b>b<b>c</b>". Offsets out of range return false and leave the markup
// alone.
bool ApplyEditTag(OVString& markup, const OVEditTag& tag, int start, int end, int* anchor, int* caret) {
  int length = markup.GetLength();
  if (tag.name.GetLength() == 0 || start < 0 || end < start || end > length) return false;
  const wchar_t* name = tag.name.GetText();
  bool isFont = tag.IsNamed(L"font");
  OVEditTagReader reader;
  int from = ReadToVisibleStart(markup, start, reader);
  // Skipping opening tags can carry the start past the end of a short range, which then counts as
  // empty.
  if (end < from) end = from;
  bool on = !isFont && reader.FindOpen(name) != nullptr;
  // These pointers outlive the reading below, because the reader keeps a tag after its close.
  OVTypedArray<const OVEditTag*> before;  // tags of the name open at the start
  for (int i = 0; i < reader.GetOpenCount(); ++i) {
    if (reader.GetOpen(i).IsNamed(name)) before.Add(&reader.GetOpen(i));
  }
  OVString middle;
  int index = from;
  while (index < end) {
    OVEditMarkupItem item = reader.Next(markup, index);
    // Tags of the same name inside the range are left out of the middle; lead and trail below make
    // up for the ones dropped.
    bool same = item.kind != OVEditMarkupItem::kCharacter && IsNamedNoCase(item.name, name);
    if (!same) middle.Append(markup.Mid(item.start, item.end - item.start));
  }
  // The last item may reach past end, so the rest of the markup is taken from here and not from
  // end.
  int to = index;
  OVTypedArray<const OVEditTag*> after;  // tags of the name the text after the range expects
  for (int i = 0; i < reader.GetOpenCount(); ++i) {
    if (reader.GetOpen(i).IsNamed(name)) after.Add(&reader.GetOpen(i));
  }
  // Tags open on both sides and never closed inside stay as they are.
  int kept = 0;
  // Tags are compared by identity, not by name: two different font tags at the same depth do not
  // count as kept.
  if (isFont) {
    while (kept < before.GetCount() && kept < after.GetCount() && before[kept] == after[kept]) ++kept;
  }
  OVString lead;
  OVString trail;
  if (!isFont) {
    for (int i = 0; i < before.GetCount(); ++i) lead.Append(before[i]->WriteClose());
  } else {
    // The font was open at the start and closed inside the range, where its closing tag was
    // dropped, so that tag is written again after the middle.
    for (int i = kept; i < before.GetCount(); ++i) trail.Append(before[i]->WriteClose());
  }
  // Text after the range relies on these tags, whose opening was dropped or closed off by lead, so
  // they are opened again.
  for (int i = isFont ? kept : 0; i < after.GetCount(); ++i) trail.Append(after[i]->WriteOpen());
  if (!on) {
    lead.Append(tag.WriteOpen());
    // The new tag is the innermost, so it closes before the older tags in trail.
    trail = tag.WriteClose() + trail;
  }
  OVString result = markup.Left(from) + lead + middle;
  int caretAt = result.GetLength();
  if (from == to) caretAt = from + lead.GetLength();
  result.Append(trail);
  result.Append(markup.MidToEnd(to));
  markup = result;
  // For an empty range both offsets land between the new opening and closing tags, so that typed
  // text takes the style.
  if (anchor != nullptr) *anchor = from == to ? caretAt : from;
  if (caret != nullptr) *caret = caretAt;
  return true;
}

// Each removal starts the reading over, since it shifts the offsets and can expose another pair:
// "<b><i></i></b>" becomes "<b></b>" and then nothing. In "a<b></b>c" an offset of 8 moves to 1,
// and one of 4, inside the pair, also becomes 1.
bool RemoveEmptyPairs(OVString& markup, int* first, int* second) {
  bool removed = false;
  for (bool again = true; again;) {
    again = false;
    OVEditTagReader reader;
    int index = 0;
    int lastOpen = -1;
    while (index < markup.GetLength()) {
      int itemStart = index;
      OVEditMarkupItem item = reader.Next(markup, index);
      if (item.kind == OVEditMarkupItem::kOpen) {
        lastOpen = itemStart;
        continue;
      }
      // The close must belong to the tag that opened immediately before it; anything in between
      // resets lastOpen.
      if (item.kind == OVEditMarkupItem::kClose && lastOpen >= 0 && item.tag->sourceOffset == lastOpen) {
        int count = item.end - lastOpen;
        markup.Delete(lastOpen, count);
        for (int* offset : {first, second}) {
          if (offset == nullptr) continue;
          if (*offset >= item.end) {
            *offset -= count;
          } else if (*offset > lastOpen) {
            *offset = lastOpen;
          }
        }
        removed = again = true;
        break;
      }
      lastOpen = -1;
    }
  }
  return removed;
}

// Passes one visible character and returns the start of the next, so tags between them are
// skipped: from 0 in "a<b>b" the step goes to 4. Unless insideFields is set, it also stops before
// a field's closing tag. offset must be on an item boundary, since a new reader starts there.
int StepEditMarkupForward(const OVString& markup, int offset, bool insideFields) {
  int length = markup.GetLength();
  if (offset < 0) return 0;
  OVEditTagReader reader;
  int index = offset;
  bool consumed = false;
  while (index < length) {
    int itemStart = index;
    OVEditMarkupItem item = NextWholeItem(reader, markup, index);
    if (consumed && (item.ch != 0 || (!insideFields && IsCloseOf(item, L"f")))) return itemStart;
    if (item.ch != 0) consumed = true;
  }
  return length;
}

int StepEditMarkupBackward(const OVString& markup, int offset, bool insideFields) {
  if (offset <= 0) return 0;
  // Markup cannot be read backwards, so this repeats forward steps from an earlier boundary and
  // keeps the last place before offset. From 4 in "a<b>b" that is 0.
  int position = SafeScanStart(markup, offset);
  for (;;) {
    int next = StepEditMarkupForward(markup, position, insideFields);
    // The second test ends the loop when a step makes no progress, as at the end of the text.
    if (next >= offset || next <= position) break;
    position = next;
  }
  return position;
}

// Reads forward and keeps the last visible character that ends at or before offset. start and end
// are written only when one is found.
bool FindPreviousMarkupCharacter(const OVString& markup, int offset, int* start, int* end) {
  OVEditTagReader reader;
  int index = SafeScanStart(markup, offset);
  bool found = false;
  while (index < offset && index < markup.GetLength()) {
    OVEditMarkupItem item = NextWholeItem(reader, markup, index);
    if (item.ch != 0 && item.end <= offset) {
      *start = item.start;
      *end = item.end;
      found = true;
    }
  }
  return found;
}

// Only visible characters wholly inside the range go; tags stay, so the nesting survives. Removing
// 0 to 9 from "a<b>b</b>c" leaves "<b></b>c".
bool RemoveMarkupCharacters(OVString& markup, int start, int end) {
  const int length = markup.GetLength();
  start = std::clamp(start, 0, length);
  end = std::clamp(end, start, length);
  // units points into markup, which must therefore stay unchanged until kept is complete.
  const wchar_t* units = markup.GetText();
  int index = SafeScanStart(markup, start);
  std::wstring kept(units, static_cast<size_t>(index));
  kept.reserve(static_cast<size_t>(length));
  bool removed = false;
  OVEditTagReader reader;
  while (index < end) {
    OVEditMarkupItem item = NextWholeItem(reader, markup, index);
    if (item.ch != 0 && item.start >= start && item.end <= end) {
      removed = true;
    } else {
      kept.append(units + item.start, static_cast<size_t>(item.end - item.start));
    }
  }
  if (!removed) return false;
  // index may have passed end within the last item, so the untouched rest starts at index.
  kept.append(units + index, static_cast<size_t>(length - index));
  markup = CopyOfUnits(kept.data(), static_cast<int>(kept.size()));
  return true;
}

// Red is written first, although a COLORREF holds it in its lowest byte: RGB(255, 0, 0) gives
// "FF0000".
OVString FormatMarkupColour(unsigned long colour) {
  OVString text;
  text.Format(L"%02X%02X%02X", static_cast<int>(GetRValue(colour)), static_cast<int>(GetGValue(colour)),
              static_cast<int>(GetBValue(colour)));
  return text;
}

// Reads hex digits up to the first other character. Fewer than six give -1, the value for no
// colour, and so does a leading "#". Of more than six the last six count.
unsigned long ParseMarkupColour(const OVString& value) {
  unsigned long number = 0;
  int digits = 0;
  for (int i = 0; i < value.GetLength() && ::iswxdigit(value[i]); ++i, ++digits) {
    wchar_t c = value[i];
    int digit = c <= L'9' ? c - L'0' : (::towlower(c) - L'a' + 10);
    number = (number << 4) | static_cast<unsigned long>(digit);
  }
  if (digits < 6) return static_cast<unsigned long>(-1);
  number &= 0xFFFFFF;
  return RGB((number >> 16) & 0xFF, (number >> 8) & 0xFF, number & 0xFF);
}

}  // namespace ovui

// ---- Design-view cells ----

namespace {

// A font for a style: size and weight in percent of the default font, italic.
OVFont* MakeStyleFont(int sizePercent, bool bold, bool italic) {
  OVTextMeasurer* measurer = ovui::GetLayoutTextMeasurer();
  int weight = bold ? 175 : 100;
  if (!italic) return measurer->CreateFont(sizePercent, weight, 0);
  // Italic is set on a copy of the default font's description. If there is none, the font is
  // upright with the same size and weight.
  LOGFONTW description{};
  OVFont* base = measurer->GetDefaultFont();
  if (base == nullptr || !base->GetSpec(&description)) return measurer->CreateFont(sizePercent, weight, 0);
  description.lfHeight = MulDiv(description.lfHeight, sizePercent, 100);
  // A weight of 0 counts as 400, which bold turns into 700. A base of 700 would give 1225 and is
  // held at 1000.
  description.lfWeight = std::min(1000, MulDiv(description.lfWeight != 0 ? description.lfWeight : 400, weight, 100));
  description.lfItalic = TRUE;
  return measurer->CreateFontFromLogFont(&description);
}

// The style the open tags ask for; the default style when they ask for nothing.
OVEditStyle* StyleFromTags(OVEditLayout& layout, const OVEditTagReader& reader) {
  int size = 100;
  unsigned long colour = static_cast<unsigned long>(-1);
  bool sizeFound = false;
  bool colourFound = false;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  // Innermost tags come first, and size and colour are settled separately: a font that sets only
  // the colour keeps the size of the font around it.
  for (int i = reader.GetOpenCount() - 1; i >= 0; --i) {
    const OVEditTag& tag = reader.GetOpen(i);
    if (tag.IsNamed(L"font")) {
      OVString sizeText = tag.GetAttribute(L"size");
      if (!sizeFound && sizeText.GetLength() > 0) {
        size = OVString::ParseInt(sizeText.GetText());
        sizeFound = true;
      }
      OVString colourText = tag.GetAttribute(L"color");
      if (!colourFound && colourText.GetLength() > 0) {
        colour = ovui::ParseMarkupColour(colourText);
        colourFound = true;
      }
    } else if (tag.IsNamed(L"b")) {
      bold = true;
    } else if (tag.IsNamed(L"i")) {
      italic = true;
    } else if (tag.IsNamed(L"u")) {
      underline = true;
    }
  }
  if (size <= 0) size = 100;
  OVFont* font = (size != 100 || bold || italic) ? MakeStyleFont(size, bold, italic) : nullptr;
  return layout.AddStyle(font, font != nullptr, static_cast<COLORREF>(colour), underline ? kOVEditStyleUnderline : 0);
}

// Turns the markup into cells whose offsets point back into it. Cells for things the markup does
// not spell out, such as labels and bullets, have the offset -1.
void BuildDesignCells(OVEditLayout& layout, const OVString& text) {
  OVEditCore* core = layout.GetOwner();
  OVTextMeasurer* measurer = ovui::GetLayoutTextMeasurer();
  OVFont* labelFont = MakeStyleFont(75, false, true);
  if (labelFont == nullptr) labelFont = measurer->CreateFont(75, 100, 0);
  OVEditStyle* labelStyle = layout.AddStyle(labelFont, labelFont != nullptr, static_cast<COLORREF>(-1), 0);
  OVEditStyle* style = layout.GetDefaultStyle();
  DWORD link = 0;
  DWORD ctrlLink = 0;
  OVEditTagReader reader(true);
  int index = 0;
  int length = text.GetLength();
  while (index < length) {
    OVEditMarkupItem item = reader.Next(text, index);
    if (item.kind == OVEditMarkupItem::kOpen && IsNamedNoCase(item.name, L"f")) {
      if (OVString::ParseInt(item.tag->GetAttribute(L"hidden").GetText()) != 0) {
        const OVEditTag* field = item.tag;
        // A hidden field is skipped up to its own close, compared by tag so that a field nested in
        // it does not end the skip. If it is never closed, the rest of the text is skipped.
        while (index < length) {
          OVEditMarkupItem inner = reader.Next(text, index);
          if (inner.kind == OVEditMarkupItem::kClose && inner.tag == field) break;
        }
        continue;
      }
      if (item.tag->GetAttribute(L"name").CompareNoCase(L"Website") == 0) ctrlLink = kOVEditCellCtrlLink;
      continue;
    }
    if (IsCloseOf(item, L"f")) {
      // This cell has no character but gives the field's end an offset of its own, where
      // StepEditMarkupForward can also stop.
      layout.AddCell(0, item.start, link | ctrlLink, style, -1);
      // Only a matched close has a tag from which to read the label.
      if (core != nullptr && core->showFieldLabels && item.kind == OVEditMarkupItem::kClose) {
        OVString label = item.tag->GetAttribute(L"type");
        if (label.GetLength() == 0) label = item.tag->GetAttribute(L"name");
        label.MakeLower();
        // A type of "Email" is shown as "   email "; without a type the name is used. The blanks
        // are not part of the link.
        OVString shown = OVString(L"   ") + label + OVString(L" ");
        for (int i = 0; i < shown.GetLength(); ++i) {
          layout.AddCell(shown[i], -1, shown[i] == L' ' ? 0 : kOVEditCellLink, labelStyle, item.tag->sourceOffset);
        }
      }
      ctrlLink = 0;
      continue;
    }
    if (IsNamedNoCase(item.name, L"li") && item.kind != OVEditMarkupItem::kCharacter) {
      if (item.kind == OVEditMarkupItem::kOpen) {
        const wchar_t bullet[] = {L' ', L' ', L' ', kBullet};
        for (wchar_t c : bullet) layout.AddCell(c, -1, 0, style, -1);
      } else if (item.kind == OVEditMarkupItem::kClose) {
        // The closing tag ends the item's line, and the break carries that tag's offset.
        layout.AddCell(L'\n', item.start, 0, style, -1);
      }
      continue;
    }
    if (item.kind != OVEditMarkupItem::kCharacter &&
        (IsNamedNoCase(item.name, L"font") || IsNamedNoCase(item.name, L"i") || IsNamedNoCase(item.name, L"b") ||
         IsNamedNoCase(item.name, L"u"))) {
      // The reader has already updated its open tags, so the same call serves for an opening and a
      // closing tag.
      style = StyleFromTags(layout, reader);
      continue;
    }
    if (IsNamedNoCase(item.name, L"a") && item.kind != OVEditMarkupItem::kCharacter) {
      link = item.kind == OVEditMarkupItem::kOpen ? kOVEditCellLink : 0;
      continue;
    }
    if (item.ch != 0) layout.AddCell(item.ch, item.start, link | ctrlLink, style, -1);
  }
  // The final cell stands for the place after the last character, so even an empty text has one.
  layout.AddCell(0, length, link | ctrlLink, style, -1);
}

}  // namespace

void OVEditCtrlTextToken::BuildCells(OVEditLayout& layout, int) {
  OVEditCore* core = layout.GetOwner();
  if (core != nullptr && core->designView) {
    BuildDesignCells(layout, text);
    return;
  }
  // Outside design view tags show as typed: one cell for each unit, with its index as the offset.
  for (int i = 0; i < text.GetLength(); ++i) layout.AddCell(text[i], i, 0, nullptr, -1);
}
