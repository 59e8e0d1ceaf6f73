// The XML document model: the element table, the node scanner, the element builder
// and whole-document parsing. Navigation and reading live in OVXMLNavigate.cpp.

#include "core/OVXMLDoc.h"

#include <cstring>
#include <cwchar>
#include <unordered_map>
#include <vector>

#include "core/OVFormat.h"
#include "core/OVStringManager.h"
#include "core/OVXMLScan.h"

namespace {

// The parse messages alternate a text and an offset.
OVString FormatParseMessage(const wchar_t* format, const wchar_t* text1, int number1,
                            const wchar_t* text2 = nullptr, int number2 = 0) {
  OVString message;
  if (text2 == nullptr) {
    message.Format(format, text1, number1);
  } else {
    message.Format(format, text1, number1, text2, number2);
  }
  return message;
}

// Terminators of the node scanner.
enum Terminator { kNoTerminator, kTagEnd, kPIEnd, kCommentEnd, kCDATAEnd, kTextEnd };
// The characters before the final '>' of the longer terminators.
const wchar_t* const kTerminatorPrefix[] = {L"", L"", L"?", L"--", L"]]", L""};

// Where the scanner stands while no terminator is pending.
enum Phase {
  kAtStart,
  kInWhiteSpace,
  kAfterLess,          // after '<'
  kAfterBang,          // after "<!"
  kAfterBangDash,      // after "<!-"
  kAfterBangBracket,   // after "<!["
  kInDoctype,          // inside a document type declaration, nothing nested open
  kInConstruct,        // a terminator decides the end
};

const wchar_t kIncorrect[] = L"Incorrect %s at offset %d";

// Counts, for the open elements of a parse, every end-tag name that could match one
// of them (the whole start-tag name, and each part before a '=', '[' or ']', folded
// when names ignore case). An end tag whose name is not counted is stray at once,
// without the walk over every open element: a run of stray end tags under deep
// nesting would otherwise take time proportional to depth times tags. Names are kept
// as a length and a hash that grows one character at a time, so that a name holding
// many cut characters costs time in its length, not in its length squared (a copy of
// every prefix). Two names with one hash only cost the walk that then compares them.
class OpenNameIndex {
 public:
  explicit OpenNameIndex(bool ignoreCase) : ignoreCase_(ignoreCase) {}

  void Add(const wchar_t* name) { Change(name, 1); }
  void Remove(const wchar_t* name) { Change(name, -1); }
  bool MayMatch(const wchar_t* name, int length) const {
    uint64_t hash = kHashStart;
    for (int i = 0; i < length; ++i) hash = Step(hash, name[i]);
    return counts_.find(Key{hash, length}) != counts_.end();
  }

 private:
  // FNV-1a over the UTF-16 units.
  static constexpr uint64_t kHashStart = 0xCBF29CE484222325ull;
  struct Key {
    uint64_t hash;
    int length;
    bool operator==(const Key& other) const { return hash == other.hash && length == other.length; }
  };
  struct KeyHash {
    size_t operator()(const Key& key) const {
      return static_cast<size_t>(key.hash ^ static_cast<uint64_t>(key.length));
    }
  };

  uint64_t Step(uint64_t hash, wchar_t c) const {
    if (ignoreCase_) c = OVStringManager::FoldChar(c);
    return (hash ^ static_cast<uint16_t>(c)) * 0x100000001B3ull;
  }
  void Change(const wchar_t* name, int delta) {
    uint64_t hash = kHashStart;
    for (int length = 0;; ++length) {
      const wchar_t c = name[length];
      if (c == 0 || c == L'=' || c == L'[' || c == L']' || c == L' ' || c == L'/') {
        auto found = counts_.find(Key{hash, length});
        if (found == counts_.end()) {
          if (delta > 0) counts_.emplace(Key{hash, length}, delta);
        } else if ((found->second += delta) <= 0) {
          counts_.erase(found);
        }
        if (c == 0) break;
      }
      hash = Step(hash, c);
    }
  }

