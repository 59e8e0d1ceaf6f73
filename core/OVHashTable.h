#pragma once
// Chained hash tables. OVHashTable owns the bucket array, counts the nodes, grows,
// iterates and clears; everything that depends on the key lives in the typed tables
// (OVHashMap: key and value per node, OVHashSet: key only) through virtual
// operations, so other key kinds derive from them and override Hash and Equal.
//
// Bucket counts are 0 until the first add and then 2^k - 1 (7, 15, 31, ...); a table
// grows when it would hold more than 2 x buckets + 2 items. Iteration runs in bucket
// order, then chain order: keys added since the last resize follow the older ones of
// their chain, and every resize reverses the relative order of the nodes that land
// in the same chain. Text written from a map lists its items in exactly this order.
//
// Nodes come from the heap, or from an OVBlockPool that carves them out of large
// blocks and frees them only all at once (for tables of plain keys).
//
// Threading: none inside the tables; a table shared between threads is guarded by its
// owner's OVCriticalSection.

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

#include "core/OVArray.h"
#include "core/OVString.h"
#include "core/OVStringManager.h"

// Hands out pieces of large blocks from the front; pieces are never returned one by
// one, only all at once with FreeAll.
class OVBlockPool {
 public:
  // blockSize: data bytes of a normal block. minimumFree: an open block with fewer
  // free bytes retires (a hash table passes its node size).
  OVBlockPool(int blockSize, int minimumFree);
  virtual ~OVBlockPool();
  OVBlockPool(const OVBlockPool&) = delete;
  OVBlockPool& operator=(const OVBlockPool&) = delete;

  // A piece of n bytes, filled from source when given, else uninitialised. Null for
  // a negative n.
  void* Alloc(const void* source, int n);
  // Frees every block and the storage of both block lists.
  void FreeAll();
  // The pool record, both block lists by capacity and every block with its header.
  size_t GetMemoryUsage() const;

  int GetOpenBlockCount() const { return openBlocks_.GetCount(); }
  int GetFullBlockCount() const { return fullBlocks_.GetCount(); }

 private:
  struct Block {
    int32_t size;  // data bytes
    int32_t free;  // data bytes not yet handed out
    unsigned char* Data() { return reinterpret_cast<unsigned char*>(this + 1); }
  };
  // Open blocks beyond this many retire as soon as they fail a request.
  static constexpr int kMaxOpenForMisfits = 8;

  static Block* NewBlock(int size);

  int blockSize_;
  int minimumFree_;
  OVPtrArray openBlocks_;  // blocks that may still serve requests
  OVPtrArray fullBlocks_;  // retired blocks
};

struct OVHashNode {
  OVHashNode* next;
};

// A traversal position: (0, null) before iteration, (-1, null) after the last node.
struct OVHashPosition {
  int bucket = 0;
  OVHashNode* node = nullptr;
};

class OVHashTable {
 public:
  // A sizeHint above 0 allocates the smallest bucket array (7 buckets) at once.
  explicit OVHashTable(int sizeHint = 0);
  // Frees the bucket array and the pool. Typed tables call RemoveAll first, while
  // their node operations are still theirs.
  virtual ~OVHashTable();
  OVHashTable(const OVHashTable&) = delete;
  OVHashTable& operator=(const OVHashTable&) = delete;

  virtual void DestroyNode(OVHashNode* node) = 0;
  virtual uint32_t BucketOf(const OVHashNode* node) const = 0;
  virtual int NodeSize() const = 0;

  // Rebuilds the bucket array for n items (n x 120 % with slack): the smallest
  // 2^k - 1 above that, k >= 3. Old chains are visited in bucket and chain order and
  // each node is pushed onto the head of its new chain.
  void Resize(int n, bool withSlack);
  static bool NeedsGrow(int itemCount, int bucketCount) {
    return bucketCount <= 0 || itemCount > 2 * bucketCount + 2;
  }

  // Releases every node and resets the pool; keeps the bucket array.
  void RemoveAll();
  // Empties the table, then takes further nodes from a pool of blockSize-byte blocks
  // (on) or from the heap again (off).
  void UseBlockPool(bool on, int blockSize);

  OVHashPosition GetFirst() const;
  // The node at position, advancing position; null at the end.
  OVHashNode* GetNext(OVHashPosition& position) const;

  size_t GetMemoryUsage() const;
  int GetCount() const { return itemCount_; }
  bool IsEmpty() const { return itemCount_ == 0; }
  int GetBucketCount() const { return bucketCount_; }
  bool HasBlockPool() const { return pool_ != nullptr; }

