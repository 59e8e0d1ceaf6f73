#pragma once
// Single-pointer owners. Each remembers whether it owns what it holds (bit 0 of its
// flags) and whether that was allocated in array form (bit 1), and deletes or frees
// an owned pointee when it is reset, reassigned or destroyed.
//
// Threading: none; an owner is used by one thread at a time.

#include <cstdint>
#include <type_traits>

enum : uint32_t {
  kOVOwnedFlag = 0x1,      // the holder deletes what it holds
  kOVArrayFormFlag = 0x2,  // allocated with array new
};

// Owner of one object, or of an array of objects made with array new (the element
// count is the one the allocation keeps).
template <typename T>
class OVOwnedPtr {
 public:
  OVOwnedPtr() = default;
  OVOwnedPtr(T* pointer, bool arrayForm, bool owned) { Assign(pointer, arrayForm, owned); }
  OVOwnedPtr(const OVOwnedPtr&) = delete;
  OVOwnedPtr& operator=(const OVOwnedPtr&) = delete;
  ~OVOwnedPtr() { Reset(); }

  // Forgets the pointer first (so the pointee's destructor never sees itself still
  // held), then deletes it when owned: every element of an array-form pointee, or
  // the single object.
  void Reset() {
    // Deleting an incomplete type skips its destructor, and deleting an object of a
    // derived class as a T skips the derived destructor unless T's is virtual.
    static_assert(sizeof(T) > 0, "OVOwnedPtr deletes a T: T must be complete where the owner is made or destroyed");
    static_assert(!std::is_polymorphic_v<T> || std::has_virtual_destructor_v<T> || std::is_final_v<T>,
                  "OVOwnedPtr deletes a T with virtual functions: give T a virtual destructor");
    T* old = pointer_;
    if (old == nullptr) return;
    pointer_ = nullptr;
    if ((flags_ & kOVOwnedFlag) == 0) return;
    if ((flags_ & kOVArrayFormFlag) != 0) {
      delete[] old;
    } else {
      delete old;
    }
  }

  // Releases the old pointee, then holds pointer with the given flags. Assigning the
  // pointer already held only changes the flags: releasing it first would leave the
  // holder with a dangling pointer.
  void Assign(T* pointer, bool arrayForm, bool owned) {
    if (pointer == nullptr || pointer != pointer_) Reset();
    flags_ = (arrayForm ? kOVArrayFormFlag : 0u) | (owned ? kOVOwnedFlag : 0u);
    pointer_ = pointer;
  }
  // Assign under its two other names.
  void Set(T* pointer, bool arrayForm, bool owned) { Assign(pointer, arrayForm, owned); }
  void Attach(T* pointer, bool arrayForm, bool owned) { Assign(pointer, arrayForm, owned); }

  // Gives the pointer up without deleting it: the holder is empty afterwards and the
  // caller answers for the pointee (null when nothing was held).
  T* Release() {
    T* pointer = pointer_;
    pointer_ = nullptr;
    return pointer;
  }

  T* Get() const { return pointer_; }
  T* operator->() const { return pointer_; }
  T& operator*() const { return *pointer_; }
  explicit operator bool() const { return pointer_ != nullptr; }
  uint32_t GetFlags() const { return flags_; }
  bool IsOwned() const { return (flags_ & kOVOwnedFlag) != 0; }
  bool IsArrayForm() const { return (flags_ & kOVArrayFormFlag) != 0; }

 private:
  T* pointer_ = nullptr;
  uint32_t flags_ = 0;
};

// Owner of a raw 8-bit character block (UTF-8 or code-page text); bit 1 selects array
// delete over scalar delete.
class OVOwnedChars {
 public:
  OVOwnedChars() = default;
  OVOwnedChars(char* pointer, bool arrayForm, bool owned) { Assign(pointer, arrayForm, owned); }
  OVOwnedChars(const OVOwnedChars&) = delete;
  OVOwnedChars& operator=(const OVOwnedChars&) = delete;
  ~OVOwnedChars() { Reset(); }

  void Reset() {
    char* old = pointer_;
    pointer_ = nullptr;
    if (old == nullptr || (flags_ & kOVOwnedFlag) == 0) return;
    if ((flags_ & kOVArrayFormFlag) != 0) {
      delete[] old;
    } else {
      delete old;
    }
  }

  // Frees the old block (unless it is the one being assigned), then holds pointer.
  void Assign(char* pointer, bool arrayForm, bool owned) {
    if (pointer == nullptr || pointer != pointer_) Reset();
    flags_ = (arrayForm ? kOVArrayFormFlag : 0u) | (owned ? kOVOwnedFlag : 0u);
    pointer_ = pointer;
  }

  char* Get() const { return pointer_; }
  uint32_t GetFlags() const { return flags_; }

 private:
  char* pointer_ = nullptr;
  uint32_t flags_ = 0;
};