  bool ignoreCase_;
  std::unordered_map<Key, int, KeyHash> counts_;
};

}  // namespace

// ---- Records ----

void OVXMLElementTable::Free() {
  if (segments != nullptr) {
    for (int i = 0; i < slotCount; ++i) delete[] segments[i];
    delete[] segments;
  }
  segments = nullptr;
  capacity = 0;
  slotCount = 0;
}

// ---- Saved positions (storage; the rules are in OVXMLNavigate.cpp) ----

int OVXmlPositionMap::BucketOf(const wchar_t* name) {
  uint32_t sum = 0;
  for (const wchar_t* p = name; *p != 0; ++p) sum += static_cast<uint16_t>(*p);
  return static_cast<int>(sum % kBucketCount);
}

int OVXmlPositionMap::EntryCount(const Entry* entries) {
  int count = 1;
  while ((entries[count - 1].flags & kLast) == 0) ++count;
  return count;
}

OVXmlPositionMap::OVXmlPositionMap(const OVXmlPositionMap& other) {
  for (int b = 0; b < kBucketCount; ++b) {
    const Entry* source = other.buckets[b];
    if (source == nullptr) continue;
    const int count = EntryCount(source);
    buckets[b] = new Entry[count];
    for (int i = 0; i < count; ++i) buckets[b][i] = source[i];
  }
}

OVXmlPositionMap::~OVXmlPositionMap() {
  for (Entry* bucket : buckets) delete[] bucket;
}

// ---- Construction ----

OVXMLDoc::OVXMLDoc() { ParseText(nullptr); }

OVXMLDoc::OVXMLDoc(const wchar_t* text) { ParseText(text); }

OVXMLDoc::OVXMLDoc(const OVXMLDoc& source) { *this = source; }

OVXMLDoc::~OVXMLDoc() { elements_.Free(); }

OVXMLDoc& OVXMLDoc::operator=(const OVXMLDoc& source) {
  if (this == &source) return *this;
  Reshaped();
  text_ = source.text_;
  errorText_ = source.errorText_;
  currentParent_ = source.currentParent_;
  currentElement_ = source.currentElement_;
  currentChild_ = source.currentChild_;
  nodeType_ = source.nodeType_;
  nodeOffset_ = source.nodeOffset_;
  nodeLength_ = source.nodeLength_;
  documentFlags_ = source.documentFlags_;

  // The copy's table holds exactly the records ever handed out.
  elements_.Free();
  nextNew_ = 0;
  const int wanted = source.nextNew_ < 8 ? 8 : source.nextNew_;
  while (elements_.capacity < wanted) ReserveElements(wanted);
  const int copied = source.nextNew_ < source.elements_.capacity ? source.nextNew_
                                                                 : source.elements_.capacity;
  for (int first = 0; first < copied; first += OVXMLElementTable::kSegmentSize) {
    int count = copied - first;
    if (count > OVXMLElementTable::kSegmentSize) count = OVXMLElementTable::kSegmentSize;
    std::memcpy(&elements_[first], &source.elements_[first], sizeof(OVXMLElement) * count);
  }
  nextNew_ = source.nextNew_;
  releasedHead_ = source.releasedHead_;

  if (source.savedPositions_) {
    savedPositions_.Assign(new OVXmlPositionMap(*source.savedPositions_), false, true);
  } else {
    savedPositions_.Reset();
  }
  return *this;
}

// ---- Parsing ----

bool OVXMLDoc::ParseText(const wchar_t* text) {
  OVString copy(text);  // text may point into the current document
  text_ = copy;
  errorText_.Empty();
  return ParseDocument();
}

bool OVXMLDoc::ParseString(const OVString& text) {
  OVString copy(text);
  text_ = copy;
  errorText_.Empty();
  return ParseDocument();
}

