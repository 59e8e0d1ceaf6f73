// The regular-expression compiler and matcher (see OVRegex.h). A pattern is parsed into
// a small tree, then written out as a program of instructions; the matcher walks the
// program, saving on a heap stack every state it may return to (the other branch of an
// alternative or repetition, the old value of a capture it overwrote).

#include "core/OVRegex.h"

#include <algorithm>
#include <cwctype>
#include <memory>
#include <utility>
#include <vector>

#include "core/OVStringManager.h"

namespace ovregex_impl {

// Compiles a pattern and searches text with it. Compile has Parser fill a list of nodes that name
// each other by index, Writer turns that list into the instructions of a Program, and
// CollectRequired notes characters without which a search can give up early. Search rejects a text
// lacking one of those, then has one Matcher try start after start, while MatchesWhole makes a
// single try from position 0. Capture slots 2g and 2g+1 hold the start and end of group g, group 0
// being the whole match, and -1 means unset. A Matcher's step count runs on across its tries, so
// the limit covers a whole search.
constexpr int kUnbounded = -1;

// ---- Characters ----

bool IsLineTerminator(wchar_t c) {
  return c == L'\n' || c == L'\r' || c == 0x2028 || c == 0x2029;
}
bool IsDigitChar(wchar_t c) {
  return c >= L'0' && c <= L'9';
}
// ASCII only, so accented letters are not word characters here. \w, \W, \b and \B all rest on this
// test and stay consistent with each other.
bool IsWordChar(wchar_t c) {
  return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || IsDigitChar(c) || c == L'_';
}
// ECMA-262 white space and line terminators.
bool IsSpaceClassChar(wchar_t c) {
  switch (c) {
    case L'\t':
    case L'\n':
    case 0x0B:
    case 0x0C:
    case L'\r':
    case L' ':
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}
// The value 0 to 15 of a hexadecimal digit in either case, or -1 for any other character.
int HexDigit(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  return -1;
}
// When case is ignored, Writer and CollectRequired fold the pattern's characters with this and the
// matcher folds the text's, so both sides must keep using the same folding or equal letters stop
// comparing equal.
wchar_t Fold(wchar_t c) {
  return OVStringManager::FoldChar(c);
}

// Built-in classes of \d \D \w \W \s \S, as bits of a class.
enum BuiltIn : uint8_t {
  kDigits = 0x01,
  kNotDigits = 0x02,
  kWords = 0x04,
  kNotWords = 0x08,
  kSpaces = 0x10,
  kNotSpaces = 0x20,
};

// A character set written in brackets or made from a single escape such as \d. Ranges and built-in
// bits add up: a character belongs when any one of them holds it.
struct CharClass {
  std::vector<std::pair<wchar_t, wchar_t>> ranges;  // inclusive
  uint8_t builtIns = 0;
  bool negated = false;

  bool Holds(wchar_t c) const {
    for (const auto& range : ranges) {
      if (c >= range.first && c <= range.second) return true;
    }
    if ((builtIns & kDigits) && IsDigitChar(c)) return true;
    if ((builtIns & kNotDigits) && !IsDigitChar(c)) return true;
    if ((builtIns & kWords) && IsWordChar(c)) return true;
    if ((builtIns & kNotWords) && !IsWordChar(c)) return true;
    if ((builtIns & kSpaces) && IsSpaceClassChar(c)) return true;
    if ((builtIns & kNotSpaces) && !IsSpaceClassChar(c)) return true;
    return false;
  }
  // The ranges are kept as written, not folded, so ignoring case means trying the character as it
  // is, folded, and in upper case: 'q' is found in [A-Z] through 'Q'. Negation comes last, after
  // all three tries, so [^A] ignoring case also turns away 'a'.
  bool Matches(wchar_t c, bool ignoreCase) const {
    bool held = Holds(c);
    if (!held && ignoreCase) {
      held = Holds(Fold(c)) || Holds(static_cast<wchar_t>(std::towupper(c)));
    }
    return held != negated;
  }
};

// ---- Syntax tree ----

struct Node {
  enum Kind {
    kEmpty,
    kChar,  // value: the character
    kAny,
    kClass,  // value: class index
    kStart,
    kEnd,
    kWordBoundary,
    kNotWordBoundary,
    kBackReference,  // value: group
    kGroup,          // value: group; children[0]
    kNonCapturing,   // children[0]
    kLookahead,      // negative; children[0]
    kSequence,       // children
    kAlternatives,   // children
    kRepeat,         // children[0], min, max, greedy
  };
  Kind kind = kEmpty;
  int value = 0;
  bool negative = false;
  int min = 0;
  int max = 0;
  bool greedy = true;
  // An empty range has both ends equal. For (a(b)) as the first thing in a pattern the outer group
  // has firstGroup 1 and endGroup 3.
  int firstGroup = 0;  // the groups inside: [firstGroup, endGroup)
  int endGroup = 0;
  // Indices into the node list rather than pointers, because the list may move in memory as it
  // grows.
  std::vector<int> children;
};

// A recursive-descent parser: alternatives hold sequences, sequences hold terms, and a term in
// parentheses holds alternatives again. A method returns a node index or -1, and the -1 is passed
// straight up, so the first error ends the parse.
class Parser {
 public:
  Parser(const wchar_t* pattern, int length, std::vector<Node>& nodes, std::vector<CharClass>& classes)
      : p_(pattern), length_(length), nodes_(nodes), classes_(classes) {}

  // The root node, or -1 when the pattern is not one of the syntax.
  int Parse() {
    const int root = ParseAlternatives(0);
    if (root < 0 || at_ != length_) return -1;  // a ')' without '('
    // References are checked once the whole pattern is read, because a group may open after the
    // reference to it: (a)\2(b) is accepted, (a)\2 is not.
    for (int reference : backReferences_) {
      if (reference > groupCount_) return -1;
    }
    return root;
  }
  int GroupCount() const { return groupCount_; }

 private:
  bool AtEnd() const { return at_ >= length_; }
  // Past the end this gives 0, which a pattern may also contain as a real character. Where the
  // difference matters, AtEnd has to be asked as well.
  wchar_t Peek(int ahead = 0) const { return at_ + ahead < length_ ? p_[at_ + ahead] : 0; }
  int Add(Node node) {
    nodes_.push_back(std::move(node));
    return static_cast<int>(nodes_.size()) - 1;
  }

  int ParseAlternatives(int depth) {
    // The limit bounds the recursion here and also that of Writer and CollectRequired, which
    // descend through the same tree.
    if (depth > OVRegex::kMaxNesting) return -1;
    // Groups are numbered in the order their '(' is read, so the groups inside these alternatives
    // are the numbers handed out between here and the end of the loop.
    const int firstGroup = groupCount_ + 1;
    std::vector<int> alternatives;
    for (;;) {
      const int sequence = ParseSequence(depth);
      if (sequence < 0) return -1;
      alternatives.push_back(sequence);
      if (Peek() != L'|' || AtEnd()) break;
      ++at_;
    }
    // A lone alternative needs no node of its own, so a pattern without '|' yields its sequence
    // directly.
    if (alternatives.size() == 1) return alternatives[0];
    Node node;
    node.kind = Node::kAlternatives;
    node.children = std::move(alternatives);
    node.firstGroup = firstGroup;
    node.endGroup = groupCount_ + 1;
    return Add(std::move(node));
  }

  // Stops in front of '|', ')' or the end without consuming it, leaving the caller to decide
  // whether that character is allowed there. No terms at all, as in the right side of a|, gives a
  // kEmpty node that matches the empty text.
  int ParseSequence(int depth) {
    std::vector<int> terms;
    while (!AtEnd() && Peek() != L'|' && Peek() != L')') {
      const int term = ParseTerm(depth);
      if (term < 0) return -1;
      terms.push_back(term);
    }
    if (terms.size() == 1) return terms[0];
    Node node;
    node.kind = terms.empty() ? Node::kEmpty : Node::kSequence;
    node.children = std::move(terms);
    return Add(std::move(node));
  }

  // A quantifier at the current place: true with its bounds (and the place after it);
  // a '{' that does not form one is no quantifier.
  bool ReadQuantifier(int* min, int* max, int* after) const {
    const wchar_t c = Peek();
    int at = at_ + 1;
    if (c == L'*') {
      *min = 0;
      *max = kUnbounded;
    } else if (c == L'+') {
      *min = 1;
      *max = kUnbounded;
    } else if (c == L'?') {
      *min = 0;
      *max = 1;
    } else if (c == L'{') {
      auto readNumber = [&](int* value) {
        const int start = at;
        int64_t number = 0;
        while (at < length_ && IsDigitChar(p_[at])) {
          // Growth stops once the number is past kMaxInstructions, so a long row of digits cannot
          // overflow, yet all its digits are still skipped. The result is then capped at
          // kMaxInstructions + 1.
          if (number <= OVRegex::kMaxInstructions) number = number * 10 + (p_[at] - L'0');
          ++at;
        }
        *value = static_cast<int>(number > OVRegex::kMaxInstructions ? OVRegex::kMaxInstructions + 1 : number);
        return at > start;
      };
      // The lower bound needs at least one digit, so {,5} is no quantifier.
      if (!readNumber(min)) return false;
      *max = *min;
      if (at < length_ && p_[at] == L',') {
        ++at;
        // {2} gives 2 and 2, {2,5} gives 2 and 5, and {2,} finds no digits after the comma and has
        // no upper bound.
        if (!readNumber(max)) *max = kUnbounded;
      }
      if (at >= length_ || p_[at] != L'}') return false;
      ++at;
    } else {
      return false;
    }
    *after = at;
    return true;
  }

  // Reads one atom with the quantifier that may follow it. A repeat takes one quantifier only: in
  // a** the second '*' is met as the start of the next term and refused.
  int ParseTerm(int depth) {
    const wchar_t c = Peek();
    Node node;
    bool assertion = false;
    int atom = -1;
    int min = 0;
    int max = 0;
    int after = 0;
    if (ReadQuantifier(&min, &max, &after) || c == L'{') return -1;  // nothing to repeat
    if (c == L'^' || c == L'$') {
      ++at_;
      node.kind = c == L'^' ? Node::kStart : Node::kEnd;
      atom = Add(std::move(node));
      assertion = true;
    } else if (c == L'\\' && (Peek(1) == L'b' || Peek(1) == L'B')) {
      node.kind = Peek(1) == L'b' ? Node::kWordBoundary : Node::kNotWordBoundary;
      at_ += 2;
      atom = Add(std::move(node));
      assertion = true;
    } else if (c == L'(') {
      ++at_;
      if (Peek() == L'?') {
        const wchar_t kind = Peek(1);
        if (kind != L':' && kind != L'=' && kind != L'!') return -1;
        at_ += 2;
        node.kind = kind == L':' ? Node::kNonCapturing : Node::kLookahead;
        node.negative = kind == L'!';
        assertion = kind != L':';
      } else {
        node.kind = Node::kGroup;
        // The number is taken before the inside is parsed, so an outer group has a lower number
        // than the groups within it.
        node.value = ++groupCount_;
      }
      // A capturing group includes its own number, already counted. The other kinds start at the
      // next number to be given, so (?:x) ends up with an empty range.
      node.firstGroup = groupCount_ + (node.kind == Node::kGroup ? 0 : 1);
      const int inner = ParseAlternatives(depth + 1);
      // The inner parse also stops at the end of the pattern, so the closing ')' has to be seen
      // here; otherwise the parenthesis was never closed.
      if (inner < 0 || Peek() != L')' || AtEnd()) return -1;
      ++at_;
      node.children.push_back(inner);
      node.endGroup = groupCount_ + 1;
      atom = Add(std::move(node));
    } else if (c == L'[') {
      atom = ParseClass();
    } else if (c == L'.') {
      ++at_;
      node.kind = Node::kAny;
      atom = Add(std::move(node));
    } else if (c == L'\\') {
      atom = ParseEscape();
    } else {
      // A ']' or '}' that closes nothing comes here too and stands for itself.
      ++at_;
      node.kind = Node::kChar;
      node.value = c;
      atom = Add(std::move(node));
    }
    if (atom < 0) return -1;

    if (!ReadQuantifier(&min, &max, &after)) {
      // A '{' that begins no quantifier is refused, as the standard library's engine
      // refuses it.
      return Peek() == L'{' && !AtEnd() ? -1 : atom;
    }
    // Assertions take no quantifier, so ^*, \b+ and (?=a)* are refused.
    if (assertion) return -1;
    if (max != kUnbounded && max < min) return -1;
    at_ = after;
    Node repeat;
    repeat.kind = Node::kRepeat;
    repeat.min = min;
    repeat.max = max;
    repeat.greedy = true;
    if (Peek() == L'?' && !AtEnd()) {
      repeat.greedy = false;
      ++at_;
    }
    repeat.children.push_back(atom);
    // The range tells Writer which captures to forget before each repetition. For an atom that is
    // a single character, a class or a back reference both ends come out equal, and nothing is
    // cleared.
    repeat.firstGroup = nodes_[atom].kind == Node::kGroup ? nodes_[atom].value : nodes_[atom].firstGroup;
    repeat.endGroup = nodes_[atom].kind == Node::kGroup || nodes_[atom].kind == Node::kNonCapturing ||
                              nodes_[atom].kind == Node::kLookahead
                          ? nodes_[atom].endGroup
                          : repeat.firstGroup;
    return Add(std::move(repeat));
  }

  // The character of a character escape at the current place (after the backslash),
  // moving past it; -1 when the escape is none of them, -2 for \x or \u without their
  // digits.
  int ReadCharacterEscape() {
    const wchar_t c = Peek();
    switch (c) {
      case L'f':
        ++at_;
        return 0x0C;
      case L'n':
        ++at_;
        return L'\n';
      case L'r':
        ++at_;
        return L'\r';
      case L't':
        ++at_;
        return L'\t';
      case L'v':
        ++at_;
        return 0x0B;
      case L'0':
        ++at_;
        return 0;
      case L'c': {
        const wchar_t letter = Peek(1);
        // On this failure at_ has not moved, which lets the callers tell a bare \c from other
        // unknown escapes and refuse it.
        if (!((letter >= L'a' && letter <= L'z') || (letter >= L'A' && letter <= L'Z'))) return -1;
        at_ += 2;
        // Letters of both cases land on 1 to 26: 'A' is 65 and gives 1, 'z' is 122 and gives 26.
        return letter % 32;
      }
      case L'x':
      case L'u': {
        const int digits = c == L'x' ? 2 : 4;
        int value = 0;
        for (int i = 1; i <= digits; ++i) {
          const int digit = at_ + i < length_ ? HexDigit(Peek(i)) : -1;
          if (digit < 0) return -2;  // not followed by its digits: refused
          // For \x41 the value goes from 4 to 4 * 16 + 1 = 65, the letter A.
          value = value * 16 + digit;
        }
        at_ += digits + 1;
        return value;
      }
      default:
        return -1;
    }
  }

  // \d \D \w \W \s \S at the current place: its bit, moving past it; 0 when none.
  uint8_t ReadBuiltIn() {
    uint8_t bit = 0;
    switch (Peek()) {
      case L'd':
        bit = kDigits;
        break;
      case L'D':
        bit = kNotDigits;
        break;
      case L'w':
        bit = kWords;
        break;
      case L'W':
        bit = kNotWords;
        break;
      case L's':
        bit = kSpaces;
        break;
      case L'S':
        bit = kNotSpaces;
        break;
      default:
        return 0;
    }
    ++at_;
    return bit;
  }

  int ParseEscape() {
    ++at_;  // the backslash
    if (AtEnd()) return -1;
    Node node;
    // Built-in classes must be tried first. Otherwise \d would reach the end of this method and
    // stand for the letter d.
    if (const uint8_t bit = ReadBuiltIn()) {
      CharClass set;
      set.builtIns = bit;
      classes_.push_back(std::move(set));
      node.kind = Node::kClass;
      node.value = static_cast<int>(classes_.size()) - 1;
      return Add(std::move(node));
    }
    const wchar_t c = Peek();
    // All following digits belong to the number, so \10 means group 10, not group 1 and a zero.
    // Numbers above 99 are refused, and the loop stops at the third digit.
    if (c >= L'1' && c <= L'9') {
      int group = 0;
      while (!AtEnd() && IsDigitChar(Peek()) && group < 100) group = group * 10 + (p_[at_++] - L'0');
      if (group > 99) return -1;
      backReferences_.push_back(group);
      node.kind = Node::kBackReference;
      node.value = group;
      return Add(std::move(node));
    }
    int value = ReadCharacterEscape();
    if (value == -2) return -1;
    if (value < 0) {
      if (c == L'c') return -1;
      value = c;  // any other character stands for itself
      ++at_;
    }
    node.kind = Node::kChar;
    node.value = value;
    return Add(std::move(node));
  }

  // A ']' directly after the opening closes the class, so [] matches no character and [^] matches
  // any, line terminators included.
  int ParseClass() {
    ++at_;  // '['
    CharClass set;
    if (Peek() == L'^' && !AtEnd()) {
      set.negated = true;
      ++at_;
    }
    // One member: a character (>= 0) or a built-in class (its bit, as -bit).
    auto readMember = [&](int* member) {
      if (Peek() != L'\\') {
        *member = p_[at_++];
        return true;
      }
      ++at_;
      if (AtEnd()) return false;
      if (const uint8_t bit = ReadBuiltIn()) {
        *member = -static_cast<int>(bit);
        return true;
      }
      if (Peek() == L'b') {
        ++at_;
        *member = 0x08;  // backspace inside a class
        return true;
      }
      // There are no back references inside brackets, so \1 to \9 are refused there.
      if (Peek() >= L'1' && Peek() <= L'9') return false;
      const wchar_t c = Peek();
      const int value = ReadCharacterEscape();
      if (value == -2) return false;
      if (value < 0) {
        if (c == L'c') return false;
        *member = c;
        ++at_;
      } else {
        *member = value;
      }
      return true;
    };
    for (;;) {
      if (AtEnd()) return -1;  // the class is not closed
      if (Peek() == L']') {
        ++at_;
        break;
      }
      int low = 0;
      if (!readMember(&low)) return -1;
      // A '-' is a range sign only between two members. In [a-] it stands before the ']' and in
      // [-a] it is itself read as the low member, so in both it is a plain character.
      if (Peek() == L'-' && at_ + 1 < length_ && Peek(1) != L']') {
        ++at_;
        int high = 0;
        if (!readMember(&high)) return -1;
        // A built-in class cannot be an end of a range, so [\d-x] is refused, as is a range that
        // runs backwards such as [z-a].
        if (low < 0 || high < 0 || high < low) return -1;
        set.ranges.emplace_back(static_cast<wchar_t>(low), static_cast<wchar_t>(high));
      } else if (low < 0) {
        set.builtIns |= static_cast<uint8_t>(-low);
      } else {
        set.ranges.emplace_back(static_cast<wchar_t>(low), static_cast<wchar_t>(low));
      }
    }
    classes_.push_back(std::move(set));
    Node node;
    node.kind = Node::kClass;
    node.value = static_cast<int>(classes_.size()) - 1;
    return Add(std::move(node));
  }

  const wchar_t* p_;
  int length_;
  int at_ = 0;
  int groupCount_ = 0;
  std::vector<int> backReferences_;
  std::vector<Node>& nodes_;
  std::vector<CharClass>& classes_;
};

// ---- Program ----

enum Op : uint8_t {
  kOpChar,  // x: the character (folded when ignoring case)
  kOpAny,
  kOpClass,          // x: class index
  kOpRepeatOne,      // repeats the one-character matcher {match, x} from min to max times
  kOpSplit,          // go on at x; on failure at y
  kOpJump,           // x
  kOpSave,           // capture slot x := position
  kOpClearGroups,    // capture slots [x, y) := -1
  kOpMark,           // register x := position (start of an optional repetition)
  kOpCheckProgress,  // fails when the position is register x (the repetition matched nothing)
  kOpStart,
  kOpEnd,
  kOpWordBoundary,
  kOpNotWordBoundary,
  kOpBackReference,  // x: group
  kOpLookahead,      // body follows; x: the instruction after its kOpLookaheadEnd; y: negative
  kOpLookaheadEnd,
  kOpMatch,
};

struct Instruction {
  Op op;
  Op match = kOpChar;  // the matcher of kOpRepeatOne
  bool greedy = true;
  int x = 0;
  int y = 0;
  int min = 0;
  int max = 0;
};

}  // namespace ovregex_impl

// The compiled pattern. Matching reads it without changing it; positions, captures and registers
// live in the Matcher.
struct OVRegex::Program {
  std::vector<ovregex_impl::Instruction> code;
  std::vector<ovregex_impl::CharClass> classes;
  // Characters every match holds (folded when ignoring case): a text without one of them
  // has no match, however long the search for one would take.
  std::vector<wchar_t> required;
  int groupCount = 0;
  // One register for each optional repetition whose body may match the empty text; WriteIteration
  // hands them out.
  int registerCount = 0;
  bool ignoreCase = false;
};

namespace ovregex_impl {

// Collects the characters that every match of node holds: those that stand outside
// any alternative, optional part or negative lookahead.
void CollectRequired(const std::vector<Node>& nodes, int index, bool ignoreCase, std::vector<wchar_t>& out) {
  // Each character kept costs Search a scan of the text, so only the first four different ones are
  // used. Leaving some out loses an early rejection, never a match.
  constexpr size_t kMostKept = 4;
  const Node& node = nodes[static_cast<size_t>(index)];
  switch (node.kind) {
    case Node::kChar: {
      const wchar_t c = ignoreCase ? Fold(static_cast<wchar_t>(node.value)) : static_cast<wchar_t>(node.value);
      if (out.size() < kMostKept && std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
      return;
    }
    case Node::kGroup:
    case Node::kNonCapturing:
      CollectRequired(nodes, node.children[0], ignoreCase, out);
      return;
    case Node::kLookahead:
      if (!node.negative) CollectRequired(nodes, node.children[0], ignoreCase, out);
      return;
    case Node::kRepeat:
      // A repetition with a minimum of 1 or more runs its body at least once, so the body's
      // characters are needed: in (?:ab)+c? they are a and b, but not c.
      if (node.min >= 1) CollectRequired(nodes, node.children[0], ignoreCase, out);
      return;
    case Node::kSequence:
      for (int child : node.children) CollectRequired(nodes, child, ignoreCase, out);
      return;
    default:
      return;
  }
}

// Walks the tree and appends instructions to the program. Jump targets that lie ahead are not
// known when an instruction is written, so its index is remembered and the target filled in later.
class Writer {
 public:
  Writer(const std::vector<Node>& nodes, OVRegex::Program& program) : nodes_(nodes), program_(program) {}

  bool Write(int root) {
    // The save of slot 0 must stay the first instruction and must stay alone before the body:
    // Search reads instruction 1 as the beginning of the pattern itself.
    Emit({kOpSave, kOpChar, true, 0});
    if (!WriteNode(root)) return false;
    Emit({kOpSave, kOpChar, true, 1});
    Emit({kOpMatch});
    return !tooLarge_;
  }

 private:
  // Returns the index of the new instruction. When the program is full it returns 0, and callers
  // may then patch instruction 0, which does no harm because tooLarge_ stays set and Write reports
  // failure.
  int Emit(Instruction instruction) {
    if (static_cast<int>(program_.code.size()) >= OVRegex::kMaxInstructions) {
      tooLarge_ = true;
      return 0;
    }
    program_.code.push_back(instruction);
    return static_cast<int>(program_.code.size()) - 1;
  }
  int Here() const { return static_cast<int>(program_.code.size()); }

  // Whether the node may match the empty text. When unsure it must say true: a needless true costs
  // two extra instructions, while a wrong false would let an unbounded repetition go round forever
  // without moving.
  bool Nullable(int index) const {
    const Node& node = nodes_[index];
    switch (node.kind) {
      case Node::kChar:
      case Node::kAny:
      case Node::kClass:
        return false;
      case Node::kGroup:
      case Node::kNonCapturing:
        return Nullable(node.children[0]);
      case Node::kSequence:
        for (int child : node.children) {
          if (!Nullable(child)) return false;
        }
        return true;
      case Node::kAlternatives:
        for (int child : node.children) {
          if (Nullable(child)) return true;
        }
        return false;
      case Node::kRepeat:
        return node.min == 0 || Nullable(node.children[0]);
      default:
        return true;  // assertions, back references, the empty sequence
    }
  }

  bool WriteNode(int index) {
    if (tooLarge_) return false;
    const Node& node = nodes_[index];
    switch (node.kind) {
      case Node::kEmpty:
        return true;
      case Node::kChar:
        Emit({kOpChar, kOpChar, true, program_.ignoreCase ? Fold(static_cast<wchar_t>(node.value)) : node.value});
        return true;
      case Node::kAny:
        Emit({kOpAny});
        return true;
      case Node::kClass:
        Emit({kOpClass, kOpChar, true, node.value});
        return true;
      case Node::kStart:
        Emit({kOpStart});
        return true;
      case Node::kEnd:
        Emit({kOpEnd});
        return true;
      case Node::kWordBoundary:
        Emit({kOpWordBoundary});
        return true;
      case Node::kNotWordBoundary:
        Emit({kOpNotWordBoundary});
        return true;
      case Node::kBackReference:
        Emit({kOpBackReference, kOpChar, true, node.value});
        return true;
      case Node::kGroup:
        Emit({kOpSave, kOpChar, true, 2 * node.value});
        if (!WriteNode(node.children[0])) return false;
        Emit({kOpSave, kOpChar, true, 2 * node.value + 1});
        return true;
      case Node::kNonCapturing:
        return WriteNode(node.children[0]);
      case Node::kLookahead: {
        const int look = Emit({kOpLookahead, kOpChar, true, 0, node.negative ? 1 : 0});
        if (!WriteNode(node.children[0])) return false;
        Emit({kOpLookaheadEnd});
        // The target lies past kOpLookaheadEnd, which is where matching goes on once the body has
        // been judged.
        program_.code[look].x = Here();
        return !tooLarge_;
      }
      case Node::kSequence:
        for (int child : node.children) {
          if (!WriteNode(child)) return false;
        }
        return true;
      // Each alternative but the last gets a split before it and a jump after it. For a|b: 1 split
      // to 2, else 4; 2 char a; 3 jump to 5; 4 char b; and 5 is whatever follows. Earlier
      // alternatives are therefore tried first.
      case Node::kAlternatives: {
        std::vector<int> jumps;
        for (size_t i = 0; i < node.children.size(); ++i) {
          if (i + 1 < node.children.size()) {
            const int split = Emit({kOpSplit});
            program_.code[split].x = Here();
            if (!WriteNode(node.children[i])) return false;
            jumps.push_back(Emit({kOpJump}));
            program_.code[split].y = Here();
          } else if (!WriteNode(node.children[i])) {
            return false;
          }
        }
        for (int jump : jumps) program_.code[jump].x = Here();
        return !tooLarge_;
      }
      case Node::kRepeat:
        return WriteRepeat(node);
    }
    return false;
  }

  // One repetition of the repeated node: its groups forgotten first, and beyond the
  // minimum an end to the repetition when it matched nothing.
  bool WriteIteration(const Node& repeat, bool optional) {
    const int child = repeat.children[0];
    // Iterations required by the minimum are not checked, because they may match nothing:
    // (?:a?){3} has to accept the empty text. They are a fixed number of copies and cannot loop.
    const bool checked = optional && Nullable(child);
    const int reg = checked ? program_.registerCount++ : 0;
    if (checked) Emit({kOpMark, kOpChar, true, reg});
    // Without this a capture would survive from an earlier round. For (?:(a)|b)* on "ab" the first
    // round sets group 1, the second clears slots 2 and 3 and takes b, so group 1 ends unset.
    if (repeat.endGroup > repeat.firstGroup) {
      Emit({kOpClearGroups, kOpChar, true, 2 * repeat.firstGroup, 2 * repeat.endGroup});
    }
    if (!WriteNode(child)) return false;
    if (checked) Emit({kOpCheckProgress, kOpChar, true, reg});
    return !tooLarge_;
  }

  bool WriteRepeat(const Node& repeat) {
    const Node& child = nodes_[repeat.children[0]];
    // A body of exactly one character becomes a single instruction, which the matcher runs in a
    // tight loop with one saved state for the whole run instead of one for each character.
    if (child.kind == Node::kChar || child.kind == Node::kAny || child.kind == Node::kClass) {
      Instruction one{kOpRepeatOne};
      one.match = child.kind == Node::kChar ? kOpChar : child.kind == Node::kAny ? kOpAny : kOpClass;
      one.x = child.kind == Node::kChar && program_.ignoreCase ? Fold(static_cast<wchar_t>(child.value)) : child.value;
      one.min = repeat.min;
      one.max = repeat.max;
      one.greedy = repeat.greedy;
      Emit(one);
      return !tooLarge_;
    }
    // The required rounds are written out one after another, so a large minimum on a long body can
    // reach kMaxInstructions and fail the compile.
    for (int i = 0; i < repeat.min; ++i) {
      if (!WriteIteration(repeat, false)) return false;
    }
    // The loop is split, body, jump back to the split. For (?:ab)* as a whole pattern: 1 split, 2
    // char a, 3 char b, 4 jump to 1, 5 exit. Greedy tries 2 before 5, lazy 5 before 2.
    if (repeat.max == kUnbounded) {
      const int split = Emit({kOpSplit});
      const int body = Here();
      if (!WriteIteration(repeat, true)) return false;
      Emit({kOpJump, kOpChar, true, split});
      const int exit = Here();
      program_.code[split].x = repeat.greedy ? body : exit;
      program_.code[split].y = repeat.greedy ? exit : body;
      return !tooLarge_;
    }
    // Each round above the minimum is a further copy with its own split, and every split leaves to
    // the same exit: {1,3} gives the body, split, body, split, body. The exit is known only after
    // the last copy, hence the second loop.
    std::vector<int> splits;
    for (int i = repeat.min; i < repeat.max; ++i) {
      splits.push_back(Emit({kOpSplit}));
      program_.code[splits.back()].x = Here();  // the body, for now
      if (!WriteIteration(repeat, true)) return false;
    }
    const int exit = Here();
    for (int split : splits) {
      const int body = program_.code[split].x;
      program_.code[split].x = repeat.greedy ? body : exit;
      program_.code[split].y = repeat.greedy ? exit : body;
    }
    return !tooLarge_;
  }

  const std::vector<Node>& nodes_;
  OVRegex::Program& program_;
  bool tooLarge_ = false;
};

// ---- Matcher ----

class Matcher {
 public:
  Matcher(const OVRegex::Program& program, const wchar_t* text, int length)
      : program_(program),
        code_(program.code.data()),
        text_(text),
        length_(length),
        slots_(static_cast<size_t>(2 * (program.groupCount + 1)), -1),
        registers_(static_cast<size_t>(program.registerCount), -1),
        stepLimit_(OVRegex::StepLimit(length)) {}

  // Tries a match starting at start; with wholeText only one ending at the text's end.
  OVRegex::SearchResult TryAt(int start, bool wholeText) {
    std::fill(slots_.begin(), slots_.end(), -1);
    std::fill(registers_.begin(), registers_.end(), -1);
    stack_.clear();
    wholeText_ = wholeText;
    return Run(0, start, 0);
  }
  int Slot(int index) const { return slots_[static_cast<size_t>(index)]; }
  int SlotCount() const { return static_cast<int>(slots_.size()); }

 private:
  enum FrameKind : int32_t { kBranch, kRestoreSlot, kRestoreRegister, kRepeatGreedy, kRepeatLazy };
  struct Frame {
    FrameKind kind;
    int32_t pc;  // the instruction to resume (a slot or register for the restores)
    // For a greedy repeat this is where its run began; for a lazy one it is the place after the
    // characters taken so far.
    int32_t pos;
    int32_t value;  // the old value, or the repetition's count
  };

  // False means the stack is at its limit. The callers in Run then end the search with
  // kStateLimit, because going on without the saved state could miss a match.
  bool Push(Frame frame) {
    if (stack_.size() >= static_cast<size_t>(OVRegex::kMaxSavedStates)) return false;
    stack_.push_back(frame);
    return true;
  }

  // When case is ignored, wanted has already been folded by Writer, so only the text's character
  // needs folding.
  bool Same(wchar_t c, int wanted) const { return c == wanted || (program_.ignoreCase && Fold(c) == wanted); }
  bool MatchOne(Op match, int x, wchar_t c) const {
    switch (match) {
      case kOpChar:
        return Same(c, x);
      case kOpAny:
        return !IsLineTerminator(c);
      default:
        return program_.classes[static_cast<size_t>(x)].Matches(c, program_.ignoreCase);
    }
  }
  bool AtWordBoundary(int pos) const {
    const bool before = pos > 0 && IsWordChar(text_[pos - 1]);
    const bool after = pos < length_ && IsWordChar(text_[pos]);
    return before != after;
  }

  // Runs from pc at pos until the program matches (kMatch, or the end of a lookahead
  // body), or fails back to the saved states below base.
  OVRegex::SearchResult Run(int pc, int pos, size_t base) {
    for (;;) {
      bool failed = false;
      if (++steps_ > stepLimit_) return OVRegex::kStepLimit;
      const Instruction& in = code_[pc];
      switch (in.op) {
        case kOpChar:
        case kOpAny:
        case kOpClass:
          if (pos < length_ && MatchOne(in.op, in.x, text_[pos])) {
            ++pos;
            ++pc;
          } else {
            failed = true;
          }
          break;
        case kOpRepeatOne:
          if (in.greedy) {
            int count = 0;
            while ((in.max == kUnbounded || count < in.max) && pos + count < length_ &&
                   MatchOne(in.match, in.x, text_[pos + count])) {
              ++count;
            }
            steps_ += count;
            if (count < in.min) {
              failed = true;
              break;
            }
            // One state stands for all the shorter runs still possible. For a*ab on "aab" the run
            // takes 2, then 'a' fails against 'b'; the state comes back with count 1, position 1,
            // and the rest matches. At the minimum nothing shorter is allowed and nothing is
            // saved.
            if (count > in.min && !Push({kRepeatGreedy, pc, pos, count})) return OVRegex::kStateLimit;
            pos += count;
            ++pc;
          } else {
            int count = 0;
            // A lazy repeat takes just the minimum now. The saved state adds one character each
            // time the rest of the pattern fails.
            while (count < in.min && pos + count < length_ && MatchOne(in.match, in.x, text_[pos + count])) {
              ++count;
            }
            steps_ += count;
            if (count < in.min) {
              failed = true;
              break;
            }
            pos += count;
            if ((in.max == kUnbounded || count < in.max) && !Push({kRepeatLazy, pc, pos, count})) {
              return OVRegex::kStateLimit;
            }
            ++pc;
          }
          break;
        case kOpSplit:
          if (!Push({kBranch, in.y, pos, 0})) return OVRegex::kStateLimit;
          pc = in.x;
          break;
        case kOpJump:
          pc = in.x;
          break;
        case kOpSave:
          // The old value goes on the stack first, so that backing out past this point gives the
          // capture its former value again.
          if (!Push({kRestoreSlot, in.x, 0, slots_[static_cast<size_t>(in.x)]})) return OVRegex::kStateLimit;
          slots_[static_cast<size_t>(in.x)] = pos;
          ++pc;
          break;
        case kOpClearGroups:
          for (int slot = in.x; slot < in.y; ++slot) {
            // Unset slots need no saved state, as clearing them changes nothing.
            if (slots_[static_cast<size_t>(slot)] < 0) continue;
            if (!Push({kRestoreSlot, slot, 0, slots_[static_cast<size_t>(slot)]})) return OVRegex::kStateLimit;
            slots_[static_cast<size_t>(slot)] = -1;
          }
          ++pc;
          break;
        case kOpMark:
          // The register is restored on backing out as well, since an enclosing repetition can
          // pass this mark again and overwrite the position.
          if (!Push({kRestoreRegister, in.x, 0, registers_[static_cast<size_t>(in.x)]})) {
            return OVRegex::kStateLimit;
          }
          registers_[static_cast<size_t>(in.x)] = pos;
          ++pc;
          break;
        case kOpCheckProgress:
          // Failing, rather than leaving the loop, also undoes the captures of the empty round.
          // For (a*)* on "b" the round matches nothing, its slots are restored, and the split's
          // saved branch leaves the loop with group 1 unset.
          if (registers_[static_cast<size_t>(in.x)] == pos) {
            failed = true;
          } else {
            ++pc;
          }
          break;
        case kOpStart:
          // ^ and $ mean the start and end of the whole text; line terminators inside it make no
          // difference.
          if (pos == 0)
            ++pc;
          else
            failed = true;
          break;
        case kOpEnd:
          if (pos == length_)
            ++pc;
          else
            failed = true;
          break;
        case kOpWordBoundary:
        case kOpNotWordBoundary:
          if (AtWordBoundary(pos) == (in.op == kOpWordBoundary))
            ++pc;
          else
            failed = true;
          break;
        case kOpBackReference: {
          const int start = slots_[static_cast<size_t>(2 * in.x)];
          const int end = slots_[static_cast<size_t>(2 * in.x + 1)];
          // A group that took no part matches the empty text.
          const int count = start >= 0 && end >= start ? end - start : 0;
          if (count > length_ - pos) {
            failed = true;
            break;
          }
          steps_ += count;
          for (int i = 0; i < count && !failed; ++i) {
            const wchar_t a = text_[start + i];
            const wchar_t b = text_[pos + i];
            failed = a != b && !(program_.ignoreCase && Fold(a) == Fold(b));
          }
          if (!failed) {
            pos += count;
            ++pc;
          }
          break;
        }
        case kOpLookahead: {
          const size_t floor = stack_.size();
          // The body runs with the present stack height as its floor, so it cannot consume states
          // saved before the lookahead. The position is passed by value, so pos here stays put
          // whatever the body consumes.
          const OVRegex::SearchResult inner = Run(pc + 1, pos, floor);
          if (inner == OVRegex::kStepLimit || inner == OVRegex::kStateLimit) return inner;
          const bool matched = inner == OVRegex::kMatch;
          const bool negative = in.y != 0;
          if (matched && !negative) {
            // A lookahead is entered once: its other branches go, the captures it
            // made stay (with what undoes them when the match backs out past it).
            size_t kept = floor;
            for (size_t i = floor; i < stack_.size(); ++i) {
              // The kept states stay in their order, which matters when one slot was saved twice:
              // the newest has to be undone first for the oldest value to come back.
              if (stack_[i].kind == kRestoreSlot || stack_[i].kind == kRestoreRegister) stack_[kept++] = stack_[i];
            }
            stack_.resize(kept);
            pc = in.x;
          } else if (matched) {
            // The body of a negative lookahead matched, so the lookahead fails and nothing it
            // captured may remain.
            Unwind(floor);
            failed = true;
          } else if (negative) {
            pc = in.x;  // the failed body left the stack at its floor
          } else {
            failed = true;
          }
          break;
        }
        case kOpLookaheadEnd:
          return OVRegex::kMatch;
        case kOpMatch:
          if (!wholeText_ || pos == length_) return OVRegex::kMatch;
          // For a whole-text match an early end is an ordinary failure, so other branches still
          // get their turn: a|ab on "ab" first ends at 1, backs up, and then matches through ab.
          failed = true;
          break;
      }
      if (!failed) continue;

      // Back to the last saved state above base.
      for (;;) {
        // States below base belong to the run that entered this lookahead; at the outermost level
        // base is 0 and an empty stack means that this start has no match.
        if (stack_.size() <= base) return OVRegex::kNoMatch;
        const Frame frame = stack_.back();
        stack_.pop_back();
        if (++steps_ > stepLimit_) return OVRegex::kStepLimit;
        if (frame.kind == kRestoreSlot) {
          slots_[static_cast<size_t>(frame.pc)] = frame.value;
          // A restore only undoes a change and gives no place to resume, so the search for a
          // branch or repeat state goes on.
          continue;
        }
        if (frame.kind == kRestoreRegister) {
          registers_[static_cast<size_t>(frame.pc)] = frame.value;
          continue;
        }
        if (frame.kind == kBranch) {
          pc = frame.pc;
          pos = frame.pos;
          break;
        }
        const Instruction& repeat = code_[frame.pc];
        if (frame.kind == kRepeatGreedy) {
          // A greedy state is saved only with a count above the minimum, so one fewer is still
          // allowed. It is saved again while shorter runs remain.
          const int count = frame.value - 1;  // one character fewer
          if (count > repeat.min && !Push({kRepeatGreedy, frame.pc, frame.pos, count})) {
            return OVRegex::kStateLimit;
          }
          pos = frame.pos + count;
          pc = frame.pc + 1;
          break;
        }
        // kRepeatLazy: one character more, if there is one.
        if (frame.pos < length_ && MatchOne(repeat.match, repeat.x, text_[frame.pos])) {
          const int count = frame.value + 1;
          if ((repeat.max == kUnbounded || count < repeat.max) &&
              !Push({kRepeatLazy, frame.pc, frame.pos + 1, count})) {
            return OVRegex::kStateLimit;
          }
          pos = frame.pos + 1;
          pc = frame.pc + 1;
          break;
        }
      }
    }
  }

  // Drops the saved states above floor, undoing the captures they saved.
  void Unwind(size_t floor) {
    while (stack_.size() > floor) {
      const Frame frame = stack_.back();
      stack_.pop_back();
      if (frame.kind == kRestoreSlot) slots_[static_cast<size_t>(frame.pc)] = frame.value;
      if (frame.kind == kRestoreRegister) registers_[static_cast<size_t>(frame.pc)] = frame.value;
    }
  }

  const OVRegex::Program& program_;
  const Instruction* code_;
  const wchar_t* text_;
  int length_;
  std::vector<int> slots_;
  std::vector<int> registers_;
  std::vector<Frame> stack_;
  int64_t steps_ = 0;
  int64_t stepLimit_;
  bool wholeText_ = false;
};

}  // namespace ovregex_impl

OVRegex::OVRegex() = default;
OVRegex::~OVRegex() = default;

bool OVRegex::Compile(const OVString& pattern, bool ignoreCase) {
  // The previous program goes first, so a pattern that fails to compile does not leave the old one
  // in use.
  program_.Reset();
  auto program = std::make_unique<Program>();
  // Has to be set before Writer runs, which folds the pattern's characters according to it.
  program->ignoreCase = ignoreCase;
  std::vector<ovregex_impl::Node> nodes;
  ovregex_impl::Parser parser(pattern.GetText(), pattern.GetLength(), nodes, program->classes);
  const int root = parser.Parse();
  if (root < 0) return false;
  program->groupCount = parser.GroupCount();
  ovregex_impl::Writer writer(nodes, *program);
  if (!writer.Write(root)) return false;
  ovregex_impl::CollectRequired(nodes, root, ignoreCase, program->required);
  // release gives up the local pointer's ownership, so program is null from here on.
  program_.Assign(program.release(), false, true);
  return true;
}

// Group 0, the whole match, is not counted.
int OVRegex::GetGroupCount() const {
  return IsCompiled() ? program_->groupCount : 0;
}

// Finds the leftmost match and fills spans with a start and end for each group, -1 for groups that
// took no part. For (b)(c)? on "ab" that is 1, 2, 1, 2, -1, -1. Without a match spans is left as
// it was.
OVRegex::SearchResult OVRegex::Search(const wchar_t* text, int length, OVIntArray& spans) const {
  if (!IsCompiled()) return kNoMatch;
  // A null text or a negative length is searched as the empty text, which a pattern such as a*
  // still matches.
  if (text == nullptr || length < 0) length = 0;
  if (text == nullptr) text = L"";
  for (const wchar_t required : program_->required) {
    int i = 0;
    while (i < length && (program_->ignoreCase ? ovregex_impl::Fold(text[i]) : text[i]) != required) ++i;
    if (i == length) return kNoMatch;
  }
  ovregex_impl::Matcher matcher(*program_, text, length);
  // A pattern that begins with ^ can match at the start only; one that begins with a
  // character only where that character stands.
  const ovregex_impl::Instruction& first = program_->code[1];
  const bool anchored = first.op == ovregex_impl::kOpStart;
  const bool firstIsChar = first.op == ovregex_impl::kOpChar;
  // The end of the text is a start too, because a pattern may match the empty text there.
  for (int start = 0; start <= length; ++start) {
    if (firstIsChar) {
      while (start < length && (program_->ignoreCase ? ovregex_impl::Fold(text[start]) : text[start]) != first.x) ++start;
      // The pattern needs a character first and none is left, so not even the end can match.
      if (start == length) break;
    }
    const SearchResult result = matcher.TryAt(start, false);
    if (result == kNoMatch) {
      if (anchored) break;
      continue;
    }
    // Reaching a limit ends the search with that result; trying later starts could report a match
    // that is not the leftmost.
    if (result != kMatch) return result;
    spans.RemoveAll(true);
    for (int slot = 0; slot < matcher.SlotCount(); ++slot) spans.Add(matcher.Slot(slot));
    for (int slot = 0; slot + 1 < spans.GetCount(); slot += 2) {
      // A group counts only when both its ends are set, so callers can test either value.
      if (spans[slot] < 0 || spans[slot + 1] < 0) spans[slot] = spans[slot + 1] = -1;
    }
    return kMatch;
  }
  return kNoMatch;
}

// Reaching the step or state limit also gives false, so false does not prove that the text does
// not fit. Use Search where the two must be told apart.
bool OVRegex::MatchesWhole(const wchar_t* text, int length) const {
  if (!IsCompiled()) return false;
  if (text == nullptr || length < 0) length = 0;
  ovregex_impl::Matcher matcher(*program_, text != nullptr ? text : L"", length);
  return matcher.TryAt(0, true) == kMatch;
}
