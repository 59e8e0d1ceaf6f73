// Form bodies: the exact multipart layout, random boundaries, URL-encoded text, and
// bodies posted through the loader and parsed back on the test server by Python's email
// parser (multipart) and urllib.parse (URL-encoded): the server answers one line per
// field with the hex of its name, value, file name and type.

#include "system/transfers/OVMultipartForm.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "system/transfers/OVTransferTestSupport.h"
#include "system/transfers/OVUrlParameters.h"
#include "testing/OVTestStrings.h"

using ovtransfertest::TextOf;
using ovtransfertest::Url;

namespace {

// Checks form bodies at two levels: the first tests compare the buffer's bytes with the expected
// text, and the later ones send requests through the loader and compare what the test server says
// it received. A form's answer goes through ParseAnswer, which turns the hex words back into Field
// values that are compared member by member. The posting tests run on the ModuleTest fixture,
// while the ones before them need no server. The last test reads an echo of the request as plain
// text instead.
struct Field {
  std::string name, value, fileName, type;
  bool operator==(const Field& other) const {
    return name == other.name && value == other.value && fileName == other.fileName && type == other.type;
  }
};

// GoogleTest finds this overload by argument lookup when it prints a failed comparison. The value
// is shown by its size, because an upload here holds every byte value, control characters
// included.
void PrintTo(const Field& field, std::ostream* out) {
  *out << "{" << field.name << ", " << field.value.size() << " bytes, " << field.fileName << ", " << field.type << "}";
}

std::string FromHex(const std::string& hex) {
  // A lone ~ stands for an empty text. An empty hex word would vanish between the blanks, and >>
  // would then read each later word one place too early.
  if (hex == "~") return std::string();
  std::string bytes;
  // Two digits make one byte, so c3a9 becomes the two bytes C3 A9. The bound i + 1 leaves out an
  // odd last digit, and std::stoi throws on a pair that does not begin with a number.
  for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return bytes;
}

std::string NarrowText(const OVString& text) {
  const std::wstring wide = ovtest::Wide(text);
  // Each wide character is cut to one char, which keeps the text only for ASCII; the boundaries
  // passed in hold nothing else.
  return std::string(wide.begin(), wide.end());
}

// The server's reading of a posted form.
struct Parsed {
  std::vector<Field> fields;
  std::vector<std::string> defects;
  // The -1 marks a count the answer did not give. It differs from a reported 0, so a missing nul
  // line cannot pass the checks for no zero bytes.
  int length = -1;
  int nuls = -1;
};

Parsed ParseAnswer(const std::string& answer) {
  Parsed parsed;
  std::istringstream lines(answer);
  std::string line;
  while (std::getline(lines, line)) {
    // Every line gets a stream of its own, so a line with too few words cannot take words from the
    // next one. A line of another kind is passed over.
    std::istringstream words(line);
    std::string kind;
    words >> kind;
    if (kind == "field") {
      std::string name, value, fileName, type;
      words >> name >> value >> fileName >> type;
      parsed.fields.push_back(Field{FromHex(name), FromHex(value), FromHex(fileName), FromHex(type)});
    } else if (kind == "defect") {
      std::string defect;
      words >> defect;
      parsed.defects.push_back(defect);
    } else if (kind == "length") {
      words >> parsed.length;
    } else if (kind == "nul") {
      words >> parsed.nuls;
    }
  }
  return parsed;
}

// Posts the form through a loader and returns the server's reading of it.
Parsed Post(OVMultipartForm& form, bool terminate) {
  OVFileLoader loader;
  loader.SetPostForm(form, terminate, true);
  OVByteBuffer answer;
  // ASSERT_TRUE would not compile here, since it returns without a value and this function returns
  // a Parsed. After a failed load the test therefore goes on and parses whatever answer holds.
  EXPECT_TRUE(loader.LoadIntoBuffer(OVFilename(Url(L"/form")), &answer));
  return ParseAnswer(TextOf(answer));
}

// The fixed boundary an earlier form writer used: a value may hold it (or any text).
const wchar_t kOldBoundary[] = L"--------ieoau._._+2_8_GoodLuck8.3-ds0d0J0S0Kl234324jfLdsjfdAuaoei-----";

TEST(OVMultipartForm, OneTextFieldHasExactlyTheMultipartLayout) {
  OVMultipartForm form(true);
  form.AppendFormField(L"f", L"v");
  form.Finish();
  form.Finish();  // once only
  // The expected text has to use the form's own boundary, because each form draws a new one.
  const std::string boundary = NarrowText(form.GetBoundary());
  EXPECT_EQ(TextOf(form.GetBody()), "--" + boundary + "\r\nContent-Disposition: form-data; name=\"f\"\r\n\r\nv\r\n--" +
                                        boundary + "--\r\n");
}

TEST(OVMultipartForm, BoundariesAreRandomSeventyCharactersOfTokenText) {
  OVMultipartForm first(true);
  OVMultipartForm second(true);
  // The 48 random characters allow 62 to the power of 48 boundaries, so an equal pair would point
  // to broken drawing and not to chance.
  EXPECT_NE(ovtest::Wide(first.GetBoundary()), ovtest::Wide(second.GetBoundary()));
  for (const OVMultipartForm* form : {&first, &second}) {
    const std::wstring boundary = ovtest::Wide(form->GetBoundary());
    EXPECT_EQ(boundary.size(), 70u);
    EXPECT_EQ(boundary.find_first_not_of(L"-ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"),
              std::wstring::npos);
    EXPECT_EQ(boundary.find(kOldBoundary), std::wstring::npos);
  }
}

TEST(OVMultipartForm, UrlEncodedFieldsEncodeBothSides) {
  OVMultipartForm form(false);
  form.AppendFormField(L"a b", L"1&2");
  form.AppendFormField(L"\u00E9", L"x=y+z");
  // A blank becomes %20, the '&' in a value %26 and the '=' %3D, so the only bare '&' and '=' left
  // are separators. The letter U+00E9 comes out as its two UTF-8 bytes, %C3%A9.
  EXPECT_EQ(TextOf(form.GetBody()), "a%20b=1%262&%C3%A9=x%3Dy%2Bz");
  form.Finish();
  EXPECT_EQ(TextOf(form.GetBody()), "a%20b=1%262&%C3%A9=x%3Dy%2Bz") << "nothing closes a URL-encoded body";
}

using OVMultipartFormPost = ovmodtest::ModuleTest;

TEST_F(OVMultipartFormPost, PythonsEmailParserReadsEveryFieldBackExactly) {
  std::string binary;
  // All 256 byte values, followed by text shaped like a delimiter, show whether a byte is changed
  // or the part ends early.
  for (int i = 0; i < 256; ++i) binary += static_cast<char>(i);
  binary += "\r\n--" + NarrowText(kOldBoundary) + "\r\n\r\n--";
  OVMultipartForm form(true);
  form.AppendFormField(L"plain", L"v");
  form.AppendFormField(L"text", L"Gr\u00FC\u00DFe \u20AC 1\r\nline two");
  // A value holding the old fixed boundary cannot end its part any more.
  form.AppendFormField(L"forged", OVString(L"x\r\n--") + kOldBoundary +
                                      L"\r\nContent-Disposition: form-data; name=\"admin\"\r\n\r\n1\r\n--" +
                                      kOldBoundary + L"--");
  form.AppendFormField(L"empty", L"");
  form.AppendFormFilePart(binary.data(), static_cast<int>(binary.size()),
                          L"name=\"upload\"; filename=\"track 01.bin\"", L"application/octet-stream");
  // With an empty type no Content-Type line is written, and the server is expected to report the
  // type as empty.
  form.AppendFormFilePart("abc", 3, L"name=\"untyped\"", L"");
  // Finish is not called before the post, so the check for no defects also expects the loader to
  // have closed the body.
  const Parsed parsed = Post(form, true);
  EXPECT_EQ(parsed.defects, std::vector<std::string>());
  const std::vector<Field> expected = {
      {"plain", "v", "", ""},
      {"text",
       "Gr\xC3\xBC\xC3\x9F"
       "e \xE2\x82\xAC 1\r\nline two",
       "", ""},
      {"forged",
       "x\r\n--" + NarrowText(kOldBoundary) + "\r\nContent-Disposition: form-data; name=\"admin\"\r\n\r\n1\r\n--" +
           NarrowText(kOldBoundary) + "--",
       "", ""},
      {"empty", "", "", ""},
      {"upload", binary, "track 01.bin", "application/octet-stream"},
      {"untyped", "abc", "", ""},
  };
  EXPECT_EQ(parsed.fields, expected);
  // The form's length is read after the post, so it includes whatever the loader added to the
  // form's own body.
  EXPECT_EQ(parsed.length, form.GetBody().GetLength());
  EXPECT_EQ(parsed.nuls, 1) << "the one zero byte of the binary part";
}

TEST_F(OVMultipartFormPost, UrlEncodedFormsParseBackAndOnlyAnAskedTerminatorAddsAZero) {
  OVUrlParameters fields;
  fields.Set(L"user", L"a b&c=d");
  fields.Set(L"caf\u00E9", L"\u20AC+%");
  fields.Set(L"empty", L"");
  const std::vector<Field> expected = {
      {"user", "a b&c=d", "", ""}, {"caf\xC3\xA9", "\xE2\x82\xAC+%", "", ""}, {"empty", "", "", ""}};

  OVFileLoader loader;
  loader.SetPostFields(fields);
  OVByteBuffer answer;
  ASSERT_TRUE(loader.LoadIntoBuffer(OVFilename(Url(L"/form")), &answer));
  Parsed parsed = ParseAnswer(TextOf(answer));
  EXPECT_EQ(parsed.fields, expected);
  EXPECT_EQ(parsed.nuls, 0) << "SetPostFields sends no zero byte";
  EXPECT_EQ(parsed.defects, std::vector<std::string>());

  OVMultipartForm form(false);
  for (int i = 0; i < fields.GetCount(); ++i) {
    OVString value;
    form.AppendFormField(fields.GetNameAt(i), fields.GetValueAt(value, i, L""));
  }
  // Taken before the post, so that a zero byte added to the form's own body could not raise both
  // sides of the comparison below.
  const int visible = form.GetBody().GetLength();
  parsed = Post(form, true);
  EXPECT_EQ(parsed.length, visible + 1) << "terminate appends one zero byte, counted in the length";
  EXPECT_EQ(parsed.nuls, 1);
}

TEST_F(OVMultipartFormPost, PostFormTextSendsNoZeroAndReadsTheAnswer) {
  OVMultipartForm form(false);
  form.AppendFormField(L"q", L"1");
  OVString answer;
  PostFormText(form, answer, Url(L"/form"), 20000, false);
  const Parsed parsed = ParseAnswer(NarrowText(answer));
  EXPECT_EQ(parsed.fields, (std::vector<Field>{{"q", "1", "", ""}}));
  EXPECT_EQ(parsed.nuls, 0);
  // The variable still holds the first answer, so the empty text checked next shows that a failure
  // clears it.
  PostFormText(form, answer, Url(L"/status/500"), 20000, false);
  EXPECT_EQ(ovtest::Wide(answer), L"") << "an error status fails";
  PostFormText(form, answer, Url(L"/status/500"), 20000, true);
  EXPECT_EQ(ovtest::Wide(answer), L"status 500 body\n") << "unless the answer is wanted anyway";
}

TEST_F(OVMultipartFormPost, PostBuildersSetTheHeadersTheServerSees) {
  // The builders are plain function pointers, so their lambdas can capture nothing. The PUT bytes
  // are static because the load runs after build has returned. The XML length of 9 counts bytes: 3
  // for the opening tag, 2 for U+00E9 in UTF-8 and 4 for the closing tag.
  struct Case {
    const char* name;
    void (*build)(OVFileLoader& loader);
    const char* requestLine;
    std::vector<std::string> headers;
    std::string body;
  } cases[] = {
      {"xml", [](OVFileLoader& loader) { loader.SetPostXml(L"<a>\u00E9</a>"); }, "POST /echo",
       {"content-type: text/xml; charset=utf-8", "accept-encoding: gzip", "content-length: 9"}, "<a>\xC3\xA9</a>"},
      {"put", [](OVFileLoader& loader) { static const char data[] = "put bytes"; loader.SetPutData(data, 9); },
       "PUT /echo", {"content-type: text/xml", "accept-encoding: gzip", "content-length: 9"}, "put bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OVFileLoader loader;
    c.build(loader);
    OVByteBuffer answer;
    ASSERT_TRUE(loader.LoadIntoBuffer(OVFilename(Url(L"/echo")), &answer));
    const std::string text = TextOf(answer);
    EXPECT_EQ(text.substr(0, text.find('\n')), c.requestLine);
    // Header names (and the charset) are compared without regard to case; each header
    // comes once.
    std::string head = text.substr(0, text.find("\n\n") + 1);
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF, which a plain char above 127 can be.
    for (char& ch : head) ch = static_cast<char>(tolower(static_cast<unsigned char>(ch)));
    for (const std::string& header : c.headers) {
      // The line breaks on both sides make a whole line match, so content-length: 9 is not found
      // in content-length: 90. The head keeps its last line break for the same reason.
      const size_t at = head.find("\n" + header + "\n");
      EXPECT_NE(at, std::string::npos) << header << " in\n" << text;
      const std::string name = header.substr(0, header.find(':') + 1);
      EXPECT_EQ(head.find("\n" + name, at + 1), std::string::npos) << name << " twice in\n" << text;
    }
    EXPECT_EQ(text.substr(text.find("\n\n") + 2), c.body);
  }
}

}  // namespace