bool OVXMLDoc::ParseDocument() {
  // The document's text ends at its first NUL, as it does for the scanner and for every
  // reader of a NUL-terminated text: a NUL is no XML character, and text after it would
  // be in the document without being in its records.
  Reshaped();
  const int firstNul = static_cast<int>(wcsnlen(text_.GetText(), static_cast<size_t>(text_.GetLength())));
  if (firstNul < text_.GetLength()) text_ = OVString(text_.GetText(), firstNul);
  currentParent_ = 0;
  currentElement_ = 0;
  currentChild_ = 0;
  nodeType_ = 0;
  nodeOffset_ = 0;
  nodeLength_ = 0;
  savedPositions_.Reset();
  nextNew_ = 1;
  releasedHead_ = 0;
  ReserveElements(text_.GetLength() / 64 + 8);
  elements_[0] = OVXMLElement{};

  // The builder's first message stays: a document whose open elements ran to the end
  // of the text reports the innermost one, although closing them leaves the root with
  // siblings.
  if (text_.IsEmpty()) {
    errorText_ = L"Empty document";
  } else {
    TextCursor cursor(text_.GetText(), documentFlags_);
    const int first = ParseElement(0, cursor);
    elements_[0].length = text_.GetLength();
    if (first == 0) {
      SetFirstMessage(OVString(L"No root element"));
    } else {
      elements_[0].firstChild = first;
      if (elements_[first].nextSibling != 0) SetFirstMessage(OVString(L"Root element has sibling"));
    }
  }

  currentParent_ = 0;
  currentElement_ = 0;
  currentChild_ = 0;
  nodeType_ = 0;
  nodeOffset_ = 0;
  nodeLength_ = 0;
  return IsWellFormed();
}

bool OVXMLDoc::IsWellFormed() const {
  if (elements_.capacity <= 0 || nextNew_ <= 0) return false;
  const OVXMLElement& root = elements_[0];
  if (root.HasFlag(OVXMLElement::kIllFormed) || root.firstChild == 0) return false;
  return elements_[root.firstChild].nextSibling == 0;
}

void OVXMLDoc::SetFirstMessage(const OVString& message) {
  if (errorText_.IsEmpty()) errorText_ = message;
}

bool OVXMLDoc::NameMatches(const wchar_t* found, int foundLength, const wchar_t* given,
                           bool ignoreCase) {
  if (given == nullptr) given = L"";
  for (int i = 0; i < foundLength; ++i) {
    const wchar_t a = found[i];
    const wchar_t b = given[i];
    if (b == 0) return false;
    if (a != b && (!ignoreCase || OVStringManager::FoldChar(a) != OVStringManager::FoldChar(b))) {
      return false;
    }
  }
  const wchar_t after = given[foundLength < 0 ? 0 : foundLength];
  return after == 0 || after == L' ' || after == L'=' || after == L'/' || after == L'[' ||
         after == L']';
}

OVString OVXMLDoc::StartTagName(int element) const {
  TextCursor cursor(text_.GetText(), documentFlags_, elements_[element].start);
  ParseState state;
  if (ScanNode(cursor, state) != kElementNode) return OVString();
  return state.text;
}

