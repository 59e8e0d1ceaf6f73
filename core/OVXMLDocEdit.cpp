// Editing and writing of the XML document. The system builds XML by starting from an
// empty document and adding elements, attributes and text; every edit is a splice of
// the document text followed by a shift of the recorded offsets, so the text is always
// the document and no separate writer exists. The exact markup written here (CR LF
// after each added element, "/>" for empty elements, escaping, CDATA splitting) is
// what peers reading our files and XMLPH texts see.

#include "core/OVXMLDoc.h"

#include <cstring>
#include <cwchar>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/OVEncoding.h"
#include "core/OVXMLScan.h"

namespace {

const wchar_t kLineEnd[] = L"\r\n";

}  // namespace

// What scanning a piece of markup on its own tells about putting it into the text.
// Its end tags pair with its own start tags exactly as they will in the document as
// long as none of them is stray: a stray one could pair with an element around the
// place it goes. Elements it leaves open swallow what follows them until an end tag
// closes them, so a stray end tag after the place must not name one of them. A
// construct the markup leaves unfinished would swallow the text after it.
struct OVXMLDoc::MarkupFacts {
  bool unterminated = false;       // the last node runs to the end of the markup unfinished
  bool strayEndTag = false;        // an end tag that pairs with no start tag of the markup
  std::vector<OVString> openNames; // elements still open where the markup ends
};

// ---- Markup ----

OVString OVXMLDoc::EscapeText(const wchar_t* text, int flags) {
  int escapeFlags = kXMLEscapeControls | kXMLControlsAsQuestionMark;
  if (flags & kNodeEscapeQuotes) escapeFlags |= kXMLEscapeQuote | kXMLEscapeApostrophe;
  const std::wstring escaped = EncodeXMLText(text, ovcore::TextLengthOrZero(text), escapeFlags);
  return OVString(escaped.c_str(), static_cast<int>(escaped.size()));
}

OVString OVXMLDoc::FormatCDATA(const wchar_t* text) {
  OVString out(L"<![CDATA[");
  const int length = ovcore::TextLengthOrZero(text);
  int copied = 0;
  for (int i = 0; i + 2 < length; ++i) {
    if (text[i] == L']' && text[i + 1] == L']' && text[i + 2] == L'>') {
      // Close the section after the two brackets and open a new one before the '>'.
      out.AppendChars(text + copied, i + 2 - copied, L"]]><![CDATA[", 12);
      copied = i + 2;
    }
  }
  out.AppendChars(text + copied, length - copied, L"]]>", 3);
  return out;
}

bool OVXMLDoc::FormatNode(int type, const wchar_t* text, OVString& markup) {
  if (text == nullptr) text = L"";
  switch (type) {
    case kElementNode:
      markup = OVString(L"<") + text + L"/>";
      return true;
    case kTextNode:
    case kWhiteSpaceNode:
      markup = EscapeText(text, 0);
      return true;
    case kCDATANode:
      if (wcsstr(text, L"]]>") != nullptr) return false;
      markup = OVString(L"<![CDATA[") + text + L"]]>";
      return true;
    case kProcessingInstructionNode:
      markup = OVString(L"<?") + text + L"?>";
      return true;
    case kCommentNode:
      markup = OVString(L"<!--") + text + L"-->";
      return true;
    case kDocumentTypeNode:
      markup = text;
      return true;
    default:
      return false;
  }
}

// ---- Offset bookkeeping ----

void OVXMLDoc::ReplaceDocText(int offset, int removeLength, const OVString& insert,
                              bool editsNode) {
  // Spliced in place: building a document appends at the end again and again, and a
  // buffer that grows by powers of two keeps that linear.
  Reshaped();
  const OVString kept(insert);  // holds the inserted text even if it shares our buffer
  const int oldLength = text_.GetLength();
  const int insertLength = kept.GetLength();
  const int newLength = oldLength - removeLength + insertLength;
  wchar_t* buffer = text_.LockBuffer(newLength > oldLength ? newLength : oldLength, false, true);
  std::memmove(buffer + offset + insertLength, buffer + offset + removeLength,
               sizeof(wchar_t) * static_cast<size_t>(oldLength - offset - removeLength));
  std::memcpy(buffer + offset, kept.GetText(), sizeof(wchar_t) * static_cast<size_t>(insertLength));
  text_.ReleaseBuffer(newLength);
  documentFlags_ |= kChanged;

  // The current node is a range of the text: it must follow every splice.
  if (nodeLength_ != 0) {
    const int change = insertLength - removeLength;
    if (editsNode) {
      nodeLength_ += change;
    } else if (offset + removeLength <= nodeOffset_) {
      nodeOffset_ += change;
    } else if (offset < nodeOffset_ + nodeLength_) {
      ClearNode();  // its text changed under it
    }
  }
}

void OVXMLDoc::ShiftSubtree(int element, int shift) {
  Reshaped();
  int current = element;
  for (;;) {
    elements_[current].start += shift;
    if (elements_[current].firstChild != 0) {
      current = elements_[current].firstChild;
      continue;
    }
    while (current != element && elements_[current].nextSibling == 0) {
      current = elements_[current].parent;
    }
    if (current == element) return;
    current = elements_[current].nextSibling;
  }
}

void OVXMLDoc::AdjustOffsets(int element, int shift, bool skipChildren) {
  Reshaped();
  if (shift == 0) return;
  // Record 0 and a temporary parent carry no tags: their length is the caller's.
  if (elements_[element].StartTagLength() == 0) return;
  if (!skipChildren) {
    for (int child = elements_[element].firstChild; child != 0;
         child = elements_[child].nextSibling) {
      ShiftSubtree(child, shift);
    }
  }
  int current = element;
  for (;;) {
    for (int sibling = elements_[current].nextSibling; sibling != 0;
         sibling = elements_[sibling].nextSibling) {
      ShiftSubtree(sibling, shift);
    }
    const int parent = elements_[current].parent;
    elements_[parent].length += shift;
    if (elements_[parent].StartTagLength() == 0) return;
    current = parent;
  }
}

