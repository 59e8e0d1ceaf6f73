#include "core/OVJSONDoc.h"

#include <string>
#include <vector>

#include "core/OVEncoding.h"
#include "core/OVStringEdit.h"
#include "core/OVStringManager.h"

namespace {

bool IsSurrogateHigh(unsigned unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsSurrogateLow(unsigned unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The value of four hexadecimal digits at text[0..3], or -1.
int ReadHex4(const wchar_t* text, int available) {
  if (available < 4) return -1;
  int value = 0;
  for (int i = 0; i < 4; ++i) {
    const wchar_t c = text[i];
    int digit;
    if (c >= L'0' && c <= L'9') {
      digit = c - L'0';
    } else if (c >= L'a' && c <= L'f') {
      digit = c - L'a' + 10;
    } else if (c >= L'A' && c <= L'F') {
      digit = c - L'A' + 10;
    } else {
      return -1;
    }
    value = value * 16 + digit;
  }
  return value;
}

// Decodes the escapes of a string's body. \uXXXX gives its unit; a high and a low
// surrogate escape in a row give their pair, and a surrogate without its partner gives
// U+FFFD so that no ill-formed UTF-16 enters the tree. \b \f \n \r \t and \0 give their
// control characters; a backslash before any other character (", \, /, or anything
// unknown) leaves that character, and a \u without four digits leaves the letter u.
OVString UnescapeJSON(const wchar_t* text, int count) {
  int i = 0;
  while (i < count && text[i] != L'\\') ++i;
  if (i == count) return ovcore::MakeStringFromUnits(text, count);
  std::wstring out(text, static_cast<size_t>(i));
  out.reserve(static_cast<size_t>(count));
  while (i < count) {
    const wchar_t c = text[i++];
    if (c != L'\\' || i >= count) {
      out.push_back(c);
      continue;
    }
    const wchar_t code = text[i++];
    switch (code) {
      case L'b': out.push_back(L'\b'); break;
      case L'f': out.push_back(L'\f'); break;
      case L'n': out.push_back(L'\n'); break;
      case L'r': out.push_back(L'\r'); break;
      case L't': out.push_back(L'\t'); break;
      case L'0': out.push_back(L'\0'); break;
      case L'u': {
        const int unit = ReadHex4(text + i, count - i);
        if (unit < 0) {
          out.push_back(L'u');
          break;
        }
        i += 4;
        if (IsSurrogateHigh(static_cast<unsigned>(unit))) {
          const int low = (count - i >= 6 && text[i] == L'\\' && text[i + 1] == L'u')
                              ? ReadHex4(text + i + 2, count - i - 2)
                              : -1;
          if (low >= 0 && IsSurrogateLow(static_cast<unsigned>(low))) {
            out.push_back(static_cast<wchar_t>(unit));
            out.push_back(static_cast<wchar_t>(low));
            i += 6;
          } else {
            out.push_back(kReplacementCharacter);
          }
        } else if (IsSurrogateLow(static_cast<unsigned>(unit))) {
          out.push_back(kReplacementCharacter);
        } else {
          out.push_back(static_cast<wchar_t>(unit));
        }
        break;
      }
      default: out.push_back(code); break;
    }
  }
  return ovcore::MakeStringFromUnits(out.data(), static_cast<int>(out.size()));
}

// One pass of reading over one text. Every step moves the position forward or ends
// the reading, so malformed input cannot make it loop.
class JSONReader {
 public:
  JSONReader(const wchar_t* text, int length) : text_(text), length_(length) {}

  void ReadDocument(OVJSONNode* root, int start) {
    position_ = start;
    ParseObject(root, 1);
  }

 private:
  bool AtEnd() const { return position_ >= length_; }

  // Ends the reading of the whole text (unclosed string, nesting beyond the limit).
  void Stop() {
    stopped_ = true;
    position_ = length_;
  }

  void SkipSpace() {
    while (position_ < length_ && OVStringManager::IsSpace(text_[position_])) ++position_;
  }

  int FindChar(wchar_t c, int from) const {
    for (int i = from; i < length_; ++i) {
      if (text_[i] == c) return i;
    }
    return -1;
  }

  // The closing quote of the string whose opening quote is at open: a backslash always
  // takes the next character with it, so "\\" before a quote does not hide the quote.
  int FindClosingQuote(int open) const {
    for (int i = open + 1; i < length_; ++i) {
      if (text_[i] == L'\\') {
        ++i;
      } else if (text_[i] == L'"') {
        return i;
      }
    }
    return -1;
  }

  // The position stands on the '{' (or the array element's first character).
  void ParseObject(OVJSONNode* node, int depth) {
    ++position_;
    while (!stopped_) {
      SkipSpace();
      if (AtEnd() || text_[position_] == L'}') break;
      const int open = FindChar(L'"', position_);
      const int close = open < 0 ? -1 : FindClosingQuote(open);
      if (close < 0) {
        Stop();
        return;
      }
      const OVString key = UnescapeJSON(text_ + open + 1, close - open - 1);
      const int colon = FindChar(L':', close + 1);
      if (colon < 0) {
        Stop();
        return;
      }
      position_ = colon + 1;
      SkipSpace();
      if (AtEnd()) return;
      const wchar_t first = text_[position_];
      if (first == L'{' || first == L'[') {
        if (depth >= OVJSONDoc::kMaxDepth) {
          Stop();
          return;
        }
        OVJSONNode* child = new OVJSONNode(key, OVString());
        node->AddChild(child);
        if (first == L'{') {
          ParseObject(child, depth + 1);
        } else {
          ParseArray(child, depth + 1);
        }
      } else {
        const OVString value = ParseValue();
        if (stopped_) return;
        node->AddChild(new OVJSONNode(key, value));
      }
    }
    if (!AtEnd() && text_[position_] == L'}') ++position_;
  }

  // The position stands on the '['. A '}' also ends an array, so that an unclosed array
  // hands its enclosing object back its closing brace.
  void ParseArray(OVJSONNode* node, int depth) {
    ++position_;
    while (!stopped_) {
      SkipSpace();
      if (AtEnd() || text_[position_] == L']' || text_[position_] == L'}') break;
      OVString name;
      name.FromInt(node->GetChildCount());
      const wchar_t first = text_[position_];
      if (first == L'{' || first == L'[') {
        // A nested array is read as an array too: read as a bare value it would come
        // out as "[1" and "2" beside its siblings, a wrong tree for valid JSON.
        if (depth >= OVJSONDoc::kMaxDepth) {
          Stop();
          return;
        }
        OVJSONNode* child = new OVJSONNode(name, OVString());
        node->AddChild(child);
        if (first == L'{') {
          ParseObject(child, depth + 1);
        } else {
          ParseArray(child, depth + 1);
        }
        SkipSpace();
        if (!AtEnd() && text_[position_] == L',') ++position_;
      } else {
        const OVString value = ParseValue();
        if (stopped_) return;
        node->AddChild(new OVJSONNode(name, value));
      }
    }
    if (!AtEnd() && text_[position_] == L']') ++position_;
  }

  // A simple value at the position (white space first skipped).
  OVString ParseValue() {
    SkipSpace();
    if (AtEnd()) return OVString();
    if (text_[position_] == L'"') {
      const int close = FindClosingQuote(position_);
      if (close < 0) {
        Stop();
        return OVString();
      }
      OVString value = UnescapeJSON(text_ + position_ + 1, close - position_ - 1);
      position_ = close + 1;
      SkipSpace();
      if (!AtEnd() && text_[position_] == L',') ++position_;
      return value;
    }
    // A bare value (number, true, false, null) ends at the next ',', '}' or ']'; a comma
    // is consumed, a closing bracket is left for the reader of the enclosing value.
    const int start = position_;
    int end = start;
    while (end < length_ && text_[end] != L',' && text_[end] != L'}' && text_[end] != L']') ++end;
    position_ = (end < length_ && text_[end] == L',') ? end + 1 : end;
    OVString value = ovcore::MakeStringFromUnits(text_ + start, end - start);
    value.Trim();
    if (value.CompareNoCase(L"null") == 0) value.Empty();
    return value;
  }

  const wchar_t* text_;
  int length_;
  int position_ = 0;
  bool stopped_ = false;
};

// Backslash-separated parts; an empty last part is dropped (so "a\b\" is a, b and a lone
// backslash is no part at all).
std::vector<OVString> SplitPathParts(const wchar_t* path) {
  std::vector<OVString> parts;
  if (path == nullptr || path[0] == 0) return parts;
  const wchar_t* start = path;
  for (const wchar_t* p = path;; ++p) {
    if (*p == L'\\' || *p == 0) {
      parts.push_back(ovcore::MakeStringFromUnits(start, static_cast<int>(p - start)));
      if (*p == 0) break;
      start = p + 1;
    }
  }
  if (!parts.empty() && parts.back().IsEmpty()) parts.pop_back();
  if (parts.size() == 1 && parts[0].IsEmpty()) parts.clear();
  return parts;
}

}  // namespace

// ---- OVJSONNode ----

OVJSONNode::~OVJSONNode() { delete children_; }

OVString OVJSONNode::GetValue(const wchar_t* name) const {
  const OVJSONNode* child = FindChild(name);
  return child ? child->value_ : OVString();
}

OVString OVJSONNode::GetValueByPath(const wchar_t* path) const {
  const std::vector<OVString> parts = SplitPathParts(path);
  if (parts.empty()) return OVString();
  const OVJSONNode* node = this;
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    node = node->FindChild(parts[i]);
    if (node == nullptr) return OVString();
  }
  return node->GetValue(parts.back());
}

OVJSONNode* OVJSONNode::FindChild(const wchar_t* name) const {
  if (children_ == nullptr) return nullptr;
  if (name == nullptr) name = L"";
  for (int i = 0; i < children_->GetCount(); ++i) {
    OVJSONNode* child = (*children_)[i];
    if (child->name_.CompareNoCase(name) == 0) return child;
  }
  return nullptr;
}

OVJSONNode* OVJSONNode::GetChild(int index) const {
  if (children_ == nullptr || index < 0 || index >= children_->GetCount()) return nullptr;
  return (*children_)[index];
}

int OVJSONNode::GetChildCount() const { return children_ ? children_->GetCount() : 0; }

void OVJSONNode::AddChild(OVJSONNode* node, int index) {
  if (node == nullptr) return;
  if (children_ == nullptr) children_ = new OVObjArray<OVJSONNode>(true);
  if (index < 0) {
    children_->Add(node);
  } else {
    children_->InsertAt(index, node);  // clamps the index into 0..count
  }
}

// ---- OVJSONDoc ----

OVJSONDoc::OVJSONDoc() { Clear(); }

void OVJSONDoc::Clear() { root_.Assign(new OVJSONNode(), false, true); }

bool OVJSONDoc::Parse(const OVString& text) {
  Clear();
  const int start = text.FindChar(L'{');
  if (start < 0) return true;
  JSONReader reader(text.GetText(), text.GetLength());
  reader.ReadDocument(root_.Get(), start);
  return true;
}

OVJSONNode* OVJSONDoc::FindNode(const wchar_t* path) const {
  OVJSONNode* node = root_.Get();
  for (const OVString& part : SplitPathParts(path)) {
    node = node->FindChild(part);
    if (node == nullptr) return nullptr;
  }
  return node;
}
