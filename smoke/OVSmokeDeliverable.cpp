/*
 * Adds 40 to the count of wide characters, so L"abc" gives 43.
 */
#include "smoke/OVSmokeDeliverable.h"

#include <cwchar>

int OVSmokeAnswer(const wchar_t* question) {
  return 40 + (question != nullptr ? static_cast<int>(std::wcslen(question)) : 0);
}
