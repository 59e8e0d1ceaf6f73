#pragma once
// OVXMLDoc: the system's one XML reader and writer. The document is kept as one UTF-16
// text and, beside it, a table of element records saying where each element lies in
// that text and how the elements nest. Attributes, text content, comments and other
// nodes stay in the text and are found by scanning it when asked for. A cursor of
// three element positions and one node position moves over the records; edits splice
// the text and shift the recorded offsets.
//
// Parsing never fails as an operation: a malformed text yields records for what could
// be recognised, an ill-formed flag and one message (the first problem found), and the
// document stays usable.
//
// Threading: a plain value class; one document is used by one thread at a time.

#include <cstdint>

#include "core/OVOwnedPtr.h"
#include "core/OVString.h"

// One element record: eight 32-bit words, in this order. Offsets and lengths count
// UTF-16 units of the document text.
struct OVXMLElement {
  int32_t start;          // offset of the '<' of the start tag
  int32_t length;         // start to the end of the end tag (or of the start tag alone)
  uint32_t tagLengths;    // start-tag length in the low 22 bits, end-tag length in the high 10
  uint32_t flagsAndLevel; // nesting level in the low 16 bits, flags above
  int32_t parent;         // parent record (0 = document level)
  int32_t firstChild;     // 0 = none
  int32_t nextSibling;    // 0 = none
  // For the first child: the last child (an only child names itself).
  int32_t prevSibling;

  static constexpr uint32_t kReleased = 0x20000;     // on the released list
  static constexpr uint32_t kFirstChild = 0x80000;   // first child of its parent
  static constexpr uint32_t kNotEnded = 0x100000;    // no end tag was found
  static constexpr uint32_t kIllData = 0x200000;     // stray end tag or bad node directly inside
  static constexpr uint32_t kIllFormed = 0x800000;   // set on the record a parse ran for
  static constexpr uint32_t kLevelMask = 0xFFFF;

  static constexpr int kMaxStartTagLength = 0x3FFFFF;  // 4,194,303
  static constexpr int kMaxEndTagLength = 0x3FF;       // 1,023
  static constexpr int kMaxLevel = 0xFFFF;             // 65,535

  int StartTagLength() const { return static_cast<int>(tagLengths & 0x3FFFFF); }
  int EndTagLength() const { return static_cast<int>(tagLengths >> 22); }
  // Callers keep the lengths inside the limits above; the masks only stop an
  // out-of-range value from spilling into the neighbouring field.
  void SetTagLengths(int startTag, int endTag) {
    tagLengths = (static_cast<uint32_t>(startTag) & 0x3FFFFF) |
                 ((static_cast<uint32_t>(endTag) & 0x3FF) << 22);
  }
  void SetStartTagLength(int startTag) { SetTagLengths(startTag, EndTagLength()); }
  void SetEndTagLength(int endTag) { SetTagLengths(StartTagLength(), endTag); }
  int Level() const { return static_cast<int>(flagsAndLevel & kLevelMask); }
  void SetLevel(int level) {
    flagsAndLevel = (flagsAndLevel & ~kLevelMask) | (static_cast<uint32_t>(level) & kLevelMask);
  }
  bool HasFlag(uint32_t flag) const { return (flagsAndLevel & flag) != 0; }
  void SetFlag(uint32_t flag) { flagsAndLevel |= flag; }
  void ClearFlag(uint32_t flag) { flagsAndLevel &= ~flag; }

  int ContentStart() const { return start + StartTagLength(); }
  int ContentLength() const { return length - StartTagLength() - EndTagLength(); }
  int End() const { return start + length; }
  bool IsEmpty() const { return StartTagLength() == length; }
  // The content a text read takes: none where the element has children or is empty.
  int TextContentLength() const { return firstChild != 0 || IsEmpty() ? 0 : ContentLength(); }
};
static_assert(sizeof(OVXMLElement) == 32, "an element record is eight 32-bit words");

// The records, in segments of 65,536: record i is slot (i & 0xFFFF) of segment
// (i >> 16). All segments but the last are full; the last holds exactly the rest of
// the capacity. The document grows it (OVXMLDoc::ReserveElements).
struct OVXMLElementTable {
  static constexpr int kSegmentShift = 16;
  static constexpr int kSegmentSize = 1 << kSegmentShift;