void OVXMLDoc::AdjustElementLength(int parent, int element, int shift) {
  Reshaped();
  if (element != 0) {
    AdjustOffsets(element, shift, true);
    return;
  }
  const int first = elements_[parent].firstChild;
  if (first != 0) {
    elements_[first].start += shift;
    AdjustOffsets(first, shift, false);
  } else {
    elements_[parent].length += shift;
    AdjustOffsets(parent, shift, true);
  }
}

void OVXMLDoc::LinkElement(int parent, int after, int element) {
  Reshaped();
  OVXMLElement& record = elements_[element];
  OVXMLElement& parentRecord = elements_[parent];
  record.parent = parent;
  record.ClearFlag(OVXMLElement::kFirstChild);
  if (after == 0) {
    const int first = parentRecord.firstChild;
    if (first == 0) {
      record.prevSibling = element;
      record.nextSibling = 0;
    } else {
      OVXMLElement& firstRecord = elements_[first];
      record.prevSibling = firstRecord.prevSibling;  // the last child
      record.nextSibling = first;
      firstRecord.prevSibling = element;
      firstRecord.ClearFlag(OVXMLElement::kFirstChild);
    }
    record.SetFlag(OVXMLElement::kFirstChild);
    parentRecord.firstChild = element;
    return;
  }
  OVXMLElement& afterRecord = elements_[after];
  record.prevSibling = after;
  record.nextSibling = afterRecord.nextSibling;
  afterRecord.nextSibling = element;
  if (record.nextSibling != 0) {
    elements_[record.nextSibling].prevSibling = element;
  } else {
    elements_[parentRecord.firstChild].prevSibling = element;
  }
}

void OVXMLDoc::FreeChildren(int parent) {
  Reshaped();
  int child = elements_[parent].firstChild;
  if (child == 0) return;
  while (child != 0) child = FreeElement(child);
  elements_[parent].firstChild = 0;
  // A cursor that stood on a freed record moves out to what is left.
  auto released = [this](int index) {
    return index != 0 && elements_[index].HasFlag(OVXMLElement::kReleased);
  };
  if (released(currentParent_)) {
    currentParent_ = parent;
    currentElement_ = 0;
    currentChild_ = 0;
  }
  if (released(currentElement_)) {
    currentElement_ = 0;
    currentChild_ = 0;
  }
  if (released(currentChild_)) currentChild_ = 0;
  nodeType_ = currentElement_ != 0 ? kElementNode : 0;
  nodeOffset_ = 0;
  nodeLength_ = 0;
  PurgeSavedPositions();
}

void OVXMLDoc::PurgeSavedPositions() {
  if (!savedPositions_) return;
  for (OVXmlPositionMap::Entry*& bucket : savedPositions_->buckets) {
    if (bucket == nullptr) continue;
    const int count = OVXmlPositionMap::EntryCount(bucket);
    int kept = 0;
    for (int i = 0; i < count; ++i) {
      OVXmlPositionMap::Entry& entry = bucket[i];
      if ((entry.flags & OVXmlPositionMap::kInUse) == 0) continue;
      if (entry.element != 0 && elements_[entry.element].HasFlag(OVXMLElement::kReleased)) continue;
      if (kept != i) {
        bucket[kept].name = entry.name;
        bucket[kept].element = entry.element;
        bucket[kept].flags = entry.flags & ~OVXmlPositionMap::kLast;
      } else {
        bucket[kept].flags &= ~OVXmlPositionMap::kLast;
      }
      ++kept;
    }
    for (int i = kept; i < count; ++i) {
      bucket[i].name.Empty();
      bucket[i].element = 0;
      bucket[i].flags = 0;
    }
    bucket[count - 1].flags |= OVXmlPositionMap::kLast;
  }
}

// ---- Placing new markup ----

bool OVXMLDoc::CanTakeContent(int parent) const {
  // Content put into an empty element gives it an end tag, "</" + name + ">", whose
  // length the record keeps in a 10-bit field; a name too long for that would be cut
  // short there and leave the record wrong, so such an edit is refused before anything
  // is touched. The document level and elements that already have an end tag (or
  // content) take any content.
  if (parent == 0 || !elements_[parent].IsEmpty()) return true;
  return StartTagName(parent).GetLength() + 3 <= OVXMLElement::kMaxEndTagLength;
}

OVXMLDoc::InsertionPoint OVXMLDoc::LocateInsertion(int flags, int parent, int reference,
                                                   bool useNode) const {
  const bool before = (flags & kNodeBefore) != 0;
  const bool replaceAll = (flags & kNodeReplaceContent) != 0;
  const bool atDocument = parent == 0;
  const int contentStart = atDocument ? 0 : elements_[parent].ContentStart();
  const int contentEnd = atDocument ? text_.GetLength()
                                    : contentStart + elements_[parent].ContentLength();
  InsertionPoint point;
  if (replaceAll) {
    // The content goes, and the elements in it: nothing stays to follow.
    point.offset = point.scanFrom = contentStart;
    return point;
  }
  if (useNode && nodeLength_ != 0 && nodeType_ != kElementNode) {
    // The current element is the last element before the node, so the new one
    // follows it whichever side of the node the markup goes.
    point.offset = before ? nodeOffset_ : nodeOffset_ + nodeLength_;
    point.scanFrom = nodeOffset_;
    point.linkAfter = reference;
  } else if (reference != 0) {
    const OVXMLElement& ref = elements_[reference];
    point.offset = point.scanFrom = before ? ref.start : ref.End();
    point.linkAfter = before ? (ref.HasFlag(OVXMLElement::kFirstChild) ? 0 : ref.prevSibling)
                             : reference;
  } else {
    point.offset = before ? contentStart : contentEnd;
    const int first = elements_[parent].firstChild;
    point.linkAfter = (before || first == 0) ? 0 : elements_[first].prevSibling;
    point.scanFrom = point.linkAfter != 0 ? elements_[point.linkAfter].End() : contentStart;
  }
  return point;
}

