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

#include "core/OVEncoding.h"

namespace {

const wchar_t kLineEnd[] = L"\r\n";

bool IsSpaceChar(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r'; }

int TextLength(const wchar_t* text) {
  return text == nullptr ? 0 : static_cast<int>(wcslen(text));
}

// Where one attribute lies in a start tag or processing instruction, by the attribute
// scanning rules of the reader (tokens: quoted values, '=', names; the first token is
// the tag's own name; a token starting with '>', '/' or '?' ends the tag).
struct AttributeSpan {
  bool found = false;
  int spaceStart = 0;  // white space before the name
  int nameEnd = 0;     // exclusive
  bool hasValue = false;
  int valueStart = 0;  // the value with its quotes, end exclusive
  int valueEnd = 0;
  int listEnd = 0;     // after the last name or value of the tag
};

AttributeSpan ScanAttributes(const OVString& text, int from, const wchar_t* name, bool ignoreCase) {
  AttributeSpan span;
  const wchar_t* chars = text.GetText();
  const int length = text.GetLength();
  int position = from;
  int tokenIndex = 0;
  bool afterEquals = false;
  bool awaitingValue = false;  // the matched name may still get its value
  span.listEnd = from;
  for (;;) {
    const int spaceStart = position;
    while (position < length && IsSpaceChar(chars[position])) ++position;
    if (position >= length || chars[position] == 0) break;
    const wchar_t c = chars[position];
    const int tokenStart = position;
    bool isValue = false;
    if (c == L'"' || c == L'\'') {
      ++position;
      while (position < length && chars[position] != c) ++position;
      if (position < length) ++position;  // the closing quote
      // As the reader sees it: a quoted token not after '=' is the value of no name.
      isValue = afterEquals;
      if (!isValue) {
        ++tokenIndex;
        span.listEnd = position;
        continue;
      }
    } else {
      if (c == L'>' || (!afterEquals && (c == L'/' || c == L'?'))) break;
      while (position < length) {
        const wchar_t d = chars[position];
        if (d == 0 || IsSpaceChar(d) || d == L'>') break;
        if (!afterEquals && (d == L'=' || d == L'/' || d == L'?')) break;
        ++position;
      }
      if (position == tokenStart) ++position;  // a token of length 0 takes one character
      if (!afterEquals && c == L'=' && position - tokenStart == 1) {
        afterEquals = true;
        continue;
      }
      isValue = afterEquals;
    }
    afterEquals = false;
    if (tokenIndex++ == 0) {
      span.listEnd = position;  // the tag's own name
      continue;
    }
    span.listEnd = position;
    if (isValue) {
      if (awaitingValue) {
        span.hasValue = true;
        span.valueStart = tokenStart;
        span.valueEnd = position;
        awaitingValue = false;
      }
      continue;
    }
    awaitingValue = false;
    if (!span.found &&
        OVXMLDoc::NameMatches(chars + tokenStart, position - tokenStart, name, ignoreCase)) {
      span.found = true;
      span.spaceStart = spaceStart;
      span.nameEnd = position;
      awaitingValue = true;
    }
  }
  return span;
}

// Whether new content can go into `parent`. Content put into an empty element gives
// it an end tag, "</" + name + ">", whose length the record keeps in a 10-bit field;
// a name too long for that would be cut short there and leave the record wrong, so
// such an edit is refused before anything is touched. The document level and
// elements that already have an end tag (or content) take any content.
bool CanTakeContent(const OVXMLDoc& doc, int parent) {
  if (parent == 0 || !doc.GetElementRecord(parent).IsEmpty()) return true;
  return doc.GetTagName(parent).GetLength() + 3 <= OVXMLElement::kMaxEndTagLength;
}

}  // namespace

// ---- Markup ----

OVString OVXMLDoc::EscapeText(const wchar_t* text, int flags) {
  int escapeFlags = kXMLEscapeControls | kXMLControlsAsQuestionMark;
  if (flags & kNodeEscapeQuotes) escapeFlags |= kXMLEscapeQuote | kXMLEscapeApostrophe;
  const std::wstring escaped = EncodeXMLText(text, TextLength(text), escapeFlags);
  return OVString(escaped.c_str(), static_cast<int>(escaped.size()));
}

OVString OVXMLDoc::FormatCDATA(const wchar_t* text) {
  OVString out(L"<![CDATA[");
  const int length = TextLength(text);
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

void OVXMLDoc::ReplaceDocText(int offset, int removeLength, const OVString& insert) {
  // Spliced in place: building a document appends at the end again and again, and a
  // buffer that grows by powers of two keeps that linear.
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
}

void OVXMLDoc::ShiftSubtree(int element, int shift) {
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

int OVXMLDoc::InsertElement(const OVString& markupIn, int flags, int parent, int reference,
                            bool useNode, InsertPlace& place) {
  const bool before = (flags & kNodeBefore) != 0;
  const bool replaceAll = (flags & kNodeReplaceContent) != 0;
  const bool noLineEnd = (flags & kNodeNoLineEnd) != 0;
  // The document level has no tags of its own: it is never empty or bare.
  const bool atDocument = parent == 0;
  const bool empty = !atDocument && elements_[parent].IsEmpty();
  const bool bare = !atDocument && !empty && elements_[parent].ContentLength() == 0;

  if (replaceAll) {
    // The content and the elements in it go; records must not outlive their markup.
    FreeChildren(parent);
    reference = 0;
    useNode = false;
  }

  const int contentStart = atDocument ? 0 : elements_[parent].ContentStart();
  const int contentEnd = atDocument ? text_.GetLength()
                                    : contentStart + elements_[parent].ContentLength();
  const bool nodeCurrent = useNode && nodeLength_ != 0 && nodeType_ != kElementNode;

  int offset;
  int linkAfter;
  if (nodeCurrent) {
    // The current element is the last element before the node, so the new one
    // follows it whichever side of the node the markup goes.
    offset = before ? nodeOffset_ : nodeOffset_ + nodeLength_;
    linkAfter = reference;
  } else if (reference != 0) {
    const OVXMLElement& ref = elements_[reference];
    offset = before ? ref.start : ref.End();
    linkAfter = before ? (ref.HasFlag(OVXMLElement::kFirstChild) ? 0 : ref.prevSibling)
                       : reference;
  } else {
    offset = (before || replaceAll) ? contentStart : contentEnd;
    const int first = elements_[parent].firstChild;
    linkAfter = (before || first == 0) ? 0 : elements_[first].prevSibling;
  }

  // A new element lands at the beginning of the next line rather than inside the
  // line break that ends the previous one.
  if (!replaceAll && !noLineEnd && !empty) {
    const wchar_t* chars = text_.GetText();
    const int length = text_.GetLength();
    int skip = offset;
    while (skip < length && IsSpaceChar(chars[skip])) ++skip;
    if (skip >= length || chars[skip] == L'<') offset = skip;
  }

  OVString markup(markupIn);
  if (!noLineEnd) markup.AppendText(kLineEnd);

  OVString inserted;
  int removed = 0;
  if (empty) {
    // "<x/>" or "<x>" without end tag is opened: '>', the markup, then "</x" in front
    // of the tag's own closing '>'.
    OVXMLElement& record = elements_[parent];
    const OVString name = GetTagName(parent);
    const int startTag = record.StartTagLength();
    const int closing = record.start + startTag - 1;  // the final '>'
    if (!record.HasFlag(OVXMLElement::kNotEnded) && startTag >= 2 &&
        text_.GetAt(closing - 1) == L'/') {
      offset = closing - 1;
      removed = 1;
      record.SetStartTagLength(startTag - 1);
    } else {
      offset = closing;
      record.ClearFlag(OVXMLElement::kNotEnded);
    }
    record.SetEndTagLength(name.GetLength() + 3);
    inserted = L">";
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
  place.linkAfter = linkAfter;
  return removed;
}

// ---- Adding ----

bool OVXMLDoc::AddElement(const wchar_t* name, const wchar_t* value, int flags) {
  const int nameLength = TextLength(name);
  if (nameLength == 0) return false;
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
  if (!CanTakeContent(*this, parent)) return false;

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
  flags &= ~kNodeAsChild;
  if (type != kProcessingInstructionNode && type != kCommentNode && type != kDocumentTypeNode) {
    flags |= kNodeNoLineEnd;
  }
  const int parent = currentParent_;
  if (!CanTakeContent(*this, parent)) return false;
  const int index = type == kElementNode ? AllocateElement() : 0;
  InsertPlace place;
  InsertElement(markup, flags, parent, currentElement_, true, place);
  const int shift = place.insertedLength - place.replaced;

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
    currentElement_ = index;
  } else {
    AdjustElementLength(parent, place.linkAfter, shift);
    currentElement_ = place.linkAfter;
  }
  currentChild_ = 0;
  nodeType_ = static_cast<uint32_t>(type);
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
  if (!CanTakeContent(*this, parent)) return false;
  const OVString markup(markupText);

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
  if (!CanTakeContent(*this, element)) return false;
  const OVString markup(markupText);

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
    ReplaceDocText(nodeOffset_, nodeLength_, markup);
    const int change = markup.GetLength() - nodeLength_;
    AdjustElementLength(currentParent_, currentElement_, change);
    nodeLength_ = markup.GetLength();
    return true;
  }
  if (!IsValidElement(element) || elements_[element].firstChild != 0) return false;
  if (!CanTakeContent(*this, element)) return false;

  const OVString value = (flags & kNodeCDATA) ? FormatCDATA(text) : EscapeText(text, flags);
  // A node inside the replaced content would point at text that is gone.
  if (nodeLength_ != 0 && nodeOffset_ >= elements_[element].start &&
      nodeOffset_ < elements_[element].End()) {
    nodeType_ = currentElement_ != 0 ? kElementNode : 0;
    nodeOffset_ = 0;
    nodeLength_ = 0;
  }
  InsertPlace place;
  InsertElement(value, kNodeReplaceContent | kNodeNoLineEnd, element, 0, false, place);
  const int change = place.insertedLength - place.replaced;
  AdjustOffsets(element, change, false);
  elements_[element].length += change;
  elements_[element].ClearFlag(OVXMLElement::kIllData);
  return true;
}

bool OVXMLDoc::SetElementTextByName(const wchar_t* path, const wchar_t* text, int flags) {
  if (!FindElement(path)) return false;
  return SetElementText(currentElement_, text, flags);
}

bool OVXMLDoc::SetAttribute(int element, const wchar_t* name, const wchar_t* value) {
  if (TextLength(name) == 0) return false;
  bool inInstruction = false;
  int scanFrom;
  if (element != 0 && nodeType_ == kElementNode) {
    if (!IsValidElement(element)) return false;
    scanFrom = elements_[element].start + 1;
  } else if (element == currentElement_ && nodeType_ == kProcessingInstructionNode &&
             nodeLength_ != 0) {
    scanFrom = nodeOffset_ + 2;
    inInstruction = true;
  } else {
    return false;
  }

  OVString valueText(L"\"");
  valueText.Append(EscapeText(value, kNodeEscapeQuotes));
  valueText.AppendChar(L'"');

  const AttributeSpan span = ScanAttributes(text_, scanFrom, name, IgnoresCase());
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
  ReplaceDocText(spliceAt, removed, inserted);

  if (inInstruction) {
    AdjustElementLength(currentParent_, currentElement_, change);
    nodeLength_ += change;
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
  if (TextLength(name) == 0) return false;
  bool inInstruction = false;
  int scanFrom;
  if (element != 0 && nodeType_ == kElementNode) {
    if (!IsValidElement(element)) return false;
    scanFrom = elements_[element].start + 1;
  } else if (element == currentElement_ && nodeType_ == kProcessingInstructionNode &&
             nodeLength_ != 0) {
    scanFrom = nodeOffset_ + 2;
    inInstruction = true;
  } else {
    return false;
  }
  const AttributeSpan span = ScanAttributes(text_, scanFrom, name, IgnoresCase());
  if (!span.found) return false;
  const int end = span.hasValue ? span.valueEnd : span.nameEnd;
  const int removed = end - span.spaceStart;
  ReplaceDocText(span.spaceStart, removed, OVString());
  if (inInstruction) {
    AdjustElementLength(currentParent_, currentElement_, -removed);
    nodeLength_ -= removed;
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
  while (skip < length && IsSpaceChar(chars[skip])) ++skip;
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
    before = currentElement_;
    ReplaceDocText(from, removed, OVString());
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
