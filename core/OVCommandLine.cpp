// Command-line splitting, switch search and quoting.

#include "core/OVCommandLine.h"

#include "core/OVStringManager.h"

void OVCommandLine::Parse(const wchar_t* text) {
  // Build aside: text may point into one of the arguments being replaced.
  OVStringArray arguments;
  OVString token;
  bool quoted = false;
  if (text != nullptr) {
    for (int i = 0; text[i] != L'\0'; ++i) {
      const wchar_t c = text[i];
      // A backslash escapes the quote after it unless it is itself escaped.
      const bool escaped = c == L'"' && i > 0 && text[i - 1] == L'\\' &&
                           (i < 2 || text[i - 2] != L'\\');
      if (c == L'"' && !escaped) {
        if (quoted) {
          arguments.Add(token);
          token.Empty();
          quoted = false;
        } else {
          quoted = true;
        }
      } else if (c == L' ' && !quoted) {
        if (!token.IsEmpty()) {
          arguments.Add(token);
          token.Empty();
        }
      } else {
        token.AppendChar(c);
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
  OVString result(text);
  result.Replace(L"\"", L"\\\"");
  if (result.IsEmpty() || result.ContainsChar(L' ')) {
    result.Prepend(OVString(L"\""));
    result.AppendChar(L'"');
  }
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