void OVXMLDoc::InspectMarkup(const OVString& markup, MarkupFacts& facts) const {
  // The parse's pairing rule without building records: an end tag closes the innermost
  // open element whose name it matches, and every element opened after that one.
  const bool ignoreCase = IgnoresCase();
  TextCursor cursor(markup.GetText(), documentFlags_);
  ParseState node;
  std::vector<OVString>& open = facts.openNames;
  for (;;) {
    const int type = ScanNode(cursor, node);
    if (type == kEndOfText) break;
    if ((node.flags & ParseState::kUnterminated) != 0) facts.unterminated = true;
    if (type == kElementNode) {
      if ((node.flags & ParseState::kSelfClosed) == 0) open.push_back(node.text);
    } else if (type == kEndTag) {
      const wchar_t* name = cursor.text + cursor.nameStart;
      const int nameLength = cursor.NameLength();
      int match = static_cast<int>(open.size()) - 1;
      while (match >= 0 &&
             !NameMatches(name, nameLength, open[static_cast<size_t>(match)].GetText(), ignoreCase)) {
        --match;
      }
      if (match < 0) {
        facts.strayEndTag = true;
      } else {
        open.resize(static_cast<size_t>(match));
      }
    }
  }
}

bool OVXMLDoc::InsertionIsSafe(int flags, int parent, int reference, bool useNode,
                               const MarkupFacts* facts) const {
  // Replaced content, an empty parent (opened around the markup) and a bare one (whose
  // content is empty) take the markup between the parent's own tags: the scanner
  // meets its first character at a node boundary and the parent's end tag after it.
  const bool wholeContent =
      (flags & kNodeReplaceContent) != 0 ||
      (parent != 0 && (elements_[parent].IsEmpty() || elements_[parent].ContentLength() == 0));
  const InsertionPoint point = LocateInsertion(flags, parent, reference, useNode);
  TextCursor cursor(text_.GetText(), documentFlags_, point.scanFrom);
  ParseState node;

  // 1. The scanner must not be inside an unfinished construct at the offset (an
  // unterminated comment or tag at the end of an ill-formed text, a tag begun by a bad
  // character): markup put there would be read as part of it. Inside a text or white-
  // space node is fine: the markup's '<' ends it, and text merely joins it.
  while (!wholeContent && cursor.next < point.offset) {
    const int type = ScanNode(cursor, node);
    if (type == kEndOfText) break;
    const int end = node.start + node.length;
    if (end < point.offset) continue;
    if (end == point.offset) {
      if ((node.flags & ParseState::kUnterminated) != 0) return false;
      break;
    }
    if (type != kTextNode && type != kWhiteSpaceNode) return false;
    break;
  }

  // 2. An element the markup leaves open takes the first end tag after it that names
  // it: the parent's own end tag (which would close it otherwise), or a stray one
  // anywhere up to there, within the parent's later children too.
  if (facts == nullptr || facts->openNames.empty()) return true;
  auto namesOpen = [&](const wchar_t* name, int length) {
    for (const OVString& open : facts->openNames) {
      if (NameMatches(name, length, open.GetText(), IgnoresCase())) return true;
    }
    return false;
  };
  if (parent != 0) {
    const OVXMLElement& record = elements_[parent];
    if (record.EndTagLength() == 0) {
      const OVString name = StartTagName(parent);  // the end tag opening gives it
      if (namesOpen(name.GetText(), name.GetLength())) return false;
    } else {
      TextCursor endTag(text_.GetText(), documentFlags_, record.End() - record.EndTagLength());
      if (ScanNode(endTag, node) == kEndTag && namesOpen(endTag.text + endTag.nameStart, endTag.NameLength())) {
        return false;
      }
    }
  }
  if (wholeContent) return true;
  const int contentEnd = parent == 0 ? text_.GetLength()
                                     : elements_[parent].ContentStart() + elements_[parent].ContentLength();
  // The end tags that belong to elements after the place pair with those.
  std::unordered_set<int> pairedEndTags;
  for (int e = elements_[parent].firstChild; e != 0;) {
    const OVXMLElement& record = elements_[e];
    if (record.start >= point.offset && record.EndTagLength() > 0) {
      pairedEndTags.insert(record.End() - record.EndTagLength());
    }
    if (record.firstChild != 0 && record.End() > point.offset) {
      e = record.firstChild;
      continue;
    }
    while (e != parent && elements_[e].nextSibling == 0) e = elements_[e].parent;
    if (e == parent) break;
    e = elements_[e].nextSibling;
  }
  TextCursor scan(text_.GetText(), documentFlags_, point.offset);
  while (scan.next < contentEnd) {
    if (ScanNode(scan, node) != kEndTag) continue;
    if (node.start >= contentEnd) break;
    if (pairedEndTags.count(node.start) == 0 && namesOpen(scan.text + scan.nameStart, scan.NameLength())) {
      return false;
    }
  }
  return true;
}

