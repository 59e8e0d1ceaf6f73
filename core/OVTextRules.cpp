// Text rules for titles and names of media: the longest common subsequence in linear
// memory, the edit distance with a cut-off, title casing by word lists, the clean-up
// of titles and brackets, sentences, plurals and trailing articles.

#include "core/OVTextRules.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <string>

#include "core/OVStringArray.h"
#include "core/OVStringManager.h"

namespace {

// A buffer of count elements on the stack when it is small, on the heap otherwise: the
// edit distance is asked for many short pairs, where an allocation per call would cost
// more than the comparison.
template <typename T, int kInline>
class LocalBuffer {
 public:
  explicit LocalBuffer(int count) {
    if (count > kInline) {
      heap_.reset(new T[static_cast<size_t>(count)]);
      data_ = heap_.get();
    }
  }
  T* Get() { return data_; }

 private:
  T inline_[kInline];
  std::unique_ptr<T[]> heap_;
  T* data_ = inline_;
};

// The folded units of text into out (count units).
void FoldInto(const wchar_t* text, int count, wchar_t* out) {
  for (int i = 0; i < count; ++i) out[i] = OVStringManager::FoldChar(text[i]);
}

// ---- Title case word lists ----

// Words kept in lower case inside a title (mode 0). Entries with '.' or '/' never
// equal a word, since those characters separate words; the list is kept as it stands.
constexpr const wchar_t* kSmallWords[] = {
    L"a",    L"an",  L"and",   L"as",  L"at",  L"but", L"by", L"feat.", L"for", L"from",
    L"in",   L"n'",  L"of",    L"on",  L"or",  L"pres.", L"the", L"to", L"vs.", L"with"};

// Words always written in upper case.
constexpr const wchar_t* kUpperWords[] = {
    L"ac",  L"dc", L"usa", L"dj",  L"ii",  L"iii",   L"iv", L"vi", L"vii", L"viii",
    L"ix",  L"xi", L"xii", L"ub40", L"ac/dc", L"zz", L"dvd", L"cd", L"uk"};

template <size_t N>
bool InList(const wchar_t* const (&list)[N], const OVString& word, bool ignoreCase) {
  for (const wchar_t* entry : list) {
    if (ignoreCase ? word.CompareNoCase(entry) == 0 : word == entry) return true;
  }
  return false;
}

// Characters that separate the words of a title:
//   . ' ' \ - & _ ;   punctuation between words
//   ( ) [ ]           brackets, so a bracketed word is a word of its own
//   /                 alternatives (AC/DC)
bool IsTitleSeparator(wchar_t c) {
  switch (c) {
    case L'.': case L' ': case L'\\': case L'-': case L'&': case L'(':
    case L')': case L'_': case L'[': case L']': case L';': case L'/':
      return true;
    default:
      return false;
  }
}

bool IsSentenceMark(wchar_t c) { return c == L'.' || c == L'?' || c == L'!'; }

// The last index before `before` holding c, or -1.
int LastIndexBefore(const wchar_t* text, int before, wchar_t c) {
  for (int i = before - 1; i >= 0; --i) {
    if (text[i] == c) return i;
  }
  return -1;
}

}  // namespace

// ---- Common subsequence ----

void OVCommonSubsequence::Compute(const wchar_t* a, const wchar_t* b) {
  Compute(a, a == nullptr ? 0 : static_cast<int>(wcslen(a)), b,
          b == nullptr ? 0 : static_cast<int>(wcslen(b)));
}

void OVCommonSubsequence::Compute(const wchar_t* a, int aLength, const wchar_t* b, int bLength) {
  result_.Empty();
  if (a == nullptr || b == nullptr || aLength <= 0 || bLength <= 0) return;
  a_ = a;
  FoldInto(a, aLength, foldedA_.LockBuffer(aLength, false, false));
  foldedA_.ReleaseBuffer(aLength);
  FoldInto(b, bLength, foldedB_.LockBuffer(bLength, false, false));
  foldedB_.ReleaseBuffer(bLength);
  forward_.Reserve(bLength + 1, false, false, false);
  backward_.Reserve(bLength + 1, false, false, false);
  // The result is at most as long as the shorter text.
  result_.LockBuffer(std::min(aLength, bLength), false, false);
  result_.ReleaseBuffer(0);
  Solve(0, aLength, 0, bLength);
  a_ = nullptr;
}

void OVCommonSubsequence::FillForward(int* row, int lo, int hi, int start, int end) {
  const wchar_t* a = foldedA_.GetText();
  const wchar_t* b = foldedB_.GetText() + start;
  const int n = end - start;
  std::fill(row, row + n + 1, 0);
  for (int i = lo; i < hi; ++i) {
    const wchar_t c = a[i];
    int diagonal = 0;  // the previous row's cell left of the one being written
    for (int k = 1; k <= n; ++k) {
      const int above = row[k];
      row[k] = c == b[k - 1] ? diagonal + 1 : std::max(above, row[k - 1]);
      diagonal = above;
    }
  }
}