int OVXMLDoc::ScanNode(TextCursor& cursor, ParseState& state) const {
  const wchar_t* t = cursor.text;
  const int start = cursor.next;
  state.start = start;
  state.flags = 0;
  state.text.Empty();
  if (t[start] == 0) {
    state.length = 0;
    state.type = 0;
    return kEndOfText;
  }

  int type = kBadNode;
  Terminator terminator = kNoTerminator;
  Phase phase = kAtStart;
  int nameStart = -1;
  bool inDoctype = false;
  bool inSingleQuotes = false;
  bool inDoubleQuotes = false;
  bool ended = false;
  int i = start;
  for (; t[i] != 0; ++i) {
    const wchar_t c = t[i];
    // 1. A name being collected ends before white space, '/' or '>'.
    if (nameStart >= 0 && ovcore::xml::HasClass(c, ovcore::xml::kTagNameStop)) {
      if (type == kEndTag) {
        cursor.nameStart = nameStart;
        cursor.nameEnd = i - 1;
      } else {
        state.text.FromSubstring(t + nameStart, i - nameStart);
      }
      nameStart = -1;
    }

    // 2. A terminator is pending.
    if (terminator != kNoTerminator) {
      if (c == L'>' && !inSingleQuotes && !inDoubleQuotes && terminator != kTextEnd) {
        bool met;
        if (terminator == kTagEnd) {
          met = true;
          if (type == kElementNode && i > start && t[i - 1] == L'/') {
            state.flags |= ParseState::kSelfClosed;
          }
        } else {
          const wchar_t* prefix = kTerminatorPrefix[terminator];
          const int prefixLength = static_cast<int>(std::wcslen(prefix));
          met = i >= prefixLength && std::wcsncmp(t + i - prefixLength, prefix, prefixLength) == 0;
        }
        if (met) {
          terminator = kNoTerminator;
          if (inDoctype) {
            phase = kInDoctype;  // the construct belonged to the declaration
          } else {
            ++i;
            ended = true;
            break;
          }
        }
      } else if (c == L'<' && (type == kTextNode || type == kBadNode)) {
        ended = true;
        break;
      } else if (type == kElementNode) {
        if (c == L'"' && !inSingleQuotes) inDoubleQuotes = !inDoubleQuotes;
        else if (c == L'\'' && !inDoubleQuotes) inSingleQuotes = !inSingleQuotes;
      }
      continue;
    }

    // 3. No terminator pending.
    switch (phase) {
      case kAtStart:
        if (c == L'<') {
          phase = kAfterLess;
        } else if (ovcore::xml::IsSpace(c)) {
          type = kWhiteSpaceNode;
          phase = kInWhiteSpace;
        } else {
          type = kTextNode;
          terminator = kTextEnd;
          phase = kInConstruct;
        }
        break;
      case kInWhiteSpace:
        if (c == L'<') {
          ended = true;
        } else if (!ovcore::xml::IsSpace(c)) {
          type = kTextNode;
          terminator = kTextEnd;
          phase = kInConstruct;
        }
        break;
      case kAfterLess:
        phase = kInConstruct;
        if (ovcore::xml::IsElementNameStart(c)) {
          type = kElementNode;
          terminator = kTagEnd;
          nameStart = i;
        } else if (c == L'/') {
          type = kEndTag;
          terminator = kTagEnd;
          nameStart = i + 1;
        } else if (c == L'!') {
          phase = kAfterBang;
        } else if (c == L'?') {
          type = kProcessingInstructionNode;
          terminator = kPIEnd;
          nameStart = i + 1;
        } else {
          type = kBadNode;
          terminator = kTagEnd;
          state.text = FormatParseMessage(kIncorrect, L"tag name character", start);
        }
        break;
      case kAfterBang:
        phase = kInConstruct;
        if (c == L'-') {
          phase = kAfterBangDash;
        } else if (c == L'[' && !inDoctype) {
          phase = kAfterBangBracket;
        } else if (c == L'D' && !inDoctype) {
          inDoctype = true;
          phase = kInDoctype;
        } else if (c == L'E' || c == L'A' || c == L'N') {
          // Markup declarations are passed over without a message.
          type = kBadNode;
          terminator = kTagEnd;
          state.text.Empty();
        } else {
          type = kBadNode;
          terminator = kTagEnd;
          state.text = FormatParseMessage(kIncorrect, L"! tag", start);
        }
        break;
      case kAfterBangDash:
        phase = kInConstruct;
        terminator = kTagEnd;
        if (c == L'-') {
          type = kCommentNode;
          terminator = kCommentEnd;
        } else {
          type = kBadNode;
          state.text = FormatParseMessage(kIncorrect, L"comment tag", start);
        }
        break;
      case kAfterBangBracket:
        phase = kInConstruct;
        if (c == L'C') {
          type = kCDATANode;
          terminator = kCDATAEnd;
        } else {
          type = kBadNode;
          terminator = kTagEnd;
          state.text = FormatParseMessage(kIncorrect, L"tag", start);
        }
        break;
      case kInDoctype:
        if (c == L'<') {
          phase = kAfterLess;
        } else if (c == L'>') {
          type = kDocumentTypeNode;
          ++i;
          ended = true;
        }
        break;
      case kInConstruct:
        break;
    }
    if (ended) break;
  }

  // 4. The text ended first.
  if (!ended) {
    const wchar_t* label = nullptr;
    if (inDoctype) label = L"Doctype";
    else if (type == kTextNode || type == kWhiteSpaceNode) label = nullptr;
    else if (type == kElementNode) label = L"Element tag";
    else if (type == kEndTag) label = L"Element end tag";
    else if (type == kCDATANode) label = L"CDATA Section";
    else if (type == kProcessingInstructionNode) label = L"Processing instruction";
    else if (type == kCommentNode) label = L"Comment";
    else label = L"tag";
    if (label != nullptr) {
      type = kBadNode;
      state.flags |= ParseState::kUnterminated;
      state.text = FormatParseMessage(L"%s at offset %d unterminated", label, start);
    }
  }

  // 5.
  cursor.next = i;
  state.length = i - start;

  // A tag longer than its field of the element record cannot be recorded: it would
  // spill into the neighbouring field. Such a tag is a bad node.
  if ((type == kElementNode && state.length > OVXMLElement::kMaxStartTagLength) ||
      (type == kEndTag && state.length > OVXMLElement::kMaxEndTagLength)) {
    type = kBadNode;
    state.text = FormatParseMessage(kIncorrect, L"tag", start);
  }
  state.type = type;
  return type;
}