  OVXMLElement** segments = nullptr;  // segment pointers
  int capacity = 0;                   // records
  int slotCount = 0;                  // pointer slots in `segments`

  OVXMLElement& operator[](int index) const {
    return segments[index >> kSegmentShift][index & (kSegmentSize - 1)];
  }
  void Free();
};

// Saved named positions: 7 buckets, each null or an array of entries. A name's bucket
// is the sum of its UTF-16 units modulo 7. A new array has 2 entries; a full array of
// k entries is replaced by one of 2(k - 1) + 12 with the old entries copied.
struct OVXmlPositionMap {
  static constexpr int kBucketCount = 7;
  // Entry flags.
  static constexpr int kElement = 0x1;  // the index is the current element
  static constexpr int kChild = 0x2;    // the index is the current child
  static constexpr int kInUse = 0x4;
  static constexpr int kLast = 0x8;     // last entry of its array

  struct Entry {
    OVString name;
    int element = 0;
    int flags = 0;
  };

  OVXmlPositionMap() = default;
  OVXmlPositionMap(const OVXmlPositionMap& other);  // deep copy
  OVXmlPositionMap& operator=(const OVXmlPositionMap&) = delete;
  ~OVXmlPositionMap();

  static int BucketOf(const wchar_t* name);
  // Number of entries of a bucket array (up to and including the one marked last).
  static int EntryCount(const Entry* entries);

  Entry* buckets[kBucketCount] = {};
};

class OVXMLDoc {
 public:
  // Node types, as values and as bits of a type mask. The scanner also returns
  // kEndTag for an end tag, kBadNode for a bad node and kEndOfText at the end.
  enum NodeType : int {
    kElementNode = 1,
    kTextNode = 2,
    kWhiteSpaceNode = 4,
    kCDATANode = 8,
    kProcessingInstructionNode = 16,
    kCommentNode = 32,
    kDocumentTypeNode = 64,
    kStrayEndTagNode = 128,
    kNodeError = 0x8000,
    kEndTag = 0,
    kBadNode = -1,
    kEndOfText = -2,
  };

  // Document flags.
  static constexpr int kIgnoreCase = 0x8;  // compare element and attribute names ignoring case
  static constexpr int kChanged = 0x2;     // set by every change of the text

  // The record of one scanned node.
  struct ParseState {
    static constexpr int kSelfClosed = 0x10000;  // the start tag ends with "/>"
    // The text ended inside the node (it became a bad node): text appended after it
    // would be read as part of it.
    static constexpr int kUnterminated = 0x20000;
    int type = 0;
    int start = 0;
    int length = 0;
    int flags = 0;
    // The name of a start tag or the target of a processing instruction, or the
    // message of a bad node.
    OVString text;
  };

  // A scanning position over a text.
  struct TextCursor {
    static constexpr int kQuoted = 0x8000;  // the last value found was quoted

    TextCursor(const wchar_t* scanned, int documentFlags, int position = 0)
        : next(position), text(scanned), flags(documentFlags) {}

    // Skips space, TAB, LF and CR, then takes the name up to the first of those, '<',
    // '>', '=', '\', '/', '?', '!' or NUL (a run of length 0 takes the one character
    // found there). False at the end of the text, with an empty name.
    bool FindName();
    // Scans a tag from `next` (one character after its '<', two after the start of a
    // processing instruction) up to `end` for the attribute `name`, or, with a null
    // name, for the n-th attribute (from 0). Found: nameStart/nameEnd hold the value,
    // attributeNameStart/attributeNameEnd the name, next lies after the value (after
    // its closing quote), spaceStart/spaceLength the white space before the name.
    bool FindAttribute(const wchar_t* name, int n);
    int NameLength() const { return nameEnd - nameStart + 1; }

    int nameStart = 0;   // inclusive indexes of the last name or value found;
    int nameEnd = -1;    // end below start means empty
    int next = 0;        // where scanning continues
    const wchar_t* text;
    int flags;           // a copy of the document flags, plus kQuoted
    int spaceStart = 0;  // white space before the last matched attribute name
    int spaceLength = 0;
    int attributeNameStart = 0;  // the last matched attribute's name
    int attributeNameEnd = -1;
    // Attribute scanning stops here (exclusive): the tag's closing "/>", ">" or "?>".
    int end = 0x7FFFFFFF;
  };

