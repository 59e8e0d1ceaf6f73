#pragma once
// OVJSONDoc reads a JSON text into a tree of named text values. It is a lenient reader,
// not a validator: values stay text (numbers, true and false as written, null as the
// empty text, strings unescaped), malformed input yields whatever was read before the
// reader ran out, and reading never fails. The tree is queried by backslash-separated
// paths whose parts match names ignoring case. There is no writer.
//
// Threading: a document and its nodes are used by one thread at a time.

#include "core/OVArray.h"
#include "core/OVOwnedPtr.h"
#include "core/OVString.h"

class OVJSONNode {
 public:
  OVJSONNode() = default;
  OVJSONNode(const OVString& name, const OVString& value) : name_(name), value_(value) {}
  OVJSONNode(const OVJSONNode&) = delete;
  OVJSONNode& operator=(const OVJSONNode&) = delete;
  // Deletes the children array and with it every child.
  virtual ~OVJSONNode();

  // For an object member its key, for an array element its index ("0", "1", ...), for
  // the root empty.
  const OVString& GetName() const { return name_; }
  // A simple value's text; empty for objects and arrays.
  const OVString& GetValue() const { return value_; }

  // The value of the first child whose name equals name ignoring case (null = "");
  // empty when there is none.
  OVString GetValue(const wchar_t* name) const;
  // The path's parts but the last select children in turn; the last is read with
  // GetValue. Empty when a part is missing.
  OVString GetValueByPath(const wchar_t* path) const;
  OVJSONNode* FindChild(const wchar_t* name) const;  // first match ignoring case
  OVJSONNode* GetChild(int index) const;             // null out of range
  int GetChildCount() const;
  // Takes ownership of node; a negative index appends, otherwise it is inserted at index
  // clamped to 0..count.
  void AddChild(OVJSONNode* node, int index = -1);

 private:
  OVObjArray<OVJSONNode>* children_ = nullptr;  // created with the first child
  OVString name_;
  OVString value_;
};

class OVJSONDoc {
 public:
  OVJSONDoc();
  OVJSONDoc(const OVJSONDoc&) = delete;
  OVJSONDoc& operator=(const OVJSONDoc&) = delete;

  // Replaces the root by a new empty node.
  void Clear();
  // Clear, then reads the object that begins at the first '{' of the text (everything
  // before it is ignored; without '{' the root stays empty). Always true.
  bool Parse(const OVString& text);
  // The node at a backslash-separated path (an empty last part is dropped); the root for
  // an empty path; null when a part matches no child.
  OVJSONNode* FindNode(const wchar_t* path) const;
  OVJSONNode* GetRoot() const { return root_.Get(); }

  // Objects and arrays nested deeper than this end the reading: the tree keeps what was
  // read before. It bounds the recursion of reading and of deleting the tree.
  static constexpr int kMaxDepth = 512;

 private:
  OVOwnedPtr<OVJSONNode> root_;
};