int OVXMLDoc::ParseElement(int virtualParent, TextCursor& cursor) {
  cursor.next = 0;
  errorText_.Empty();

  // Open elements, outermost first, with their start-tag names.
  std::vector<int> open;
  std::vector<OVString> openNames;
  open.reserve(6);
  openNames.reserve(6);

  ParseState node;
  const int baseLevel = elements_[virtualParent].Level();
  const bool ignoreCase = (cursor.flags & kIgnoreCase) != 0;
  OpenNameIndex openIndex(ignoreCase);
  int current = virtualParent;
  int first = 0;
  bool childrenMoved = false;

  for (;;) {
    const int type = ScanNode(cursor, node);
    if (type == kEndOfText) break;

    if (type == kElementNode) {
      const int index = AllocateElement();
      if (first == 0) first = index;
      OVXMLElement& record = elements_[index];
      int level = baseLevel + static_cast<int>(open.size());
      // Deeper nesting than the level field holds keeps the deepest level rather
      // than spilling into the flags.
      if (level > OVXMLElement::kMaxLevel) level = OVXMLElement::kMaxLevel;
      record.start = node.start;
      record.length = node.length;
      record.SetTagLengths(node.length, 0);
      record.flagsAndLevel = static_cast<uint32_t>(level);
      record.parent = current;
      record.firstChild = 0;
      record.nextSibling = 0;

      OVXMLElement& parent = elements_[current];
      if (parent.firstChild == 0) {
        parent.firstChild = index;
        record.SetFlag(OVXMLElement::kFirstChild);
        record.prevSibling = index;
      } else {
        OVXMLElement& firstChild = elements_[parent.firstChild];
        const int last = firstChild.prevSibling;
        elements_[last].nextSibling = index;
        record.prevSibling = last;
        firstChild.prevSibling = index;
      }

      if ((node.flags & ParseState::kSelfClosed) == 0) {
        open.push_back(index);
        openNames.push_back(node.text);
        openIndex.Add(node.text.GetText());
        current = index;
      }
    } else if (type == kEndTag) {
      const wchar_t* name = cursor.text + cursor.nameStart;
      const int nameLength = cursor.NameLength();
      int match = openIndex.MayMatch(name, nameLength) ? static_cast<int>(open.size()) - 1 : -1;
      while (match >= 0 && !NameMatches(name, nameLength, openNames[match].GetText(), ignoreCase)) {
        --match;
      }
      if (match >= 0) {
        OVXMLElement& matched = elements_[open[match]];
        matched.length = node.start - matched.start + node.length;
        matched.SetEndTagLength(node.length);
        const int innermost = static_cast<int>(open.size()) - 1;
        if (match < innermost) {
          elements_[virtualParent].SetFlag(OVXMLElement::kIllFormed);
          const OVString endName(name, nameLength);
          SetFirstMessage(FormatParseMessage(
              L"End tag '%s' at offset %d does not match start tag '%s' at offset %d",
              endName.GetText(), cursor.nameStart - 1, openNames[innermost].GetText(),
              elements_[open[innermost]].start));
          if (CloseNotEnded(open[match], open.data() + match + 1, innermost - match)) {
            childrenMoved = true;
          }
        }
        current = elements_[open[match]].parent;
        for (int k = match; k <= innermost; ++k) openIndex.Remove(openNames[k].GetText());
        open.resize(match);
        openNames.resize(match);
      } else {
        elements_[virtualParent].SetFlag(OVXMLElement::kIllFormed);
        elements_[current].SetFlag(OVXMLElement::kIllData);
        const OVString endName(name, nameLength);
        SetFirstMessage(FormatParseMessage(L"No start tag for end tag '%s' at offset %d",
                                           endName.GetText(), node.start));
      }
    } else if (type == kBadNode) {
      elements_[virtualParent].SetFlag(OVXMLElement::kIllFormed);
      elements_[current].SetFlag(OVXMLElement::kIllData);
      SetFirstMessage(node.text);
    }
  }

  if (!open.empty()) {
    elements_[virtualParent].SetFlag(OVXMLElement::kIllFormed);
    const int innermost = static_cast<int>(open.size()) - 1;
    SetFirstMessage(FormatParseMessage(L"Element '%s' at offset %d not ended",
                                       openNames[innermost].GetText(),
                                       elements_[open[innermost]].start));
    if (CloseNotEnded(virtualParent, open.data(), static_cast<int>(open.size()))) {
      childrenMoved = true;
    }
  }
  // Elements moved out of a not-ended parent kept the level of their old place; one
  // pass at the end puts every level right (fixing each subtree as it moves could
  // walk the same subtree again at every enclosing element closed later).
  if (childrenMoved) RelevelElements(virtualParent);
  return first;
}