  OVXMLDoc();
  explicit OVXMLDoc(const wchar_t* text);
  OVXMLDoc(const OVXMLDoc& source);
  OVXMLDoc& operator=(const OVXMLDoc& source);
  ~OVXMLDoc();

  // ---- Model and parsing (OVXMLDoc.cpp) ----
  bool ParseText(const wchar_t* text);       // null = empty; returns well-formed
  // The document's text ends at the first NUL unit of text (what follows is dropped):
  // the scanner stops there, so the records and the text always cover the same units.
  bool ParseString(const OVString& text);
  bool ParseDocument();
  bool IsWellFormed() const;
  // Message of the last parse; empty when it found nothing wrong.
  const OVString& GetErrorText() const { return errorText_; }
  const OVString& GetText() const { return text_; }
  int GetDocumentFlags() const { return documentFlags_; }

  // Read access to the records (index below GetElementCount(); record 0 is the
  // document's virtual root).
  const OVXMLElement& GetElementRecord(int index) const { return elements_[index]; }
  int GetElementCount() const { return nextNew_; }

  // Name comparison shared by end tags, element searches and attributes: the name
  // found in the text (length foundLength) equals the first foundLength characters of
  // `given`, and the given name's character there is NUL, space, '=', '/', '[' or ']'.
  static bool NameMatches(const wchar_t* found, int foundLength, const wchar_t* given,
                          bool ignoreCase);

  // ---- Navigation and reading (OVXMLNavigate.cpp) ----
  int GetCurrentParent() const { return currentParent_; }
  int GetCurrentElement() const { return currentElement_; }
  int GetCurrentChild() const { return currentChild_; }
  int GetNodeType() const { return static_cast<int>(nodeType_); }
  int GetNodeOffset() const { return nodeOffset_; }
  int GetNodeLength() const { return nodeLength_; }

  bool FindElement(const wchar_t* path);
  bool FindChild(const wchar_t* path, bool fromFirst);
  bool EnterElement();
  bool LeaveElement();
  bool FindPrevElement(const wchar_t* name);
  bool FindPrevChild(const wchar_t* name);
  int FindNode(int typeMask);
  void ResetPosition();
  void ResetMainPosition();
  bool ResetChildPosition();
  bool SavePosition(const wchar_t* name);
  bool RestorePosition(const wchar_t* name);
  // False, changing nothing, unless each non-zero index is a live record, the element
  // a child of the parent and the child a child of the element.
  bool SetPositions(int parent, int element, int child);

  OVString FindElementText(const wchar_t* path);
  OVString FindChildText(const wchar_t* path);
  OVString GetChildAttribute(const wchar_t* path, const wchar_t* attribute);
  OVString GetAttribute(int element, const wchar_t* name) const;
  OVString GetCurrentAttribute(const wchar_t* name) const {
    return GetAttribute(currentElement_, name);
  }
  OVString GetAttributeName(int n) const;
  OVString GetElementText(int element) const;
  OVString GetCurrentElementText() const { return GetElementText(currentElement_); }
  OVString GetNodeName() const;
  OVString GetTagName(int element) const;
  OVString GetElementMarkup(int element) const;
  OVString GetElementContent(int element) const;
  OVString GetElementPath(int element) const;
  bool GetElementOffsets(int& start, int& length, int* contentStart, int* contentLength) const;
  bool GetAttributeOffsets(const wchar_t* name, int& start, int& length, int* valueStart,
                           int* valueLength) const;
  bool IsEmptyElement(int element) const;
  static OVString GetDeclaredEncoding(const wchar_t* text);
  static OVString UnescapeText(const wchar_t* text, int length);

