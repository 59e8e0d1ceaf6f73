#pragma once
// OVBStr: owner of one COM BSTR. The destructor frees it with SysFreeString, so a
// BSTR that a COM call or an outside module hands back cannot leak.
//
// Threading: an OVBStr belongs to the thread that holds it; it shares nothing.

#include <windows.h>
#include <oleauto.h>

class OVBStr {
 public:
  OVBStr() = default;
  explicit OVBStr(BSTR text) : text_(text) {}  // takes ownership
  ~OVBStr() { Free(); }
  OVBStr(const OVBStr&) = delete;
  OVBStr& operator=(const OVBStr&) = delete;

  BSTR Get() const { return text_; }
  // Frees the held BSTR and gives the slot to a call that returns a BSTR through an
  // out argument.
  BSTR* Receive() {
    Free();
    return &text_;
  }
  // Gives up ownership without freeing.
  BSTR Detach() {
    BSTR text = text_;
    text_ = nullptr;
    return text;
  }
  void Free() {
    if (text_ != nullptr) SysFreeString(text_);
    text_ = nullptr;
  }

 private:
  BSTR text_ = nullptr;
};