 protected:
  void* AllocNodeMemory(size_t size);
  void FreeNodeMemory(void* node);

  int itemCount_;
  int bucketCount_;
  OVBlockPool* pool_;
  OVHashNode** buckets_;
};

// Key rules for plain values (integers, enums, pointers): the hash is the value
// itself (its low 32 bits), equality is equality of the values.
template <typename Key>
struct OVHashKeyTraits {
  static_assert(std::is_integral_v<Key> || std::is_enum_v<Key> || std::is_pointer_v<Key>,
                "give text and other keys traits of their own");
  using Arg = Key;
  static uint32_t Hash(Key key) {
    if constexpr (std::is_pointer_v<Key>) {
      return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(key));
    } else {
      return static_cast<uint32_t>(key);
    }
  }
  static bool Equal(Key key, const Key& nodeKey) { return key == nodeKey; }
  static Arg ArgOf(const Key& key) { return key; }
};

// Text keys compared ignoring case: h = h x 65599 + fold(c) over the UTF-16 units,
// so a key and its differently cased twin share a bucket. Lookups take the text and
// copy it into a node only when one is created.
struct OVTextKeyNoCaseTraits {
  using Arg = const wchar_t*;
  static uint32_t Hash(const wchar_t* key) { return OVString::GetHash(key, true); }
  static bool Equal(const wchar_t* key, const OVString& nodeKey) {
    return OVStringManager::CompareNoCase(key, nodeKey.GetText()) == 0;
  }
  static Arg ArgOf(const OVString& key) { return key.GetText(); }
};

// Operations common to maps and sets over a node type with a `key` member.
template <typename NodeT, typename Key, typename Traits>
class OVKeyedHashTable : public OVHashTable {
 public:
  using Node = NodeT;
  using KeyArg = typename Traits::Arg;

  explicit OVKeyedHashTable(int sizeHint = 0) : OVHashTable(sizeHint) {}
  ~OVKeyedHashTable() override { RemoveAll(); }

  void DestroyNode(OVHashNode* node) override { FreeNode(static_cast<Node*>(node), true); }
  uint32_t BucketOf(const OVHashNode* node) const override {
    return Hash(Traits::ArgOf(static_cast<const Node*>(node)->key)) %
           static_cast<uint32_t>(bucketCount_);
  }
  int NodeSize() const override { return static_cast<int>(sizeof(Node)); }

  virtual uint32_t Hash(KeyArg key) const { return Traits::Hash(key); }
  virtual bool Equal(KeyArg key, const Key& nodeKey) const { return Traits::Equal(key, nodeKey); }

  // Releases what the node owns and its memory. Pool memory is only given back with
  // the whole pool, but the node's members are still destroyed so that nothing they
  // own is lost.
  virtual void FreeNode(Node* node, bool free) {
    if (!free || node == nullptr) return;
    if constexpr (!std::is_trivially_destructible_v<Node>) node->~Node();
    FreeNodeMemory(node);
  }

  virtual Node* CreateNode(KeyArg key) {
    void* memory = AllocNodeMemory(sizeof(Node));
    return new (memory) Node(key);
  }

  // The link that points to key's node; when there is none, the chain's final null
  // link if wantEmptyLink, else null. Null when the table has no buckets.
  OVHashNode** FindNode(KeyArg key, bool wantEmptyLink) const {
    if (buckets_ == nullptr || bucketCount_ <= 0) return nullptr;
    uint32_t index = Hash(key) % static_cast<uint32_t>(bucketCount_);
    OVHashNode** link = &buckets_[index];
    while (*link != nullptr) {
      if (Equal(key, static_cast<Node*>(*link)->key)) return link;
      link = &(*link)->next;
    }
    return wantEmptyLink ? link : nullptr;
  }

  // The node of key. When absent and addIfMissing, a new node is linked at the end of
  // its chain (after growing when needed) and *added is set.
  Node* FindOrAdd(KeyArg key, bool* added, bool addIfMissing = true) {
    if (added != nullptr) *added = false;
    OVHashNode** link = FindNode(key, true);
    if (link != nullptr && *link != nullptr) return static_cast<Node*>(*link);
    if (!addIfMissing) return nullptr;
    if (NeedsGrow(itemCount_ + 1, bucketCount_)) {
      Resize(itemCount_ + 1, false);
      link = FindNode(key, true);
    }
    Node* node = CreateNode(key);
    *link = node;
    ++itemCount_;
    if (added != nullptr) *added = true;
    return node;
  }