// Closing the open elements one by one, innermost first, would move the children of
// each to its parent again and again (quadratic in the depth); the outcome is the same
// as appending them all once, in document order, after the outermost one.
bool OVXMLDoc::CloseNotEnded(int keep, const int* open, int count) {
  if (count <= 0) return false;
  bool illData = false;
  bool moved = false;
  int tail = open[0];  // the last child of keep
  for (int j = 0; j < count; ++j) {
    OVXMLElement& element = elements_[open[j]];
    if (element.HasFlag(OVXMLElement::kIllData)) {
      illData = true;
      element.ClearFlag(OVXMLElement::kIllData);
    }
    element.SetFlag(OVXMLElement::kNotEnded);
    element.SetEndTagLength(0);
    element.length = element.StartTagLength();
    int child = element.firstChild;
    element.firstChild = 0;
    while (child != 0) {
      OVXMLElement& record = elements_[child];
      const int following = record.nextSibling;
      record.parent = keep;
      record.ClearFlag(OVXMLElement::kFirstChild);
      record.prevSibling = tail;
      record.nextSibling = 0;
      elements_[tail].nextSibling = child;
      tail = child;
      child = following;
      moved = true;
    }
  }
  elements_[elements_[keep].firstChild].prevSibling = tail;
  if (illData) elements_[keep].SetFlag(OVXMLElement::kIllData);
  return moved;
}

