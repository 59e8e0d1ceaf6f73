// Tokens and positions of the edit control's text.

#include "ui/controls/edit/OVEditToken.h"

#include <cstring>

#include "ui/controls/edit/OVEditCore.h"

// Supplies the token defaults and the moves of a position. The base answers emptiness and length
// through the virtual GetText, so a new kind of token gets both from its text alone. A position
// holds no text: it asks its owner for tokens, leaves moves inside a token to the owner and
// crosses token borders itself.
const char* OVEditCtrlToken::GetClassName() const { return "OVEditCtrlToken"; }

bool OVEditCtrlToken::IsKindOf(const char* className) const {
  return className != nullptr && std::strcmp(className, "OVEditCtrlToken") == 0;
}

bool OVEditCtrlToken::IsEmpty() const { return GetText().GetLength() == 0; }

int OVEditCtrlToken::GetLength() const { return GetText().GetLength(); }

bool OVEditCtrlToken::IsSpecial() const { return false; }

bool OVEditCtrlToken::IsLink() const { return false; }

const char* OVEditCtrlTextToken::GetClassName() const { return "OVEditCtrlTextToken"; }

bool OVEditCtrlTextToken::IsKindOf(const char* className) const {
  return (className != nullptr && std::strcmp(className, "OVEditCtrlTextToken") == 0) ||
         OVEditCtrlToken::IsKindOf(className);
}

bool OVEditCtrlTextToken::SetText(const OVString& value) {
  text = value;
  return true;
}

OVEditCtrlToken* OVEditCtrlTextToken::Clone() const { return new OVEditCtrlTextToken(kind, text); }

// Only the token index is checked, not the offset.
bool OVEditPosition::IsValid() const { return owner != nullptr && token >= 0 && token < owner->GetTokenCount(); }

bool OVEditPosition::MoveBy(int count, int flags) {
  if (!IsValid()) return false;
  return owner->MovePosition(*this, count, flags);
}

bool OVEditPosition::StepToken(int direction) {
  if (!IsValid()) return false;
  if (direction < 0) {
    if (token == 0) return false;
    // Both arguments are worked out before Set changes token, so the length belongs to the
    // previous token.
    Set(token - 1, owner->GetToken(token - 1)->GetLength());
    return true;
  }
  if (token + 1 >= owner->GetTokenCount()) return false;
  Set(token + 1, 0);
  return true;
}