  // ---- Files (system/files/OVCoreFileMembers.cpp: defined in the system layer) ----
  // The document text as UTF-8 without a byte-order mark, by OVString::SaveToFile.
  bool SaveFile(const wchar_t* path) const;
  // The file or URL read as UTF-8 through the file loader (system/transfers/
  // OVCoreFileReads.cpp) replaces the document, which is then parsed (the result is
  // ParseDocument's). When the source cannot be read, the document stays as it was and
  // the result is false. An empty path reads an empty text.
  bool LoadFile(const wchar_t* path);

  // ---- Editing, writing and text files (OVXMLDocEdit.cpp) ----
  // Every edit splices the text and shifts the recorded offsets, so the text is always
  // the document, and moves the current node with the text around it. A refused edit
  // returns false and changes nothing. Besides the refusals each member names, an edit
  // is refused where its markup would be read otherwise than the records will say:
  // written into a construct an ill-formed text leaves unfinished, or leaving an element
  // open before an end tag of its name.

  // Node flags of the add and set operations.
  static constexpr int kNodeCDATA = 0x1;          // the value as a CDATA section
  static constexpr int kNodeNoLineEnd = 0x2;      // no CR LF after the new markup
  static constexpr int kNodeSpacedEmpty = 0x4;    // an empty element ends with " />"
  static constexpr int kNodeNoEndTag = 0x10;      // start tag only (the value must be empty)
  static constexpr int kNodeEscapeQuotes = 0x100; // also escape '"' and '\''
  static constexpr int kNodeReplaceContent = 0x1000;  // replace the parent's whole content
  static constexpr int kNodeBefore = 0x2000;      // before the reference element
  static constexpr int kNodeAsChild = 0x4000;     // child of the current element

  // A new element after the current element (or, with kNodeAsChild, after the current
  // child); it becomes the current element (or child). False for a name the readers
  // would not take back whole (empty, white space, control characters, quotes, '<',
  // '>', '=', '\', '/', '?', '!', or a first character that begins no name).
  bool AddElement(const wchar_t* name, const wchar_t* value, int flags = 0);
  bool AddElementInt(const wchar_t* name, int value, int flags = 0);
  // A node of type 1, 2, 4, 8, 16, 32 or 64 after the current node or element. The
  // markup must read back as that one node (false for a comment text holding "-->",
  // an element text holding more than one start tag, an empty text). A new element
  // becomes the current element; any other node the current node.
  bool AddNode(int type, const wchar_t* text, int flags = 0);
  // Parses markup and inserts its top-level elements; returns whether it was
  // well-formed (the error text holds this parse's outcome). Markup with an end tag
  // that pairs with none of its start tags, or ending inside an unfinished construct,
  // is refused (false, nothing changed).
  bool AddSubDocument(const wchar_t* markup, int flags = 0);

  bool SetAttribute(int element, const wchar_t* name, const wchar_t* value);
  bool SetAttributeInt(int element, const wchar_t* name, int value);
  bool SetCurrentAttribute(const wchar_t* name, const wchar_t* value) {
    return SetAttribute(currentElement_, name, value);
  }
  bool SetCurrentAttributeInt(const wchar_t* name, int value) {
    return SetAttributeInt(currentElement_, name, value);
  }
  bool RemoveAttribute(int element, const wchar_t* name);
  bool SetElementText(int element, const wchar_t* text, int flags = 0);
  // The element's text becomes the decimal text of value (escaped text, never CDATA).
  bool SetElementInt(int element, int value);
  bool SetElementTextByName(const wchar_t* path, const wchar_t* text, int flags = 0);
  // Replaces the children of the current element by parsed markup (refused as for
  // AddSubDocument).
  bool SetElementContent(const wchar_t* markup);

  bool RemoveCurrentElement();
  bool RemoveCurrentChild();
  bool RemoveCurrentNode();

  // Text files (OVXMLTextFile.cpp). flags: 0x1 UTF-16 LE with mark, 0x4 UTF-8 with
  // mark; other bits pass through. result receives a summary or the C run time's
  // error text. ReadTextFile refuses a file larger than 2,147,483,647 bytes (the run
  // time's text for a file too large).
  static bool ReadTextFile(const wchar_t* path, OVString& text, OVString* result, int* flags);
  static bool WriteTextFile(const wchar_t* path, const OVString& text, OVString* result,
                            int* flags);