void OVCommonSubsequence::FillBackward(int* row, int lo, int hi, int start, int end) {
  const wchar_t* a = foldedA_.GetText();
  const wchar_t* b = foldedB_.GetText();
  const int n = end - start;
  std::fill(row, row + n + 1, 0);
  for (int i = hi - 1; i >= lo; --i) {
    const wchar_t c = a[i];
    int diagonal = 0;
    for (int k = 1; k <= n; ++k) {
      const int above = row[k];
      row[k] = c == b[end - k] ? diagonal + 1 : std::max(above, row[k - 1]);
      diagonal = above;
    }
  }
}

void OVCommonSubsequence::Solve(int lo, int hi, int start, int end) {
  // The first text halves at every level, so the depth is the logarithm of its length.
  if (hi <= lo || end <= start) return;
  if (hi - lo == 1) {
    const wchar_t c = foldedA_.GetText()[lo];
    const wchar_t* b = foldedB_.GetText();
    for (int k = start; k < end; ++k) {
      if (b[k] == c) {
        result_.AppendChar(a_[lo]);
        return;
      }
    }
    return;
  }
  const int mid = lo + (hi - lo) / 2;
  const int n = end - start;
  int* forward = forward_.GetData();
  int* backward = backward_.GetData();
  FillForward(forward, lo, mid, start, end);
  FillBackward(backward, mid, hi, start, end);
  // backward[n - k] is the length of a[mid, hi) against b[start + k, end).
  int split = 0;
  int best = -1;
  for (int k = 0; k <= n; ++k) {
    const int sum = forward[k] + backward[n - k];
    if (sum > best) {
      best = sum;
      split = k;
    }
  }
  Solve(lo, mid, start, start + split);
  Solve(mid, hi, start + split, end);
}

OVString OVString::CommonSubsequence(const OVString& other) const {
  OVCommonSubsequence state;
  state.Compute(text_, GetLength(), other.GetText(), other.GetLength());
  return state.GetResult();
}

// ---- Edit distance ----

int OVString::EditDistance(const OVString& other, int limit) const {
  // Distance is symmetric: the rows run over the longer text, the columns over the
  // shorter one, so the two rows are as short as they can be.
  const bool thisShorter = GetLength() <= other.GetLength();
  const wchar_t* columnsText = thisShorter ? text_ : other.GetText();
  const wchar_t* rowsText = thisShorter ? other.GetText() : text_;
  const int n = thisShorter ? GetLength() : other.GetLength();
  const int m = thisShorter ? other.GetLength() : GetLength();
  if (limit < 0 || m - n > limit) return INT_MAX;
  if (n == 0) return m;

  LocalBuffer<wchar_t, 256> foldedColumns(n);
  LocalBuffer<wchar_t, 256> foldedRows(m);
  FoldInto(columnsText, n, foldedColumns.Get());
  FoldInto(rowsText, m, foldedRows.Get());
  const wchar_t* columns = foldedColumns.Get();
  const wchar_t* rows = foldedRows.Get();

  // Cells farther than limit from the diagonal hold more than limit, so only a band of
  // them is computed; the cells just outside it read as too far (limit + 1).
  const int band = limit < m ? limit : m;
  const int tooFar = band + 1;
  LocalBuffer<int, 257> firstRow(n + 1);
  LocalBuffer<int, 257> secondRow(n + 1);
  int* previous = firstRow.Get();
  int* current = secondRow.Get();
  for (int i = 0; i <= n; ++i) previous[i] = i <= band ? i : tooFar;
  for (int j = 1; j <= m; ++j) {
    const int from = j - band > 1 ? j - band : 1;
    const int to = j + band < n ? j + band : n;
    current[0] = j <= band ? j : tooFar;
    if (from > 1) current[from - 1] = tooFar;
    const wchar_t c = rows[j - 1];
    int rowMinimum = current[0];
    for (int i = from; i <= to; ++i) {
      int value;
      if (columns[i - 1] == c) {
        value = previous[i - 1];
      } else {
        value = previous[i - 1];
        if (previous[i] < value) value = previous[i];
        if (current[i - 1] < value) value = current[i - 1];
        ++value;
      }
      if (value > tooFar) value = tooFar;
      current[i] = value;
      if (value < rowMinimum) rowMinimum = value;
    }
    if (to < n) current[to + 1] = tooFar;
    // A row's smallest cell never falls in later rows, and the last column falls by at
    // most one per row: either bound past the limit settles the answer.
    if (rowMinimum > limit) return INT_MAX;
    if (to == n && current[n] - (m - j) > limit) return INT_MAX;
    std::swap(previous, current);
  }
  return previous[n] <= limit ? previous[n] : INT_MAX;
}

// ---- Title case ----

