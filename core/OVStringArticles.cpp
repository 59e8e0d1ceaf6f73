// Articles, capitals and spacing: the small English rules by which names of artists,
// albums and titles are sorted, compared and shown (The Beatles <-> Beatles, The;
// helloWorld -> hello World; runs of dashes and spaces tidied).

#include <climits>
#include <cwctype>
#include <string>

#include "core/OVString.h"
#include "core/OVStringArray.h"
#include "core/OVStringManager.h"

namespace {

// The articles in the order every rule tries them; "the" alone with theOnly.
constexpr const wchar_t* kArticles[] = {L"the", L"an", L"a"};

int ArticleCount(bool theOnly) { return theOnly ? 1 : 3; }

// Characters a sort key passes over at its start, one per bit of meaning:
//   ! " # $ '  quotes and marks put in front of names to sort them first
//   ( ) [ ]    brackets around a leading remark
//   * ? _      placeholders
constexpr wchar_t kLeadingSymbols[] = L"!\"#$'()*?[]_";

bool IsLeadingSymbol(wchar_t c) {
  for (const wchar_t* s = kLeadingSymbols; *s != 0; ++s) {
    if (*s == c) return true;
  }
  return false;
}

// Characters after which an upper-case letter starts no new word: the word already
// stands apart or is joined on purpose.
bool JoinsUpperCase(wchar_t c) {
  return c == L' ' || c == L'"' || c == L'\'' || c == L'(' || c == L'-' || c == L'_';
}

// Replaces find by replacement until the text holds no find.
void ReplaceUntilGone(OVString& text, const wchar_t* find, const wchar_t* replacement) {
  while (text.Replace(find, replacement) > 0) {
  }
}

}  // namespace

// ---- Articles ----

int OVString::ArticleLength(const wchar_t* text, bool theOnly) {
  if (text == nullptr) return 0;
  for (int i = 0; i < ArticleCount(theOnly); ++i) {
    const int length = ovcore::TextLengthOrZero(kArticles[i]);
    if (OVStringManager::CompareNoCaseN(text, kArticles[i], length) == 0 && text[length] == L' ') {
      return length + 1;
    }
  }
  return 0;
}

bool OVString::BeginsWithArticle(bool theOnly) const { return ArticleLength(text_, theOnly) > 0; }

bool OVString::EndsWithArticle(bool theOnly) const {
  for (int i = 0; i < ArticleCount(theOnly); ++i) {
    const OVString ending = OVString(L", ") + kArticles[i];
    if (EndsWith(ending, true)) return true;
  }
  return false;
}

int OVString::ArticlePosition(bool theOnly) const {
  if (EndsWithArticle(theOnly)) return 1;
  return BeginsWithArticle(theOnly) ? -1 : 0;
}

void OVString::MoveTrailingArticle(const wchar_t* word) {
  const int wordLength = ovcore::TextLengthOrZero(word);
  const int length = GetLength();
  // The word, ", " in front of it and at least one character before the comma.
  if (wordLength == 0 || length < wordLength + 3) return;
  if (!EndsWith(word, true)) return;
  const int comma = length - wordLength - 2;
  if (text_[comma] != L',' || text_[comma + 1] != L' ') return;
  OVString moved = Right(wordLength);
  moved.AppendChar(L' ');
  moved.Append(Left(comma));
  *this = moved;
}

void OVString::MoveTrailingArticles(bool theOnly) {
  for (int i = 0; i < ArticleCount(theOnly); ++i) MoveTrailingArticle(kArticles[i]);
}

void OVString::MoveLeadingArticleToEnd(const wchar_t* word) {
  const int wordLength = ovcore::TextLengthOrZero(word);
  if (wordLength == 0 || GetLength() <= wordLength) return;
  if (OVStringManager::CompareNoCaseN(text_, word, wordLength) != 0 || text_[wordLength] != L' ') return;
  OVString moved = MidToEnd(wordLength + 1);
  moved.AppendText(L", ");
  moved.Append(Left(wordLength));
  *this = moved;
}