int OVXMLDoc::InsertElement(const OVString& markupIn, int flags, int parent, int reference,
                            bool useNode, InsertPlace& place) {
  const bool replaceAll = (flags & kNodeReplaceContent) != 0;
  const bool noLineEnd = (flags & kNodeNoLineEnd) != 0;
  // The document level has no tags of its own: it is never empty or bare.
  const bool atDocument = parent == 0;
  const bool empty = !atDocument && elements_[parent].IsEmpty();
  const bool bare = !atDocument && !empty && elements_[parent].ContentLength() == 0;

  const InsertionPoint point = LocateInsertion(flags, parent, reference, useNode);
  int offset = point.offset;
  if (replaceAll) {
    // The content and the elements in it go; records must not outlive their markup.
    FreeChildren(parent);
  }
  const int contentStart = atDocument ? 0 : elements_[parent].ContentStart();
  const int contentEnd = atDocument ? text_.GetLength()
                                    : contentStart + elements_[parent].ContentLength();

  // A new element lands at the beginning of the next line rather than inside the
  // line break that ends the previous one.
  if (!replaceAll && !noLineEnd && !empty) {
    const wchar_t* chars = text_.GetText();
    const int length = text_.GetLength();
    int skip = offset;
    while (skip < length && ovcore::xml::IsSpace(chars[skip])) ++skip;
    if (skip >= length || chars[skip] == L'<') offset = skip;
  }

  OVString markup(markupIn);
  if (!noLineEnd) markup.AppendText(kLineEnd);

  OVString inserted;
  int removed = 0;
  if (empty) {
    // "<x/>" or "<x>" without end tag is opened: '>', the markup, then "</x" in front
    // of the tag's own closing '>'. The end tag repeats the name the scanner read, so
    // that it pairs with the start tag.
    const OVString name = StartTagName(parent);
    OVXMLElement& record = elements_[parent];
    const int startTag = record.StartTagLength();
    const int closing = record.start + startTag - 1;  // the final '>'
    // The tag ends with ">" after the markup is in: a "/" just before it would close it
    // again, so one that stays there gets a space after it.
    const wchar_t* close = L">";
    if (!record.HasFlag(OVXMLElement::kNotEnded) && startTag >= 2 &&
        text_.GetAt(closing - 1) == L'/') {
      offset = closing - 1;
      removed = 1;
      if (text_.GetAt(closing - 2) == L'/') close = L" >";
      record.SetStartTagLength(startTag - 2 + ovcore::TextLengthOrZero(close));
    } else {
      offset = closing;
      record.ClearFlag(OVXMLElement::kNotEnded);
    }
    record.SetEndTagLength(name.GetLength() + 3);
    inserted = close;
    if (!noLineEnd) inserted.AppendText(kLineEnd);
    place.markupOffset = offset + inserted.GetLength();
    inserted.Append(markup);
    inserted.AppendText(L"</");
    inserted.Append(name);
  } else if (replaceAll) {
    offset = contentStart;
    removed = contentEnd - contentStart;
    inserted = markup;
    place.markupOffset = offset;
  } else if (bare) {
    offset = contentStart;
    if (!noLineEnd) inserted = kLineEnd;
    place.markupOffset = offset + inserted.GetLength();
    inserted.Append(markup);
  } else {
    inserted = markup;
    place.markupOffset = offset;
  }

  ReplaceDocText(offset, removed, inserted);
  place.insertedLength = inserted.GetLength();
  place.replaced = removed;
  place.linkAfter = replaceAll ? 0 : point.linkAfter;
  return removed;
}

// ---- Adding ----

bool OVXMLDoc::AddElement(const wchar_t* name, const wchar_t* value, int flags) {
  const int nameLength = ovcore::TextLengthOrZero(name);
  // A name the scanner would read otherwise (white space, '>', a quote, a control
  // character) would leave the record describing markup nobody reads back.
  if (!ovcore::xml::IsWritableName(name, nameLength, true)) return false;
  const bool hasValue = value != nullptr && value[0] != 0;
  if (hasValue && (flags & kNodeNoEndTag)) return false;
  const bool asChild = (flags & kNodeAsChild) != 0;
  if (asChild && !IsValidElement(currentElement_)) return false;
  const int parent = asChild ? currentElement_ : currentParent_;
  const int reference = asChild ? currentChild_ : currentElement_;

  OVString markup(L"<");
  markup.AppendText(name);
  int startTag;
  int endTag = 0;
  bool notEnded = false;
  if (hasValue) {
    markup.AppendChar(L'>');
    markup.Append((flags & kNodeCDATA) ? FormatCDATA(value) : EscapeText(value, flags));
    markup.AppendText(L"</");
    markup.AppendText(name);
    markup.AppendChar(L'>');
    startTag = nameLength + 2;
    endTag = nameLength + 3;
  } else if (flags & kNodeNoEndTag) {
    markup.AppendChar(L'>');
    startTag = nameLength + 2;
    notEnded = true;
  } else if (flags & kNodeSpacedEmpty) {
    markup.AppendText(L" />");
    startTag = nameLength + 4;
  } else {
    markup.AppendText(L"/>");
    startTag = nameLength + 3;
  }
  if (startTag > OVXMLElement::kMaxStartTagLength || endTag > OVXMLElement::kMaxEndTagLength) {
    return false;
  }
  if (!CanTakeContent(parent)) return false;
  MarkupFacts facts;
  if (notEnded) facts.openNames.push_back(OVString(name));
  if (!InsertionIsSafe(flags, parent, reference, !asChild, &facts)) return false;

  const int index = AllocateElement();
  InsertPlace place;
  InsertElement(markup, flags, parent, reference, !asChild, place);

  OVXMLElement& record = elements_[index];
  int level = parent == 0 ? 0 : elements_[parent].Level() + 1;
  if (level > OVXMLElement::kMaxLevel) level = OVXMLElement::kMaxLevel;
  record.start = place.markupOffset;
  record.length = markup.GetLength();
  record.SetTagLengths(startTag, endTag);
  record.flagsAndLevel = static_cast<uint32_t>(level) | (notEnded ? OVXMLElement::kNotEnded : 0);
  record.firstChild = 0;
  LinkElement(parent, place.linkAfter, index);
  AdjustOffsets(index, place.insertedLength - place.replaced, false);

  if (asChild) {
    currentChild_ = index;
  } else {
    currentElement_ = index;
    currentChild_ = 0;
  }
  nodeType_ = kElementNode;
  nodeOffset_ = 0;
  nodeLength_ = 0;
  return true;
}