void OVString::TitleCase(int mode) {
  if (mode < 0 || mode > 4) return;
  const int length = GetLength();
  // Words and runs of separators, alternating, in text order.
  OVStringArray tokens;
  for (int i = 0; i < length;) {
    const bool separator = IsTitleSeparator(text_[i]);
    int end = i + 1;
    while (end < length && IsTitleSeparator(text_[end]) == separator) ++end;
    tokens.Add(Mid(i, end - i));
    i = end;
  }
  const int count = tokens.GetCount();
  OVString built;
  for (int t = 0; t < count; ++t) {
    OVString token = tokens[t];
    token.MakeLower();
    switch (mode) {
      case 0: {
        const bool afterSingleSpace = t > 0 && tokens[t - 1] == L" ";
        if (t == 0 || t == count - 1 || !afterSingleSpace || !InList(kSmallWords, token, false)) {
          token.CapitalizeFirstLetter();
        }
        break;
      }
      case 1:
        token.CapitalizeFirstLetter();
        break;
      case 2:
        if (t == 0) token.CapitalizeFirstLetter();
        break;
      case 3:
        token.MakeUpper();
        break;
      default:
        break;
    }
    if (mode != 4 && InList(kUpperWords, token, true)) token.MakeUpper();
    built.Append(token);
  }
  *this = built;
}

void OVString::CleanTitle(bool cleanDashes, int titleCaseMode, bool underscoresToSpaces,
                          bool trimDashes, bool moveArticles, bool onlyThe) {
  if (underscoresToSpaces) UnderscoresToSpaces();
  if (cleanDashes) TidyDashesAndSpaces();
  if (trimDashes) TrimChars(L" -");
  if (titleCaseMode != -1 && !IsEmpty()) {
    OVStringArray lines;
    lines.Split(*this, L"\n", false, true);
    // Split drops an empty part after a final line break; keep it, so the text keeps
    // its line breaks.
    if (GetLastChar() == L'\n') lines.Add(OVString());
    for (int i = 0; i < lines.GetCount(); ++i) lines[i].TitleCase(titleCaseMode);
    *this = lines.JoinWithChar(L'\n');
  }
  if (moveArticles) {
    MoveLeadingArticleToEnd(L"the");
    if (!onlyThe) {
      MoveLeadingArticleToEnd(L"an");
      MoveLeadingArticleToEnd(L"a");
    }
  }
}

void OVString::CleanBrackets() {
  static const wchar_t* const kFinds[] = {L"[]", L"()", L" -  - ", L" -  (", L" - )", L"( - ", L" -   "};
  static const wchar_t* const kReplacements[] = {L"", L"", L" - ", L" (", L")", L"(", L"  "};
  // Every replacement is shorter than what it replaces, so the passes end.
  bool changed = true;
  while (changed) {
    changed = false;
    for (size_t i = 0; i < sizeof(kFinds) / sizeof(kFinds[0]); ++i) {
      if (Replace(kFinds[i], kReplacements[i]) > 0) changed = true;
    }
  }
  TrimRightChars(L" -");
  bool removed = true;
  while (removed) {
    removed = false;
    TrimLeftChar(L' ');
    if (BeginsWith(L"- ")) {
      RemoveLeft(2);
      removed = true;
    }
    if (BeginsWith(L": ")) {
      RemoveLeft(2);
      removed = true;
    }
  }
  if (*this == L"x") Empty();
}

// ---- Sentences ----

bool OVString::SplitSentences(OVStringArray& out) const {
  out.RemoveAll();
  const int length = GetLength();
  int start = 0;
  for (int i = 0; i < length; ++i) {
    if (!IsSentenceMark(text_[i])) continue;
    const int space = LastIndexBefore(text_, i, L' ');
    const int point = LastIndexBefore(text_, i, L'.');
    // An initial ("by J. Smith") or a short word just before the mark, or a point two
    // characters back ("e.g."), make the mark part of an abbreviation.
    const bool abbreviation = (space >= 0 && i - space < 4 && OVStringManager::IsUpper(text_[space + 1])) ||
                              (point >= 0 && i - point == 2);
    if (abbreviation || length - i - 1 < 2 || text_[i + 1] != L' ') continue;
    const wchar_t next = text_[i + 2];
    if (!OVStringManager::IsUpper(next) && !OVStringManager::IsPunctuation(next)) continue;
    int end = i + 1;
    while (end < length && OVStringManager::IsSpace(text_[end])) ++end;
    out.Add(Mid(start, end - start));
    start = end;
    i = end - 1;
  }
  if (start < length) out.Add(MidToEnd(start));
  return true;
}

// ---- Plurals and trailing articles ----

void OVString::MakePlural() {
  if (CompareNoCase(L"people") == 0) return;
  if (CompareNoCase(L"gallery") == 0) {
    RemoveRight(1);
    AppendText(L"ies");
    return;
  }
  for (int i = GetLength() - 1; i >= 0; --i) {
    const wchar_t c = text_[i];
    if (c == L's' || c == L'S' || c == L'\\') return;
    if (OVStringManager::IsLetter(c)) {
      InsertChar(i + 1, L's');
      return;
    }
  }
}

int OVString::RemoveTrailingArticle(bool onlyThe) {
  if (EndsWith(L", the", true)) RemoveRight(5);
  if (!onlyThe) {
    if (EndsWith(L", an", true)) RemoveRight(4);
    if (EndsWith(L", a", true)) RemoveRight(3);
  }
  return GetLength();
}
