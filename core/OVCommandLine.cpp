// Command-line splitting, switch search and quoting.

#include "core/OVCommandLine.h"

#include "core/OVStringManager.h"

void OVCommandLine::Parse(const wchar_t* text) {
  // Build aside: text may point into one of the arguments being replaced.
  OVStringArray arguments;
  OVString token;
  bool quoted = false;
  if (text != nullptr) {
    for (int i = 0; text[i] != L'\0';) {
      const wchar_t c = text[i];
      if (c == L'\\') {
        int run = 0;
        while (text[i + run] == L'\\') ++run;
        i += run;
        if (text[i] != L'"' || run == 1) {
          // Backslashes stay, and a single one escapes the quote after it (which is
          // then kept too).
          for (int k = 0; k < run; ++k) token.AppendChar(L'\\');
          if (text[i] == L'"') {
            token.AppendChar(L'"');
            ++i;
          }
          continue;
        }
        if (!quoted) {
          // Two or more before a quote outside quotes: all stay, and the quote opens.
          for (int k = 0; k < run; ++k) token.AppendChar(L'\\');
        } else {
          // Inside quotes, as Windows reads them: each pair stands for one backslash,
          // and an odd one left over escapes the quote.
          for (int k = 0; k < run / 2; ++k) token.AppendChar(L'\\');
          if (run % 2 == 1) {
            token.AppendChar(L'"');
            ++i;
            continue;
          }
        }
        // The quote itself is read below.
      }
      const wchar_t d = text[i];
      ++i;
      if (d == L'"') {
        if (quoted) {
          arguments.Add(token);
          token.Empty();
          quoted = false;
        } else {
          quoted = true;
        }
      } else if (d == L' ' && !quoted) {
        if (!token.IsEmpty()) {
          arguments.Add(token);
          token.Empty();
        }
      } else {
        token.AppendChar(d);
      }
    }
  }
  if (!token.IsEmpty()) arguments.Add(token);
  Copy(arguments);
}

bool OVCommandLine::GetSwitch(const wchar_t* name, OVCommandLineSwitch* out,
                              int excludeLast) const {
  if (out != nullptr) out->Clear();
  const int count = GetCount();
  const int searched = count - (excludeLast > 0 ? excludeLast : 0);
  for (int i = 0; i < searched; ++i) {
    const OVString& argument = (*this)[i];
    if (OVStringManager::CompareNoCase(argument.GetText(), name) != 0) continue;
    if (out != nullptr) {
      out->text = argument;
      for (int k = i + 1; k < count; ++k) out->values.Add((*this)[k]);
    }
    return true;
  }
  return false;
}

bool OVCommandLine::HasSwitch(const wchar_t* name, OVCommandLineSwitch* out,
                              int excludeLast) const {
  OVString slashName(L"/");
  slashName.AppendText(name);
  if (GetSwitch(slashName, out, excludeLast)) return true;
  OVString dashName(L"-");
  dashName.AppendText(name);
  return GetSwitch(dashName, out, excludeLast);
}

bool OVCommandLine::ReplaceArgument(const wchar_t* text, const OVString& newValue) {
  const OVString find(text);  // text may point into an argument replaced below
  const OVString value(newValue);
  bool replaced = false;
  for (int i = 0; i < GetCount(); ++i) {
    if ((*this)[i].CompareNoCase(find) == 0) {
      (*this)[i] = value;
      replaced = true;
    }
  }
  return replaced;
}

OVString OVCommandLine::QuoteArgument(const OVString& text) {
  const wchar_t* chars = text.GetText();
  const int length = text.GetLength();
  // Quotes go around an argument that is empty or holds a blank, and around one with a
  // backslash before a quote, which only a quoted part reads back.
  bool wrap = length == 0;
  for (int i = 0; i < length && !wrap; ++i) {
    wrap = chars[i] == L' ' || (chars[i] == L'"' && i > 0 && chars[i - 1] == L'\\');
  }
  OVString result;
  if (wrap) result.AppendChar(L'"');
  for (int i = 0; i < length;) {
    int run = 0;
    while (i + run < length && chars[i + run] == L'\\') ++run;
    const bool beforeQuote = i + run < length && chars[i + run] == L'"';
    const bool atEnd = i + run == length;
    // Inside the quotes, backslashes before a quote or before the closing quote are
    // doubled, as Windows' rules ask; a quote with no backslash before it gets one.
    const int written = wrap && run > 0 && (beforeQuote || atEnd) ? 2 * run + (beforeQuote ? 1 : 0) : run;
    for (int k = 0; k < written; ++k) result.AppendChar(L'\\');
    i += run;
    if (i == length) break;
    if (chars[i] == L'"' && run == 0) result.AppendChar(L'\\');
    result.AppendChar(chars[i]);
    ++i;
  }
  if (wrap) result.AppendChar(L'"');
  return result;
}

OVString OVCommandLine::Join(int fromIndex) const {
  OVString result;
  if (fromIndex < 0) fromIndex = 0;
  for (int i = fromIndex; i < GetCount(); ++i) {
    if (i > fromIndex) result.AppendChar(L' ');
    result.Append(QuoteArgument((*this)[i]));
  }
  return result;
}

void OVCommandLine::JoinArguments(OVString& out, int firstIndex) const {
  out.Empty();
  if (firstIndex < 0) firstIndex = 0;
  for (int i = firstIndex; i < GetCount(); ++i) {
    if (i > firstIndex) out.AppendChar(L' ');
    out.Append((*this)[i]);
  }
}