bool OVXMLDoc::AddElementInt(const wchar_t* name, int value, int flags) {
  const OVString text(value);
  return AddElement(name, text.GetText(), flags);
}

bool OVXMLDoc::AddNode(int type, const wchar_t* text, int flags) {
  OVString markup;
  if (!FormatNode(type, text, markup)) return false;
  // The markup must read back as the one node it is meant to be, whatever the caller's
  // text holds: a comment holding "-->", an element text holding '>' or a declaration
  // with more markup behind it would otherwise put nodes into the text that no record
  // or cursor knows. An empty text is no node at all.
  TextCursor cursor(markup.GetText(), documentFlags_);
  ParseState node;
  const int scanned = ScanNode(cursor, node);
  const bool textKind = type == kTextNode || type == kWhiteSpaceNode;
  if (node.length != markup.GetLength() || node.length == 0 ||
      (scanned != type && !(textKind && (scanned == kTextNode || scanned == kWhiteSpaceNode)))) {
    return false;
  }
  if (type == kElementNode) {
    if ((node.flags & ParseState::kSelfClosed) == 0 ||
        !ovcore::xml::IsWritableName(node.text.GetText(), node.text.GetLength(), true) ||
        markup.GetLength() > OVXMLElement::kMaxStartTagLength) {
      return false;
    }
  }
  flags &= ~kNodeAsChild;
  if (type != kProcessingInstructionNode && type != kCommentNode && type != kDocumentTypeNode) {
    flags |= kNodeNoLineEnd;
  }
  const int parent = currentParent_;
  if (!CanTakeContent(parent)) return false;
  if (!InsertionIsSafe(flags, parent, currentElement_, true, nullptr)) return false;
  const int index = type == kElementNode ? AllocateElement() : 0;
  InsertPlace place;
  InsertElement(markup, flags, parent, currentElement_, true, place);
  const int shift = place.insertedLength - place.replaced;

  currentChild_ = 0;
  if (index != 0) {
    OVXMLElement& record = elements_[index];
    int level = parent == 0 ? 0 : elements_[parent].Level() + 1;
    if (level > OVXMLElement::kMaxLevel) level = OVXMLElement::kMaxLevel;
    record.start = place.markupOffset;
    record.length = markup.GetLength();
    record.SetTagLengths(markup.GetLength(), 0);
    record.flagsAndLevel = static_cast<uint32_t>(level);
    record.firstChild = 0;
    LinkElement(parent, place.linkAfter, index);
    AdjustElementLength(parent, index, shift);
    // The new element is current as an element, like one found by FindElement: its
    // text and attributes are read from its record, not from a node range.
    currentElement_ = index;
    ClearNode();
    return true;
  }
  AdjustElementLength(parent, place.linkAfter, shift);
  currentElement_ = place.linkAfter;
  nodeType_ = static_cast<uint32_t>(scanned);
  nodeOffset_ = place.markupOffset;
  nodeLength_ = markup.GetLength();
  return true;
}

int OVXMLDoc::ParseIntoTemporary(int parent, const OVString& markup) {
  const int temporary = AllocateElement();
  OVXMLElement& record = elements_[temporary];
  int level = parent == 0 ? 0 : elements_[parent].Level() + 1;
  if (level > OVXMLElement::kMaxLevel) level = OVXMLElement::kMaxLevel;
  record = OVXMLElement{};
  record.length = markup.GetLength();
  record.flagsAndLevel = static_cast<uint32_t>(level);
  record.parent = parent;
  TextCursor cursor(markup.GetText(), documentFlags_);
  ParseElement(temporary, cursor);
  return temporary;
}

int OVXMLDoc::AdoptParsedElements(int temporary, int parent, int after, int shift) {
  Reshaped();
  int child = elements_[temporary].firstChild;
  int last = 0;
  while (child != 0) {
    const int following = elements_[child].nextSibling;
    ShiftSubtree(child, shift);
    LinkElement(parent, after, child);
    after = child;
    last = child;
    child = following;
  }
  elements_[temporary].firstChild = 0;
  ReleaseElement(temporary);
  return last;
}