  // Escaping as the writers do it: '&', '<', '>' always; with kNodeEscapeQuotes also
  // '"' and '\''; control characters as '?' (U+0001 as a character reference).
  static OVString EscapeText(const wchar_t* text, int flags);
  // A CDATA section; every "]]>" inside is split across two sections.
  static OVString FormatCDATA(const wchar_t* text);
  // The markup of a node of the given type; false when the type or text is refused.
  static bool FormatNode(int type, const wchar_t* text, OVString& markup);

 private:
  // Where InsertElement puts new markup.
  struct InsertPlace {
    int markupOffset = 0;    // offset of the new markup's first character
    int insertedLength = 0;  // characters inserted (line ends and tags of an opened parent included)
    int replaced = 0;        // characters replaced
    int linkAfter = 0;       // the sibling the new element follows (0 = first child)
  };
  // Where new markup would go before the line-end rule moves it: the offset, a node
  // boundary at or before it to scan from, and the sibling it follows.
  struct InsertionPoint {
    int offset = 0;
    int scanFrom = 0;
    int linkAfter = 0;
  };
  // What scanning a piece of markup on its own tells about putting it into the text
  // (OVXMLDocEdit.cpp).
  struct MarkupFacts;
  InsertionPoint LocateInsertion(int flags, int parent, int reference, bool useNode) const;
  // Whether markup put in with these flags is read by the scanner where the records
  // will say it is: the place is not inside an unfinished construct, and no stray end
  // tag after it would pair with an element the markup leaves open.
  bool InsertionIsSafe(int flags, int parent, int reference, bool useNode,
                       const MarkupFacts* facts) const;
  void InspectMarkup(const OVString& markup, MarkupFacts& facts) const;
  // The node scanner's name of an element (what end tags are matched against).
  OVString StartTagName(int element) const;
  // Whether new content can go into parent: an empty element given content gets an end
  // tag, whose length must fit its 10-bit record field.
  bool CanTakeContent(int parent) const;
  // Where an element's attribute list ends: its closing "/>" or ">".
  int AttributeListEnd(int element) const {
    const OVXMLElement& record = elements_[element];
    int end = record.start + record.StartTagLength() - 1;  // the closing '>'
    if (end - 1 > record.start && text_[end - 1] == L'/') --end;  // "/>" closes it
    return end;
  }
  // Where the attribute list of an element (or of the current processing instruction)
  // lies: from after its name's '<' (or "<?") up to its closing characters. False when
  // the element is not live or the instruction is not current.
  bool AttributeListBounds(int element, int& from, int& end) const;
  // Puts markup in (callers have checked InsertionIsSafe); returns characters replaced.
  int InsertElement(const OVString& markup, int flags, int parent, int reference, bool useNode,
                    InsertPlace& place);
  void LinkElement(int parent, int after, int element);
  // Splices the text and keeps the current node's range true: a node after the splice
  // moves with the text, a node the splice overlaps is no longer current. With
  // editsNode the caller is rewriting the current node itself, whose length follows.
  void ReplaceDocText(int offset, int removeLength, const OVString& insert, bool editsNode = false);
  void AdjustOffsets(int element, int shift, bool skipChildren);
  void AdjustElementLength(int parent, int element, int shift);
  void ShiftSubtree(int element, int shift);
  int DeleteElement(int element);
  bool DeleteNode();
  int RemoveElement(int element);
  void PurgeSavedPositions();
  // Frees a parent's children and repairs a cursor that stood among them.
  void FreeChildren(int parent);
  // Parses markup under a fresh temporary record; returns that record.
  int ParseIntoTemporary(int parent, const OVString& markup);
  // Moves the temporary record's elements by shift and links them under parent
  // after `after`; releases the temporary record. Returns the last one linked.
  int AdoptParsedElements(int temporary, int parent, int after, int shift);