  bool Add(KeyArg key) {
    bool added = false;
    FindOrAdd(key, &added, true);
    return added;
  }

  bool Contains(KeyArg key) const {
    return FindNode(key, false) != nullptr;
  }

  bool Remove(KeyArg key) {
    OVHashNode** link = FindNode(key, false);
    if (link == nullptr) return false;
    Node* node = static_cast<Node*>(*link);
    *link = node->next;
    FreeNode(node, true);
    --itemCount_;
    return true;
  }

  Node* GetNext(OVHashPosition& position) const {
    return static_cast<Node*>(OVHashTable::GetNext(position));
  }
};

template <typename Key, typename Value>
struct OVHashMapNode : OVHashNode {
  template <typename KeyArg>
  explicit OVHashMapNode(KeyArg keyArg) : key(keyArg), value() {
    next = nullptr;
  }
  Key key;
  Value value;
};

template <typename Key>
struct OVHashSetNode : OVHashNode {
  template <typename KeyArg>
  explicit OVHashSetNode(KeyArg keyArg) : key(keyArg) {
    next = nullptr;
  }
  Key key;
};

template <typename Key, typename Value, typename Traits = OVHashKeyTraits<Key>>
class OVHashMap : public OVKeyedHashTable<OVHashMapNode<Key, Value>, Key, Traits> {
  using Base = OVKeyedHashTable<OVHashMapNode<Key, Value>, Key, Traits>;

 public:
  using typename Base::KeyArg;
  using typename Base::Node;

  explicit OVHashMap(int sizeHint = 0) : Base(sizeHint) {}

  // Copies key's value into out; out is untouched when the key is absent.
  bool Lookup(KeyArg key, Value& out) const {
    OVHashNode** link = this->FindNode(key, false);
    if (link == nullptr) return false;
    out = static_cast<Node*>(*link)->value;
    return true;
  }

  // Adds key when absent and sets its value (true). An existing key gets the value
  // only when replaceExisting (true); otherwise it keeps its value (false).
  bool SetValue(KeyArg key, const Value& value, bool replaceExisting = true) {
    bool added = false;
    Node* node = this->FindOrAdd(key, &added, true);
    if (!added && !replaceExisting) return false;
    node->value = value;
    return true;
  }
};

template <typename Key, typename Traits = OVHashKeyTraits<Key>>
class OVHashSet : public OVKeyedHashTable<OVHashSetNode<Key>, Key, Traits> {
  using Base = OVKeyedHashTable<OVHashSetNode<Key>, Key, Traits>;

 public:
  explicit OVHashSet(int sizeHint = 0) : Base(sizeHint) {}
};

// Maps and sets keyed by a pointer or a 32-bit value, hashed by the value itself.
template <typename Value>
using OVPtrKeyMap = OVHashMap<const void*, Value>;
using OVPtrSet = OVHashSet<const void*>;

// Text to text, keys compared ignoring case. Never used with a block pool.
class OVStringMap : public OVHashMap<OVString, OVString, OVTextKeyNoCaseTraits> {
 public:
  explicit OVStringMap(int sizeHint = 0) : OVHashMap(sizeHint) {}
  // Copies the key at position into out and advances; false at the end.
  bool GetNextKey(OVHashPosition& position, OVString& out) const {
    Node* node = GetNext(position);
    if (node == nullptr) return false;
    out = node->key;
    return true;
  }
  // Copies the key and the value at position and advances; false at the end, with
  // key and value untouched.
  bool GetNextPair(OVHashPosition& position, OVString& key, OVString& value) const {
    Node* node = GetNext(position);
    if (node == nullptr) return false;
    key = node->key;
    value = node->value;
    return true;
  }
};

// Set of texts compared ignoring case. Never used with a block pool.
class OVStringSet : public OVHashSet<OVString, OVTextKeyNoCaseTraits> {
 public:
  explicit OVStringSet(int sizeHint = 0) : OVHashSet(sizeHint) {}
  bool GetNextKey(OVHashPosition& position, OVString& out) const {
    Node* node = GetNext(position);
    if (node == nullptr) return false;
    out = node->key;
    return true;
  }
};

// Sets of 64-bit values (text hashes for duplicate searches), hashed by their low
// 32 bits and equal when both halves are.
class OVInt64Set : public OVHashSet<uint64_t> {
 public:
  explicit OVInt64Set(int sizeHint = 0) : OVHashSet(sizeHint) {}
};

class OVStringHashSet : public OVInt64Set {
 public:
  explicit OVStringHashSet(int sizeHint = 0) : OVInt64Set(sizeHint) {}
};
