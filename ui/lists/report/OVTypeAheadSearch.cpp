// The type-ahead search text and its clock.

#include "ui/lists/report/OVTypeAheadSearch.h"

#include "core/OVStringManager.h"

namespace {

// Type-1 character classes that count as printable above U+00FF: upper, lower, digit,
// punctuation, blank, alphabetic, defined.
constexpr WORD kPrintableClasses = C1_UPPER | C1_LOWER | C1_DIGIT | C1_PUNCT | C1_BLANK | C1_ALPHA | C1_DEFINED;

}  // namespace

bool OVTypeAheadSearch::IsPrintable(wchar_t character) {
  if (character == 0) return false;
  if (character <= 0xFF) return OVStringManager::IsPrintable(character);
  WORD type = 0;
  if (!::GetStringTypeW(CT_CTYPE1, &character, 1, &type)) return false;
  return (type & kPrintableClasses) != 0;
}

const OVString& OVTypeAheadSearch::Add(wchar_t character) {
  if (clock_ == -1) text_.Empty();
  text_ += character;
  clock_ = 0;
  return text_;
}

bool OVTypeAheadSearch::Step() {
  if (clock_ == -1) return false;
  clock_ += kStepMs;
  if (clock_ < kEndMs) return false;
  clock_ = -1;
  return true;
}