 private:
  // ---- Model and parsing (OVXMLDoc.cpp) ----
  int ParseElement(int virtualParent, TextCursor& cursor);
  int ScanNode(TextCursor& cursor, ParseState& state) const;
  bool ReserveElements(int n);
  int AllocateElement();
  int ReleaseElement(int index);
  int FreeElement(int index);
  // Closes the open elements below `keep` (innermost last in `open`) as not ended:
  // each loses its end tag and its children, which follow it as siblings under keep.
  // Returns whether any child moved (its nesting level, and its descendants', is then
  // one or more too deep until RelevelElements runs).
  bool CloseNotEnded(int keep, const int* open, int count);
  // Sets the nesting level of every element under the virtual parent from its place
  // in the tree: the virtual parent's own level for its children, one more per step.
  void RelevelElements(int virtualParent);
  void SetFirstMessage(const OVString& message);
  bool IgnoresCase() const { return (documentFlags_ & kIgnoreCase) != 0; }
  bool IsValidElement(int index) const {
    return index > 0 && index < nextNew_ && !elements_[index].HasFlag(OVXMLElement::kReleased);
  }

  // ---- Navigation and reading (OVXMLNavigate.cpp) ----
  bool FindElementAt(int parent, int position, const wchar_t* path, int& found) const;
  // FindElementAt for a plain name (no '/', no predicate) among the current element's
  // children, answered from the child memo: 1 found, 0 not there, -1 not answered here.
  // Found, the current element stays and the memo holds its parent (childMemo_.grandparent)
  // and, in the slot childMemo_.found, what reading the child's text needs.
  int FindChildByMemo(const wchar_t* name, int& found);
  // FindChildByMemo's bookkeeping where the memo does not hold the current element: fills
  // the memo with its children. Whether the memo holds the element now (it may have too
  // many children to answer).
  bool TakeChildMemo(int parent);
  // FindChildText's search from the first child where the memo answers it without a call
  // (the memo holds the current element, the given name's outcome is kept and plain, and
  // no child before the one found needs the whole rule): the child's slot, else -1 (the
  // general path answers, from the start).
  int FindChildSlotQuickly(const wchar_t* name) const;
  // FindChildText's general path, reading into its empty result.
  void FindChildTextInto(const wchar_t* path, OVString& result);
  int FindPrevAt(int parent, int position, const wchar_t* name) const;
  int NextInDocumentOrder(int index) const;
  // Asks memory for what reading a found element needs (a hint; changes nothing).
  void FetchAhead(int element) const;
  bool ElementNameMatches(int element, const wchar_t* given) const;
  bool HasAttribute(int element, const wchar_t* name) const;
  bool HasChildNamed(int element, const wchar_t* name) const;
  // Where the current element's attribute lies; false when it is not there.
  bool LocateAttribute(int element, const wchar_t* name, int n, TextCursor& cursor) const;
  OVString GetNodeText() const;
  // GetElementText and UnescapeText writing into an empty string, so that the readers
  // that return one build it in their caller's place.
  void ReadElementText(int element, OVString& result) const;
  // ReadElementText's read of the content span it takes (nothing for a length <= 0):
  // plain text in one pass, else ReadContentNodes.
  void ReadContentText(int contentStart, int contentLength, OVString& result) const;
  // The text nodes and the inside of CDATA sections of a content span that holds markup.
  void ReadContentNodes(int contentStart, int contentLength, OVString& result) const;
  static void Unescape(const wchar_t* text, int length, OVString& result);
  void ClearNode();  // node type 1 when an element is current, else 0

  OVString text_;                     // the whole document
  OVString errorText_;                // message of the last parse
  int currentParent_ = 0;             // element whose children are visited (0 = document)
  int currentElement_ = 0;            // 0 = none
  int currentChild_ = 0;              // 0 = none
  int nextNew_ = 0;                   // lowest index never handed out; 1 after a parse
  int releasedHead_ = 0;              // first released record (0 = none)
  uint32_t nodeType_ = 0;             // current non-element node, 1 = element, 0 = nothing
  int32_t nodeOffset_ = 0;            // offset of the current non-element node
  int32_t nodeLength_ = 0;            // its length; 0 when none is current
  int documentFlags_ = kIgnoreCase;
  OVOwnedPtr<OVXmlPositionMap> savedPositions_;  // null until a position is saved
  OVXMLElementTable elements_;