bool OVXMLDoc::AddSubDocument(const wchar_t* markupText, int flags) {
  const bool asChild = (flags & kNodeAsChild) != 0;
  if (asChild && !IsValidElement(currentElement_)) return false;
  const int parent = asChild ? currentElement_ : currentParent_;
  const int reference = asChild ? currentChild_ : currentElement_;
  if (!CanTakeContent(parent)) return false;
  const OVString markup(markupText);

  // Markup the document could not read as it was parsed on its own is refused before
  // anything changes: an unfinished construct at its end, or an end tag without its
  // start tag, which could pair with an element around the place.
  MarkupFacts facts;
  InspectMarkup(markup, facts);
  if (facts.unterminated || facts.strayEndTag) return false;
  if (!InsertionIsSafe(flags, parent, reference, !asChild, &facts)) return false;

  const int temporary = ParseIntoTemporary(parent, markup);
  const OVXMLElement& parsed = elements_[temporary];
  const bool illFormed = parsed.HasFlag(OVXMLElement::kIllFormed);
  const bool illData = parsed.HasFlag(OVXMLElement::kIllData);
  const int first = parsed.firstChild;

  // Markup without any element is inserted whole and reported as not well-formed,
  // like a document without root. Several top-level elements go in from the first
  // to the end of the last, so that every record keeps pointing at its own markup.
  bool wellFormed = !illFormed && first != 0;
  int from = 0;
  OVString inserted = markup;
  if (wellFormed) {
    from = elements_[first].start;
    const int to = elements_[elements_[first].prevSibling].End();
    inserted = OVString(markup.GetText() + from, to - from);
  } else {
    flags |= kNodeNoLineEnd;
    if (first == 0 && !illFormed && errorText_.IsEmpty()) errorText_ = L"No root element";
  }

  InsertPlace place;
  InsertElement(inserted, flags, parent, reference, !asChild, place);
  if (illData) elements_[parent].SetFlag(OVXMLElement::kIllData);
  const int last = AdoptParsedElements(temporary, parent, place.linkAfter,
                                       place.markupOffset - from);
  const int shift = place.insertedLength - place.replaced;
  if (last != 0) {
    AdjustOffsets(last, shift, true);
  } else {
    AdjustElementLength(parent, place.linkAfter, shift);
  }

  if (first != 0) {
    if (asChild) {
      currentChild_ = first;
    } else {
      currentElement_ = first;
      currentChild_ = 0;
    }
    nodeType_ = kElementNode;
    nodeOffset_ = 0;
    nodeLength_ = 0;
  }
  return wellFormed;
}

// ---- Setting ----

bool OVXMLDoc::SetElementContent(const wchar_t* markupText) {
  const int element = currentElement_;
  if (!IsValidElement(element)) return false;
  if (nodeLength_ != 0 && nodeType_ != kElementNode) return false;
  if (!CanTakeContent(element)) return false;
  const OVString markup(markupText);
  // The element's own end tag follows the markup: an unfinished construct would
  // swallow it, and a stray end tag could pair with the element or one around it.
  MarkupFacts facts;
  InspectMarkup(markup, facts);
  if (facts.unterminated || facts.strayEndTag) return false;
  if (!InsertionIsSafe(kNodeReplaceContent | kNodeNoLineEnd, element, 0, false, &facts)) return false;

  FreeChildren(element);
  const int temporary = ParseIntoTemporary(element, markup);
  const bool wellFormed = !elements_[temporary].HasFlag(OVXMLElement::kIllFormed);
  if (elements_[temporary].HasFlag(OVXMLElement::kIllData)) {
    elements_[element].SetFlag(OVXMLElement::kIllData);
  } else {
    elements_[element].ClearFlag(OVXMLElement::kIllData);
  }

  // The whole markup is the new content: text around its elements belongs to it.
  InsertPlace place;
  InsertElement(markup, kNodeReplaceContent | kNodeNoLineEnd, element, 0, false, place);
  AdoptParsedElements(temporary, element, 0, place.markupOffset);
  const int shift = place.insertedLength - place.replaced;
  elements_[element].length += shift;
  AdjustOffsets(element, shift, true);

  currentElement_ = element;
  currentChild_ = 0;
  nodeType_ = kElementNode;
  nodeOffset_ = 0;
  nodeLength_ = 0;
  return wellFormed;
}

bool OVXMLDoc::SetElementText(int element, const wchar_t* text, int flags) {
  if (element == currentElement_ && nodeLength_ != 0 && nodeType_ != kElementNode) {
    OVString markup;
    if (!FormatNode(static_cast<int>(nodeType_), text, markup)) return false;
    // As for AddNode: the new markup must be one node of the same kind.
    TextCursor cursor(markup.GetText(), documentFlags_);
    ParseState node;
    const int scanned = ScanNode(cursor, node);
    const bool textKind = nodeType_ == kTextNode || nodeType_ == kWhiteSpaceNode;
    if (node.length != markup.GetLength() || node.length == 0 ||
        (scanned != static_cast<int>(nodeType_) &&
         !(textKind && (scanned == kTextNode || scanned == kWhiteSpaceNode)))) {
      return false;
    }
    const int change = markup.GetLength() - nodeLength_;
    ReplaceDocText(nodeOffset_, nodeLength_, markup, true);
    AdjustElementLength(currentParent_, currentElement_, change);
    nodeType_ = static_cast<uint32_t>(scanned);
    return true;
  }
  if (!IsValidElement(element) || elements_[element].firstChild != 0) return false;
  if (!CanTakeContent(element)) return false;

  const OVString value = (flags & kNodeCDATA) ? FormatCDATA(text) : EscapeText(text, flags);
  InsertPlace place;
  InsertElement(value, kNodeReplaceContent | kNodeNoLineEnd, element, 0, false, place);
  const int change = place.insertedLength - place.replaced;
  AdjustOffsets(element, change, false);
  elements_[element].length += change;
  elements_[element].ClearFlag(OVXMLElement::kIllData);
  return true;
}

bool OVXMLDoc::SetElementInt(int element, int value) {
  const OVString text(value);
  return SetElementText(element, text.GetText(), 0);
}

bool OVXMLDoc::SetElementTextByName(const wchar_t* path, const wchar_t* text, int flags) {
  if (!FindElement(path)) return false;
  return SetElementText(currentElement_, text, flags);
}

