/*
 * Converts a string's text into holders that own the copy.
 */
#include "core/OVTextHolders.h"

#include "core/OVString.h"

int OVString::ToOwnedWide(OVOwnedPtr<wchar_t>& holder) const {
  // The flags mark the block as owned and array-allocated, so it is freed with delete[].
  holder.Assign(ToNewWideCopy(), true, true);
  return GetLength();
}

OVWideHolder::OVWideHolder(const OVString& text) { text.ToOwnedWide(*this); }

OVUtf8Holder::OVUtf8Holder(const OVString& text) { text.ToUTF8(*this); }

OVCodePageHolder::OVCodePageHolder(const OVString& text, int codePage) { text.ToMultiByte(*this, codePage); }