  // Callers read an element's fields one FindChildText after another, each search
  // running over the children from the first. From the first search among one
  // element's children on, the memo holds a key of each child's first name unit, side by
  // side so that passing children reads one line, and one record per child with what a
  // search compares and a read takes: most children are passed over without reading their
  // record and markup, and the one whose key agrees is compared with the given name in one
  // step. It is only trusted while the stamp it was made at is the document's: every
  // change of the text or the records moves the stamp on (Reshaped).
  struct ChildMemo {
    static constexpr int kMaxChildren = 32;
    // The key of a name the whole rule compares: one beginning with white space or a unit
    // above U+00FF. A search takes every child of this key as a candidate, so a first unit
    // whose own key it is only costs the whole compare.
    static constexpr uint16_t kCompareWhole = 0xFFFF;
    struct Child {
      int element;
      int nameStart;  // the unit after the child's '<'
      // The content span, as ReadElementText takes it (OVXMLElement::TextContentLength).
      int contentStart;
      int contentLength;
    };
    uint64_t stamp = 0;  // the document's shapeStamp_ when parent was set
    int parent = -1;     // the element the memo holds (-1 = none)
    int grandparent = 0; // that element's parent
    int count = 0;       // children held; -1 = more than kMaxChildren
    int found = 0;       // the slot of the child the last search found
    const uint16_t* foldTable = nullptr;  // the string manager's, as the keys were made with
    // Of the unit after each child's '<', what a search tests first (the case fold of
    // the string manager's table, which changes only before any document is read). The
    // keys past count are never taken.
    uint16_t keys[kMaxChildren] = {};
    Child children[kMaxChildren];
  };
  void Reshaped() { ++shapeStamp_; }
  uint64_t shapeStamp_ = 1;
  ChildMemo childMemo_;

  // The child memo's search sets up each given name from its units (whether it is of the
  // plain shape it compares in one step, and its length). Callers give the same few names
  // element after element: the outcome is kept with the name's first sixteen units, and a
  // given name whose first sixteen units are a kept name's takes its outcome. A slot is
  // chosen by a hash of the first units; one of zeros matches no given name (a given name
  // begins with a unit other than NUL). Nothing here depends on the document.
  struct GivenNameMemo {
    static constexpr int kSlotBits = 5;
    struct Slot {
      uint16_t units[16];
      int length;  // the plain name's length, or 0 where the name is not plain
    };
    Slot slots[1 << kSlotBits] = {};
    // The slot of a given name whose first two units are head (a Fibonacci hash).
    Slot& SlotOf(uint32_t head) { return slots[(head * 0x9E3779B1u) >> (32 - kSlotBits)]; }
    const Slot& SlotOf(uint32_t head) const { return slots[(head * 0x9E3779B1u) >> (32 - kSlotBits)]; }
  };
  GivenNameMemo givenNameMemo_;

  // Callers read an element's attributes one after another (a track's id, its duration,
  // ...), each read scanning the start tag from its '<'. The memo holds the attributes of
  // the element last read, as far as its tag has been scanned, and where that scan
  // stopped: a read looks among them and goes on from there. Only tags of the common
  // shape are held (ovcore::xml::NextSimpleAttribute); the memo is trusted while its
  // stamp is the document's. A const read updates it: one document, one thread.
  struct AttributeMemo {
    static constexpr int kMaxAttributes = 8;
    uint64_t stamp = 0;  // the document's shapeStamp_ when element was set
    int element = -1;    // the element held (-1 = none)
    int count = 0;       // attributes held; -1 = the tag is not of the common shape
    int from = 0;        // the attribute list's bounds (AttributeListBounds)
    int end = 0;
    int next = 0;        // where the scan of the tag goes on
    bool listEnded = false;  // every attribute of the tag is held
    int valueStarts[kMaxAttributes];  // the opening quote
    int valueEnds[kMaxAttributes];    // after the closing quote
    int nameStarts[kMaxAttributes];
    int nameEnds[kMaxAttributes];
  };
  // GetAttribute's search of an element's attribute list [from, end) by the memo: 1 found
  // (the value's span without quotes), 0 not there, -1 not answered here. While the memo
  // holds the element, from and end are the ones it was made with.
  int FindAttributeByMemo(int element, int from, int end, const wchar_t* name, int& valueStart,
                          int& valueEnd) const;
  mutable AttributeMemo attributeMemo_;
};
