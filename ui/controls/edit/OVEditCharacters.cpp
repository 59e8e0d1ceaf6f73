// Character edges in the edit field's UTF-16 texts.

#include "ui/controls/edit/OVEditCharacters.h"

#include <windows.h>

#include <algorithm>

namespace ovui {

// Finds character edges in UTF-16 text: both stepping functions bring the offset inside the text,
// then ask SplitsCharacter whether a step of one unit would land inside a surrogate pair, and if
// so step two.
bool SplitsCharacter(const OVString& text, int offset) {
  return offset > 0 && offset < text.GetLength() && IS_HIGH_SURROGATE(text[offset - 1]) &&
         IS_LOW_SURROGATE(text[offset]);
}

int NextCharacterOffset(const OVString& text, int offset) {
  const int length = text.GetLength();
  offset = std::clamp(offset, 0, length);
  if (offset == length) return length;
  // With a pair at units 1 and 2, a step from 1 would land on 2, so it goes to 3.
  return SplitsCharacter(text, offset + 1) ? offset + 2 : offset + 1;
}

int PreviousCharacterOffset(const OVString& text, int offset) {
  offset = std::clamp(offset, 0, text.GetLength());
  if (offset == 0) return 0;
  return SplitsCharacter(text, offset - 1) ? offset - 2 : offset - 1;
}

}  // namespace ovui
