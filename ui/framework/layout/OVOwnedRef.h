#pragma once
// OVOwnedRef<T>: holds an object of the image module (a font, a picture) that may or may
// not belong to the holder. Release destroys an owned object through its own Destroy(1)
// and empties the holder; so does the destructor.
//
// Threading: one thread at a time.

template <typename T>
class OVOwnedRef {
 public:
  OVOwnedRef() = default;
  OVOwnedRef(const OVOwnedRef&) = delete;
  OVOwnedRef& operator=(const OVOwnedRef&) = delete;
  ~OVOwnedRef() { Release(); }

  // Releases what was held, then holds object (owned or not).
  void Set(T* object, bool owned) {
    if (object == object_ && owned == owned_) return;
    Release();
    object_ = object;
    owned_ = owned;
  }
  void Release() {
    T* object = object_;
    bool owned = owned_;
    object_ = nullptr;
    owned_ = false;
    if (owned && object != nullptr) object->Destroy(1);
  }

  T* Get() const { return object_; }
  bool IsOwned() const { return owned_; }

 private:
  T* object_ = nullptr;
  bool owned_ = false;
};
