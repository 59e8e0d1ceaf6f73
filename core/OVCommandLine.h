#pragma once
// OVCommandLine: the arguments of a command line, in order, as a string array. It
// splits a command-line text into arguments, finds switches ("/name" or "-name",
// compared without regard to case) and builds command-line text back.
//
// Threading: used by one thread at a time, like every string array.

#include "core/OVString.h"
#include "core/OVStringArray.h"

// The result of a switch search.
struct OVCommandLineSwitch {
  OVString text;         // the argument that matched, as it was written
  OVStringArray values;  // every argument after the match, in order

  void Clear() {
    text.Empty();
    values.RemoveAll(true);
  }
};

class OVCommandLine : public OVStringArray {
 public:
  OVCommandLine() = default;
  explicit OVCommandLine(const wchar_t* text) { Parse(text); }
  explicit OVCommandLine(const OVStringArray& arguments) : OVStringArray(arguments) {}
  OVCommandLine(const OVCommandLine& other) = default;
  OVCommandLine& operator=(const OVCommandLine& other) = default;
  OVCommandLine& operator=(const OVStringArray& arguments) {
    Copy(arguments);
    return *this;
  }

  // Replaces the arguments by those of text. Blanks outside double quotes separate
  // arguments; a double quote not escaped by a single backslash opens or closes a
  // quoted part (a closed pair adds its argument even when empty). Quotes are dropped,
  // escaping backslashes are kept, tabs are ordinary characters. Inside a quoted part
  // two or more backslashes before a quote are read as Windows reads them: each pair
  // is one backslash, and an odd one left over escapes the quote.
  void Parse(const wchar_t* text);

  // Looks for the first of the arguments 0 .. count - excludeLast - 1 equal to name
  // ignoring case. out (may be null) is cleared first and, on a match, receives the
  // argument and every argument after it, the excluded ones included.
  bool GetSwitch(const wchar_t* name, OVCommandLineSwitch* out = nullptr,
                 int excludeLast = 0) const;
  // GetSwitch with "/" + name, then with "-" + name.
  bool HasSwitch(const wchar_t* name, OVCommandLineSwitch* out = nullptr,
                 int excludeLast = 0) const;
  // Every argument equal to text (ignoring case) becomes newValue; true when any did.
  bool ReplaceArgument(const wchar_t* text, const OVString& newValue);

  // Each double quote gets a backslash before it; an empty text, one holding a blank
  // and one with a backslash before a quote are wrapped in double quotes, inside which
  // the backslashes before a quote or before the closing quote are doubled (as
  // Windows' rules ask). Parse reads it back as the same argument unless the argument
  // holds a double quote with no backslash before it (Parse keeps escaping
  // backslashes, so that quote comes back with one).
  static OVString QuoteArgument(const OVString& text);
  // The arguments from fromIndex on, each quoted, separated by single blanks.
  OVString Join(int fromIndex) const;
  // out = the arguments from firstIndex on as they are, unquoted, separated by single
  // blanks: the text a reader that splits at its own separators takes (the installer's
  // switches, split at '/'). A negative index counts as 0; past the end, out is empty.
  void JoinArguments(OVString& out, int firstIndex) const;
};
