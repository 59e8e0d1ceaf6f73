#include "core/OVStringSink.h"

#include <cwchar>

const wchar_t* OVStringSink::GetText() { return target_->GetText(); }

void OVStringSink::SetText(const wchar_t* text, int length) {
  // A null text reads as the empty text, whatever the length says.
  if (text == nullptr) {
    target_->Empty();
    return;
  }
  if (length < 0) length = static_cast<int>(std::wcslen(text));
  if (length < 1) {
    target_->Empty();
    return;
  }
  // The text may point into the target's own buffer: build apart, then take it.
  OVString copy;
  wchar_t* buffer = copy.LockBuffer(length, true, false);
  std::wmemcpy(buffer, text, static_cast<size_t>(length));
  copy.ReleaseBuffer(length);
  *target_ = copy;
}

void OVStringSink::Clear() { target_->Empty(); }

wchar_t* OVStringSink::LockBuffer(int minCharacters, bool keepText) {
  return target_->LockBuffer(minCharacters, false, keepText);
}

void OVStringSink::ReleaseBuffer(int length) { target_->ReleaseBuffer(length); }