bool OVXMLDoc::SetAttribute(int element, const wchar_t* name, const wchar_t* value) {
  const int nameLength = ovcore::TextLengthOrZero(name);
  if (!ovcore::xml::IsWritableName(name, nameLength, false)) return false;
  bool inInstruction = false;
  int scanFrom;
  int listEnd;
  if (element != 0 && nodeType_ == kElementNode) {
    if (!IsValidElement(element)) return false;
    scanFrom = elements_[element].start + 1;
    listEnd = AttributeListEnd(element);
  } else if (element == currentElement_ && nodeType_ == kProcessingInstructionNode &&
             nodeLength_ != 0) {
    scanFrom = nodeOffset_ + 2;
    listEnd = nodeOffset_ + nodeLength_ - 2;  // before "?>"
    inInstruction = true;
  } else {
    return false;
  }

  // "<?>" is an instruction without room for anything between its "<?" and "?>".
  if (listEnd < scanFrom) return false;

  OVString valueText(L"\"");
  valueText.Append(EscapeText(value, kNodeEscapeQuotes));
  valueText.AppendChar(L'"');

  // The list is scanned up to the tag's closing characters, with quotes paired as the
  // node scanner pairs them, so the splice stays inside the tag and keeps its end.
  const ovcore::xml::AttributeListScan span =
      ovcore::xml::ScanAttributeList(text_.GetText(), scanFrom, listEnd, name, 0, IgnoresCase());
  int spliceAt;
  int removed = 0;
  OVString inserted;
  if (span.found && span.hasValue) {
    spliceAt = span.valueStart;
    removed = span.valueEnd - span.valueStart;
    inserted = valueText;
  } else if (span.found) {
    // Written without a value (its name stands for it): the value goes after the name.
    spliceAt = span.nameEnd;
    inserted = L"=";
    inserted.Append(valueText);
  } else {
    spliceAt = span.listEnd;
    // The attribute reader ends a tag's own name at '=' or '?', the node scanner only at
    // white space, '/' or '>': an attribute put inside the scanner's name would rename
    // the element.
    if (!inInstruction) {
      const int tagStart = elements_[element].start;
      int scannerNameEnd = tagStart + 1;
      while (scannerNameEnd < listEnd && !ovcore::xml::HasClass(text_[scannerNameEnd], ovcore::xml::kTagNameStop)) {
        ++scannerNameEnd;
      }
      if (spliceAt < scannerNameEnd) return false;
    }
    inserted = L" ";
    inserted.AppendText(name);
    inserted.AppendChar(L'=');
    inserted.Append(valueText);
  }
  const int change = inserted.GetLength() - removed;
  // A start tag longer than its record field can hold would be cut short silently:
  // refuse before the text changes.
  if (!inInstruction && static_cast<int64_t>(elements_[element].StartTagLength()) + change >
                            OVXMLElement::kMaxStartTagLength) {
    return false;
  }
  ReplaceDocText(spliceAt, removed, inserted, inInstruction);

  if (inInstruction) {
    AdjustElementLength(currentParent_, currentElement_, change);
  } else {
    OVXMLElement& record = elements_[element];
    record.SetStartTagLength(record.StartTagLength() + change);
    record.length += change;
    AdjustOffsets(element, change, false);
  }
  return true;
}

bool OVXMLDoc::SetAttributeInt(int element, const wchar_t* name, int value) {
  const OVString text(value);
  return SetAttribute(element, name, text.GetText());
}

bool OVXMLDoc::RemoveAttribute(int element, const wchar_t* name) {
  if (ovcore::TextLengthOrZero(name) == 0) return false;
  bool inInstruction = false;
  int scanFrom;
  int listEnd;
  if (element != 0 && nodeType_ == kElementNode) {
    if (!IsValidElement(element)) return false;
    scanFrom = elements_[element].start + 1;
    listEnd = AttributeListEnd(element);
  } else if (element == currentElement_ && nodeType_ == kProcessingInstructionNode &&
             nodeLength_ != 0) {
    scanFrom = nodeOffset_ + 2;
    listEnd = nodeOffset_ + nodeLength_ - 2;
    inInstruction = true;
  } else {
    return false;
  }
  const ovcore::xml::AttributeListScan span =
      ovcore::xml::ScanAttributeList(text_.GetText(), scanFrom, listEnd, name, 0, IgnoresCase());
  if (!span.found) return false;
  const int end = span.hasValue ? span.valueEnd : span.nameEnd;
  int from = span.spaceStart;
  // The white space before the name goes too only where nothing is joined by it: white
  // space follows, or the tag's end follows something that does not make a terminator
  // with it ("x/" + ">" would close the element, "x?" + ">" the instruction). Otherwise
  // (a name after the tag's own, "?b" after the attribute) it stays, so that no name
  // grows into what followed the attribute.
  const wchar_t before = from > scanFrom ? text_[from - 1] : 0;
  const wchar_t after = text_[end];
  const bool keepSpace = ovcore::xml::IsSpace(after)
                             ? false
                             : end < listEnd || before == L'/' || before == L'?';
  if (keepSpace) from = span.nameStart;
  const int removed = end - from;
  ReplaceDocText(from, removed, OVString(), inInstruction);
  if (inInstruction) {
    AdjustElementLength(currentParent_, currentElement_, -removed);
  } else {
    OVXMLElement& record = elements_[element];
    record.SetStartTagLength(record.StartTagLength() - removed);
    record.length -= removed;
    AdjustOffsets(element, -removed, false);
  }
  return true;
}

// ---- Removing ----