void OVXMLDoc::RelevelElements(int virtualParent) {
  const int base = elements_[virtualParent].Level();
  // Document order without recursion: nesting may be very deep.
  int current = elements_[virtualParent].firstChild;
  while (current != 0) {
    OVXMLElement& record = elements_[current];
    int level = record.parent == virtualParent ? base : elements_[record.parent].Level() + 1;
    if (level > OVXMLElement::kMaxLevel) level = OVXMLElement::kMaxLevel;
    record.SetLevel(level);
    if (record.firstChild != 0) {
      current = record.firstChild;
      continue;
    }
    while (current != virtualParent && elements_[current].nextSibling == 0) {
      current = elements_[current].parent;
    }
    if (current == virtualParent) return;
    current = elements_[current].nextSibling;
  }
}

// ---- Record allocation ----

bool OVXMLDoc::ReserveElements(int n) {
  constexpr int kSize = OVXMLElementTable::kSegmentSize;
  constexpr int kShift = OVXMLElementTable::kSegmentShift;
  if (n == 0) {
    n = nextNew_ + nextNew_ / 2;
    // A tiny table would otherwise never grow.
    if (n <= nextNew_) n = nextNew_ + 1;
  }
  if (elements_.capacity >= n) return true;

  const int oldCapacity = elements_.capacity;
  const int h = oldCapacity == 0 ? 0 : (oldCapacity - 1) >> kShift;
  int d = (n - 1) >> kShift;
  if (d > h + 1) {
    d = h + 1;
    n = (h + 2) * kSize;
  }
  if (d >= elements_.slotCount) {
    const int slots = 2 * d + 4;
    OVXMLElement** segments = new OVXMLElement*[slots]();
    for (int i = 0; i < elements_.slotCount; ++i) segments[i] = elements_.segments[i];
    delete[] elements_.segments;
    elements_.segments = segments;
    elements_.slotCount = slots;
  }
  // Segment h is filled up before segment d begins.
  if (d > h) {
    const int held = oldCapacity - h * kSize;  // 0 when the table was empty
    if (held < kSize) {
      OVXMLElement* full = new OVXMLElement[kSize]();
      if (held > 0) std::memcpy(full, elements_.segments[h], sizeof(OVXMLElement) * held);
      delete[] elements_.segments[h];
      elements_.segments[h] = full;
    }
  }
  // Segment d gets room for the rest, keeping what it held.
  const int room = n - d * kSize;
  int held = oldCapacity - d * kSize;
  if (held < 0) held = 0;
  OVXMLElement* segment = new OVXMLElement[room]();
  if (held > 0) std::memcpy(segment, elements_.segments[d], sizeof(OVXMLElement) * held);
  delete[] elements_.segments[d];
  elements_.segments[d] = segment;
  elements_.capacity = n;
  return true;
}

int OVXMLDoc::AllocateElement() {
  Reshaped();
  if (releasedHead_ != 0) {
    const int index = releasedHead_;
    releasedHead_ = elements_[index].nextSibling;
    return index;
  }
  if (nextNew_ >= elements_.capacity) ReserveElements(0);
  return nextNew_++;
}

int OVXMLDoc::ReleaseElement(int index) {
  Reshaped();
  OVXMLElement& record = elements_[index];
  const int formerNext = record.nextSibling;
  record.nextSibling = releasedHead_;
  record.flagsAndLevel = OVXMLElement::kReleased;
  releasedHead_ = index;
  return formerNext;
}

int OVXMLDoc::FreeElement(int index) {
  const int formerNext = elements_[index].nextSibling;
  // Children before parents, without recursion: nesting may be very deep.
  int current = index;
  while (elements_[current].firstChild != 0) current = elements_[current].firstChild;
  for (;;) {
    if (current == index) {
      ReleaseElement(index);
      return formerNext;
    }
    const int sibling = elements_[current].nextSibling;
    const int parent = elements_[current].parent;
    ReleaseElement(current);
    if (sibling != 0) {
      current = sibling;
      while (elements_[current].firstChild != 0) current = elements_[current].firstChild;
    } else {
      current = parent;
      elements_[current].firstChild = 0;  // all its children are released
    }
  }
}