void OVString::MoveLeadingArticles(bool theOnly) {
  for (int i = 0; i < ArticleCount(theOnly); ++i) MoveLeadingArticleToEnd(kArticles[i]);
}

void OVString::RemoveLeadingArticle(bool theOnly) {
  const int length = ArticleLength(text_, theOnly);
  if (length > 0) RemoveLeft(length);
}

int OVString::RemoveArticles(bool theOnly) {
  RemoveLeadingArticle(theOnly);
  return RemoveTrailingArticle(theOnly);
}

int OVString::CountLeadingSymbols(const wchar_t* text) {
  int count = 0;
  if (text == nullptr) return 0;
  while (text[count] != 0 && IsLeadingSymbol(text[count])) ++count;
  return count;
}

// ---- Capitals and spacing ----

void OVString::CapitalizeFirstLetter() {
  const int length = GetLength();
  for (int i = 0; i < length; ++i) {
    const wchar_t c = text_[i];
    if (c >= L'0' && c <= L'9') return;
    const wchar_t upper = static_cast<wchar_t>(std::towupper(c));
    if (upper == OVStringManager::FoldChar(c)) continue;  // no case: space, punctuation
    SetAt(i, upper);
    if (upper == L'I') return;
    if (i + 2 < length && text_[i + 1] == L'\'') {
      SetAt(i + 2, static_cast<wchar_t>(std::towupper(text_[i + 2])));
    }
    return;
  }
}

void OVString::SeparateWords() {
  const int length = GetLength();
  if (length < 2) return;
  std::wstring built;
  built.reserve(static_cast<size_t>(length) + 8);
  built.push_back(text_[0]);
  for (int i = 1; i < length; ++i) {
    const wchar_t c = text_[i];
    const wchar_t before = text_[i - 1];
    bool space = false;
    if (OVStringManager::IsUpper(c)) {
      const wchar_t after = GetAt(i + 1);
      if (JoinsUpperCase(before) || (before == L'c' && i >= 2 && text_[i - 2] == L'M')) {
        space = false;  // McDonald
      } else if (before == L'.') {
        space = after != L'.' && GetAt(i + 2) != L'.';  // U.S.A.
      } else if (OVStringManager::IsUpper(before)) {
        space = !(after == 0 || after == L'-' || after == L'_' || OVStringManager::IsUpper(after));
      } else {
        space = true;
      }
    } else if (OVStringManager::IsDigit(c)) {
      space = !OVStringManager::IsDigit(before) && before != L'.' && before != L' ' && before != L',';
    }
    if (space) built.push_back(L' ');
    built.push_back(c);
  }
  if (static_cast<int>(built.size()) != length) {
    *this = OVString(built.c_str(), static_cast<int>(built.size()));
  }
}

void OVString::CollapseSpaces() { ReplaceUntilGone(*this, L"  ", L" "); }

void OVString::UnderscoresToSpaces() { ReplaceChar(L'_', L' '); }

void OVString::TidyDashesAndSpaces() {
  Replace(L"--", L"-");
  Replace(L"- -", L"-");
  ReplaceUntilGone(*this, L"  ", L" ");
  ReplaceUntilGone(*this, L"( ", L"(");
  ReplaceUntilGone(*this, L" )", L")");
}

bool OVString::IsSimilar(const OVString& other) const {
  const int limit = GetLength() / 4 < 3 ? GetLength() / 4 : 3;
  // EditDistance answers INT_MAX for every distance above its limit, so asking with
  // the limit itself gives the same answer as asking for the full distance.
  return EditDistance(other, limit) <= limit;
}

void OVString::BreakIntoParagraphs(int sentencesPerParagraph, const OVString& separator) {
  if (sentencesPerParagraph < 1) return;
  OVStringArray sentences;
  SplitSentences(sentences);
  OVString joined;
  for (int i = 0, n = sentences.GetCount(); i < n; ++i) {
    joined.Append(sentences[i]);
    if ((i + 1) % sentencesPerParagraph == 0 && i + 1 < n) joined.Append(separator);
  }
  *this = joined;
}
