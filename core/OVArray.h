#pragma once
// The growable array family. Every list of the system is one contiguous block of
// elements with a count, a capacity and one shared growth rule (OVArray); the typed
// arrays differ only in what happens to an element when it is replaced or removed,
// which each kind states through its virtual SetAt and DestroyElement.
//
// Element slots are plain memory: the block is allocated with array new of bytes and
// elements are moved with memcpy/memmove, so only trivially copyable values (or values
// that are relocatable bit by bit, such as a one-pointer string) may be stored.
//
// Threading: none. An array is used by one thread at a time, or under the lock of the
// object that holds it.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

// Count, capacity and growth step shared by every typed array.
struct OVArray {
  int count;     // live elements
  int capacity;  // element slots in the block
  int growBy;    // -1 (or any value below 1): automatic steps; above 0: fixed step

  void InitSize() {
    count = 0;
    capacity = 0;
    growBy = -1;
  }

  // Capacity to allocate for `needed` elements. Automatic growth steps through 4, 64,
  // 256, 1024, 4096, 16384 and 65536 slots and then adds 65536 to what is needed; a
  // fixed step g gives the smallest multiple of g strictly above `needed`.
  int GetGrowCapacity(int needed) const;

  // Makes room for `needed` elements in the block *block points to. Never shrinks and
  // never moves a block that already has room (not even when `exact` is set). A new
  // block holds exactly `needed` slots when `exact`, else GetGrowCapacity(needed);
  // the live elements are carried over when `keepOld`, and the slots from count up to
  // the new capacity are zeroed when `zeroNewSlots`. count is not changed.
  void Reserve(void** block, int elementSize, int needed, bool exact, bool zeroNewSlots,
               bool keepOld);

  // Frees a block made by Reserve (null is ignored).
  static void FreeBlock(void* block);
};

// Typed array over OVArray. T must be trivially copyable in the sense above.
template <typename T>
class OVTypedArray {
 public:
  OVTypedArray() : data_(nullptr) { array_.InitSize(); }
  OVTypedArray(const OVTypedArray&) = delete;
  OVTypedArray& operator=(const OVTypedArray&) = delete;

  // Kinds whose DestroyElement releases something call RemoveAll(true) in their own
  // destructor: by the time this one runs their override is gone.
  virtual ~OVTypedArray() { RemoveAll(true); }

  // Stores value in slot index (below capacity, not checked), after releasing the old
  // element when destroyOld is set.
  virtual void SetAt(int index, const T& value, bool destroyOld) {
    if (destroyOld) DestroyElement(index);
    data_[index] = value;
  }

  // Releases whatever the element at index owns; plain values own nothing.
  virtual void DestroyElement(int /*index*/) {}

  int GetCount() const { return array_.count; }
  int GetCapacity() const { return array_.capacity; }
  int GetGrowBy() const { return array_.growBy; }
  // A value above 0 makes the array grow in multiples of it; -1 restores automatic steps.
  void SetGrowBy(int growBy) { array_.growBy = growBy; }
  bool IsEmpty() const { return array_.count == 0; }

  T* GetData() { return data_; }
  const T* GetData() const { return data_; }

  // Address of slot index, without a range check.
  T* ElementAt(int index) { return data_ + index; }
  const T* ElementAt(int index) const { return data_ + index; }
  T& operator[](int index) { return data_[index]; }
  const T& operator[](int index) const { return data_[index]; }

  void Reserve(int needed, bool exact, bool zeroNewSlots, bool keepOld) {
    array_.Reserve(reinterpret_cast<void**>(&data_), static_cast<int>(sizeof(T)), needed,
                   exact, zeroNewSlots, keepOld);
  }

  // Appends value; returns its index.
  int Add(const T& value) {
    // value may be one of this array's elements: copy it before the block can move.
    const T held = value;
    Reserve(array_.count + 1, false, false, true);
    int index = array_.count;
    data_[index] = held;
    array_.count = index + 1;
    return index;
  }

  // Inserts value at index clamped into 0..count; returns the index used.
  int InsertAt(int index, const T& value) {
    // value may be one of this array's elements, which growth frees and the shift moves.
    const T held = value;
    Reserve(array_.count + 1, false, true, true);
    if (index < 0) index = 0;
    if (index > array_.count) index = array_.count;
    if (index < array_.count) {
      std::memmove(static_cast<void*>(data_ + index + 1), static_cast<const void*>(data_ + index),
                   static_cast<size_t>(array_.count - index) * sizeof(T));
    }
    data_[index] = held;
    ++array_.count;
    return index;
  }

