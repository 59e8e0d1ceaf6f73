// Text comparison, search and translation of the tools module. Case is folded by the
// string manager's rule, so that the service agrees with the product's own
// case-insensitive comparisons.

#include "modules/tools/OVToolsModule.h"

#include <vector>

#include "core/OVStringManager.h"
#include "core/OVStringSink.h"
#include "modules/OVModuleJournal.h"

namespace {

const wchar_t* OrEmpty(const wchar_t* text) { return text != nullptr ? text : L""; }

bool IgnoresCase(int flags) { return (flags & OVTextService::kIgnoreCase) != 0; }

wchar_t Fold(wchar_t c, bool ignoreCase) { return ignoreCase ? OVStringManager::FoldChar(c) : c; }

bool IsAsciiDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

int Sign(int difference) { return difference < 0 ? -1 : (difference > 0 ? 1 : 0); }

// The letters with marks that the mark-blind search maps: Latin-1 and Latin Extended-A
// and -B, where the names of music and folders mostly carry them.
constexpr wchar_t kFirstMarked = 0x00C0;
constexpr wchar_t kLastMarked = 0x024F;

// A letter without its marks (the first unit of its canonical decomposition); other
// characters stay as they are.
wchar_t BaseLetter(wchar_t c) {
  if (c < kFirstMarked || c > kLastMarked) return c;
  static const std::vector<wchar_t> table = [] {
    std::vector<wchar_t> bases(kLastMarked - kFirstMarked + 1);
    for (wchar_t letter = kFirstMarked; letter <= kLastMarked; ++letter) {
      wchar_t decomposed[8] = {};
      const int length = FoldStringW(MAP_COMPOSITE, &letter, 1, decomposed, 8);
      bases[letter - kFirstMarked] = length > 0 ? decomposed[0] : letter;
    }
    return bases;
  }();
  return table[c - kFirstMarked];
}

// A match at start begins a word: the text's start or after a character that is
// neither a letter nor a digit.
bool StartsWord(const wchar_t* text, int start) { return start == 0 || !IsCharAlphaNumericW(text[start - 1]); }

}  // namespace

int TextService::GetCompareFlags(int) { return 1; }

int TextService::Compare(const wchar_t* a, const wchar_t* b, int length, int flags) {
  a = OrEmpty(a);
  b = OrEmpty(b);
  bool ignoreCase = IgnoresCase(flags);
  for (int i = 0; length < 0 || i < length; ++i) {
    wchar_t ca = Fold(a[i], ignoreCase);
    wchar_t cb = Fold(b[i], ignoreCase);
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == L'\0') break;
  }
  return 0;
}

int TextService::CompareNatural(const wchar_t* a, const wchar_t* b, int flags, int length) {
  a = OrEmpty(a);
  b = OrEmpty(b);
  bool ignoreCase = IgnoresCase(flags);
  // Both ends are limited by length (units of each text).
  auto ended = [length](const wchar_t* text, int i) { return text[i] == L'\0' || (length >= 0 && i >= length); };
  int i = 0;
  int j = 0;
  while (!ended(a, i) && !ended(b, j)) {
    if (IsAsciiDigit(a[i]) && IsAsciiDigit(b[j])) {
      // Digit runs compare by value: leading zeros do not count, a longer run is larger,
      // runs of one length compare digit by digit.
      while (a[i] == L'0' && !ended(a, i + 1) && IsAsciiDigit(a[i + 1])) ++i;
      while (b[j] == L'0' && !ended(b, j + 1) && IsAsciiDigit(b[j + 1])) ++j;
      int runA = 0;
      while (!ended(a, i + runA) && IsAsciiDigit(a[i + runA])) ++runA;
      int runB = 0;
      while (!ended(b, j + runB) && IsAsciiDigit(b[j + runB])) ++runB;
      if (runA != runB) return runA < runB ? -1 : 1;
      for (int k = 0; k < runA; ++k) {
        if (a[i + k] != b[j + k]) return a[i + k] < b[j + k] ? -1 : 1;
      }
      i += runA;
      j += runB;
      continue;
    }
    wchar_t ca = Fold(a[i], ignoreCase);
    wchar_t cb = Fold(b[j], ignoreCase);
    if (ca != cb) return ca < cb ? -1 : 1;
    ++i;
    ++j;
  }
  bool endA = ended(a, i);
  bool endB = ended(b, j);
  if (endA && endB) return 0;
  return endA ? -1 : 1;
}

int TextService::CompareWithMode(const wchar_t* a, const wchar_t* b, int mode, int flags,
                                 int length) {
  if (mode == 4) return Sign(CompareNatural(a, b, flags, length));
  return Sign(Compare(a, b, length, flags));
}

int TextService::Find(const wchar_t* text, const wchar_t* pattern, int flags) {
  text = OrEmpty(text);
  pattern = OrEmpty(pattern);
  if (pattern[0] == L'\0') return 0;
  bool ignoreCase = IgnoresCase(flags);
  bool ignoreMarks = (flags & kFindIgnoreMarks) != 0;
  auto same = [&](wchar_t a, wchar_t b) {
    if (ignoreMarks) {
      a = BaseLetter(a);
      b = BaseLetter(b);
    }
    return Fold(a, ignoreCase) == Fold(b, ignoreCase);
  };
  for (int start = 0; text[start] != L'\0'; ++start) {
    if ((flags & kFindAtStart) != 0 && start > 0) return -1;
    int k = 0;
    while (pattern[k] != L'\0' && text[start + k] != L'\0' && same(text[start + k], pattern[k])) ++k;
    if (pattern[k] == L'\0' && ((flags & kFindAtWordStart) == 0 || StartsWord(text, start))) return start;
    if (text[start + k] == L'\0' && pattern[k] != L'\0') return -1;
  }
  return -1;
}

bool TextService::MatchesSearch(const wchar_t* text, const wchar_t* search) {
  return Find(text, search, kIgnoreCase) >= 0;
}

bool TextService::IsNumber(const wchar_t* text) {
  text = OrEmpty(text);
  int i = (text[0] == L'-' || text[0] == L'+') ? 1 : 0;
  int digits = 0;
  int separators = 0;
  for (; text[i] != L'\0'; ++i) {
    if (IsAsciiDigit(text[i])) {
      ++digits;
    } else if ((text[i] == L'.' || text[i] == L',') && separators == 0) {
      ++separators;
    } else {
      return false;
    }
  }
  return digits > 0;
}

void Translator::Translate(OVStringSink* text) {
  if (marking_) Mark(text, nullptr);
}

void Translator::TranslateWithContext(OVStringSink* text, int contextId) {
  if (marking_) Mark(text, std::to_wstring(contextId).c_str());
}

void Translator::ReadAutomationFromEnvironment() {
  marking_ = GetEnvironmentVariableW(L"OV_TRANSLATOR_AUTOMATION", nullptr, 0) != 0;
}

void Translator::Mark(OVStringSink* text, const wchar_t* context) {
  if (text == nullptr) return;
  std::wstring marked = L"[[";
  if (context != nullptr) marked.append(context).append(L":");
  marked.append(text->GetText()).append(L"]]");
  text->SetText(marked.data(), static_cast<int>(marked.size()));
}

bool Translator::GetLanguageName(BSTR* out) {
  std::wstring language = data_.Get(L"Product", L"Language");
  // The product's texts are written in English; that is the language without a
  // translation.
  return StoreText(out, language.empty() ? std::wstring(L"English") : language);
}

void Translator::TranslateWindow(HWND) {}

void Translator::ShowLanguageSelection() { ovjournal::Append(L"tools:ShowLanguageSelection"); }