int OVXMLDoc::RemoveElement(int element) {
  Reshaped();
  OVXMLElement& record = elements_[element];
  OVXMLElement& parentRecord = elements_[record.parent];
  const bool isFirst = record.HasFlag(OVXMLElement::kFirstChild);
  const int previous = isFirst ? 0 : record.prevSibling;
  const int next = record.nextSibling;
  if (isFirst) {
    parentRecord.firstChild = next;
    if (next != 0) {
      elements_[next].prevSibling = record.prevSibling;  // the last child
      elements_[next].SetFlag(OVXMLElement::kFirstChild);
    }
  } else {
    elements_[previous].nextSibling = next;
    if (next != 0) {
      elements_[next].prevSibling = previous;
    } else {
      elements_[parentRecord.firstChild].prevSibling = previous;
    }
  }
  FreeElement(element);
  return previous;
}

int OVXMLDoc::DeleteElement(int element) {
  const OVXMLElement& record = elements_[element];
  const int from = record.start;
  int to = record.End();
  const wchar_t* chars = text_.GetText();
  const int length = text_.GetLength();
  int skip = to;
  while (skip < length && ovcore::xml::IsSpace(chars[skip])) ++skip;
  if (skip >= length || chars[skip] == L'<') to = skip;
  const int removed = to - from;
  ReplaceDocText(from, removed, OVString());
  AdjustOffsets(element, -removed, true);
  const int previous = RemoveElement(element);
  PurgeSavedPositions();
  return previous;
}

bool OVXMLDoc::RemoveCurrentElement() {
  if (!IsValidElement(currentElement_) || nodeType_ != kElementNode) return false;
  currentElement_ = DeleteElement(currentElement_);
  currentChild_ = 0;
  nodeType_ = currentElement_ != 0 ? kElementNode : 0;
  nodeOffset_ = 0;
  nodeLength_ = 0;
  return true;
}

bool OVXMLDoc::RemoveCurrentChild() {
  if (!IsValidElement(currentChild_) || nodeType_ != kElementNode) return false;
  currentChild_ = DeleteElement(currentChild_);
  nodeType_ = kElementNode;
  nodeOffset_ = 0;
  nodeLength_ = 0;
  return true;
}

bool OVXMLDoc::RemoveCurrentNode() { return DeleteNode(); }

bool OVXMLDoc::DeleteNode() {
  const int parent = currentParent_;
  const int removedType = static_cast<int>(nodeType_);
  int from;
  int removed;
  int before;  // the last element before the removed text
  if (removedType == kElementNode) {
    if (!IsValidElement(currentElement_)) return false;
    const int element = currentElement_;
    from = elements_[element].start;
    removed = elements_[element].length;
    ReplaceDocText(from, removed, OVString());
    before = RemoveElement(element);
    PurgeSavedPositions();
  } else {
    if (nodeLength_ == 0) return false;
    from = nodeOffset_;
    removed = nodeLength_;
    // The node lies between elements, so no record may point into its text; one that
    // did would be left pointing at text that is gone.
    for (int child = elements_[parent].firstChild; child != 0; child = elements_[child].nextSibling) {
      const OVXMLElement& record = elements_[child];
      if (record.start < from + removed && record.End() > from) return false;
    }
    before = currentElement_;
    ReplaceDocText(from, removed, OVString(), true);
  }
  AdjustElementLength(parent, before, -removed);

  // Walk the parent's content up to the removed place: the last node met there becomes
  // current, and stray end tags still left decide the parent's ill-data flag.
  const OVXMLElement& parentRecord = elements_[parent];
  const int contentStart = parent == 0 ? 0 : parentRecord.ContentStart();
  const int contentEnd = parent == 0 ? text_.GetLength()
                                     : contentStart + parentRecord.ContentLength();
  int lastType = 0;
  int lastOffset = 0;
  int lastLength = 0;
  int lastElement = 0;      // the last element met before the removed place
  int elementBefore = 0;    // the element passed before the last non-element node
  bool strayLeft = false;
  if (!(parent != 0 && parentRecord.IsEmpty())) {
    TextCursor cursor(text_.GetText(), documentFlags_, contentStart);
    ParseState state;
    int nextChild = elements_[parent].firstChild;
    for (;;) {
      const int type = ScanNode(cursor, state);
      if (type == kEndOfText || state.start >= contentEnd) break;
      const bool beforeRemoved = state.start < from;
      if (type == kElementNode) {
        int element = 0;
        if (nextChild != 0 && elements_[nextChild].start == state.start) {
          element = nextChild;
          cursor.next = elements_[element].End();
          nextChild = elements_[element].nextSibling;
        }
        if (beforeRemoved) {
          lastType = kElementNode;
          lastElement = element;
        }
        continue;
      }
      int reported = type;
      if (type == kEndTag) {
        strayLeft = true;  // the parent's own end tag lies at contentEnd
        reported = kStrayEndTagNode;
      } else if (type == kBadNode) {
        reported = kNodeError;
      }
      if (beforeRemoved) {
        lastType = reported;
        lastOffset = state.start;
        lastLength = state.length;
        elementBefore = lastElement;
      }
    }
  }
  if (removedType == kStrayEndTagNode && !strayLeft) {
    elements_[parent].ClearFlag(OVXMLElement::kIllData);
  }

  currentChild_ = 0;
  if (lastType == kElementNode) {
    currentElement_ = lastElement;
    nodeType_ = lastElement != 0 ? kElementNode : 0;
    nodeOffset_ = 0;
    nodeLength_ = 0;
  } else if (lastType != 0) {
    currentElement_ = elementBefore;
    nodeType_ = static_cast<uint32_t>(lastType);
    nodeOffset_ = lastOffset;
    nodeLength_ = lastLength;
  } else {
    currentElement_ = 0;
    nodeType_ = 0;
    nodeOffset_ = 0;
    nodeLength_ = 0;
  }
  return true;
}