  // Removes n elements from index. Out-of-range starts and n <= 0 change nothing; n is
  // cut to the elements that exist. The vacated slots up to capacity read as zero.
  void RemoveAt(int index, int n = 1) {
    if (index < 0 || n <= 0 || index >= array_.count) return;
    if (n > array_.count - index) n = array_.count - index;
    for (int i = index; i < index + n; ++i) DestroyElement(i);
    int tail = array_.count - index - n;
    if (tail > 0) {
      std::memmove(static_cast<void*>(data_ + index), static_cast<const void*>(data_ + index + n),
                   static_cast<size_t>(tail) * sizeof(T));
    }
    array_.count -= n;
    std::memset(static_cast<void*>(data_ + array_.count), 0,
                static_cast<size_t>(array_.capacity - array_.count) * sizeof(T));
  }

  // Releases every element and sets count 0; frees the block only when freeBlock.
  void RemoveAll(bool freeBlock = true) {
    for (int i = 0; i < array_.count; ++i) DestroyElement(i);
    if (freeBlock) {
      OVArray::FreeBlock(data_);
      data_ = nullptr;
      array_.capacity = 0;
    }
    array_.count = 0;
  }

 protected:
  OVArray array_;
  T* data_;
};

// Signed 32-bit integers.
class OVIntArray : public OVTypedArray<int> {
 public:
  // Sets every live element to value.
  void Fill(int value);

  // Empties the array (freeing its block), then adds one integer per part of text
  // between occurrences of separator. Each part is read as a decimal number and
  // truncated; an empty part in the middle gives 0, a trailing empty part is not
  // added. Always true.
  bool ParseNumbers(const wchar_t* text, wchar_t separator);

  // Fits column widths into available pixels and stores the result in this array
  // (widths may be this array). kept: indexes whose width stays (null: none). Too wide:
  // proportional scales the free columns into what the kept ones leave (at least 0);
  // otherwise the widest free column loses a pixel at a time until the total fits or no
  // free column has a pixel left. Room left: kind 0 spreads available evenly when every
  // column at the widest width fits, else as kind 1; kind 1 gives the free columns the
  // room in equal parts; kind 2 keeps the widths; kind 3 keeps them and ends at once.
  // Except for that early end, with two columns or more the last one then takes what
  // the others leave of available. False for no widths.
  bool ShrinkToFit(int available, const OVIntArray& widths, int kind, bool proportional, const OVIntArray* kept);
};

// Raw pointers, never owned.
class OVPtrArray : public OVTypedArray<void*> {};

// Two signed 32-bit integers (an index and a position, for instance).
struct OVIntPair {
  int first = -1;
  int second = -1;
  bool operator==(const OVIntPair&) const = default;
};

class OVPairArray : public OVTypedArray<OVIntPair> {
 public:
  // Appends a pair that reads (-1, -1) until it is set; returns its index.
  int AddEmpty() { return Add(OVIntPair{}); }

  // The element at index when 0 <= index < count, else fallback.
  OVIntPair GetOr(int index, OVIntPair fallback) const {
    return (index >= 0 && index < array_.count) ? data_[index] : fallback;
  }
};

// Pointers to objects. Owning (the default) means that removing, replacing with
// destroyOld, RemoveAll and destruction delete each non-null element; a non-owning
// array only forgets them.
template <typename T>
class OVObjArray : public OVTypedArray<T*> {
 public:
  explicit OVObjArray(bool ownsElements = true) : ownsElements_(ownsElements) {}
  ~OVObjArray() override { this->RemoveAll(true); }

  void DestroyElement(int index) override {
    // An element may be of a class derived from T, whose destructor deleting it as a T
    // runs only when T's is virtual; a final T has no derived classes.
    static_assert(!std::is_polymorphic_v<T> || std::has_virtual_destructor_v<T> || std::is_final_v<T>,
                  "an owning OVObjArray deletes a T with virtual functions: give T a virtual destructor");
    if (!ownsElements_) return;
    T* element = this->data_[index];
    this->data_[index] = nullptr;
    delete element;
  }

  bool OwnsElements() const { return ownsElements_; }
  void SetOwnsElements(bool owns) { ownsElements_ = owns; }

 private:
  bool ownsElements_;
};

// A block of 32-bit integers seen as a matrix with a fixed column count; owns nothing.
struct OVIntMatrix {
  int* data = nullptr;
  int columns = 0;

  int* CellAt(int column, int row) const { return data + column + row * columns; }
  int* RowAt(int row) const { return data + row * columns; }
};
