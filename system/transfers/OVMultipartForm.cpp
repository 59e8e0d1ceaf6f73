// Form bodies: multipart/form-data with a random boundary, and URL-encoded text.

#include "system/transfers/OVMultipartForm.h"

#include <cryptopp/osrng.h>

#include <cstring>

namespace {

// Builds the body of a form post in one growing byte buffer: the constructor fixes the mode and
// draws the boundary, the append calls add their bytes in call order, and Finish closes a
// multipart body. Text, file and field parts begin with the same stored boundary, and Finish
// repeats it, so it must not change during the life of the form. In URL-encoded mode
// AppendFormField writes pairs instead and leaves the boundary out.
constexpr char kCrLf[] = "\r\n";
// The fixed start of every boundary; the rest is random.
constexpr wchar_t kBoundaryStart[] = L"--------OVFormBoundary";

}  // namespace

namespace ovsystem {

OVString MakeFormBoundary() {
  static constexpr wchar_t kAlphabet[] = L"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  constexpr int kAlphabetSize = 62;
  const int startLength = static_cast<int>(wcslen(kBoundaryStart));
  // The fixed start has 22 characters, so 48 of the 70 random bytes are used, one per remaining
  // character.
  const int randomLength = OVMultipartForm::kBoundaryLength - startLength;
  uint8_t bytes[OVMultipartForm::kBoundaryLength] = {};
  CryptoPP::OS_GenerateRandomBlock(false, bytes, sizeof(bytes));
  OVString boundary(kBoundaryStart);
  for (int i = 0; i < randomLength; ++i) {
    // 248 = 4 * 62: bytes above it would favour the first letters, so they are redrawn.
    uint8_t byte = bytes[i];
    while (byte >= 248) CryptoPP::OS_GenerateRandomBlock(false, &byte, 1);
    // Byte 247 gives 247 % 62 = 61, the last letter z.
    boundary.AppendChar(kAlphabet[byte % kAlphabetSize]);
  }
  return boundary;
}

}  // namespace ovsystem

OVMultipartForm::OVMultipartForm(bool multipart) : multipart_(multipart), boundary_(ovsystem::MakeFormBoundary()) {}

void OVMultipartForm::AppendUtf8(const OVString& text) {
  body_.AppendUtf8(text.GetText(), text.GetLength(), kGrowthStep);
}

void OVMultipartForm::AppendBytes(const void* bytes, int length, int growthStep) {
  if (bytes == nullptr || length <= 0) return;
  body_.Append(bytes, length, growthStep);
}

void OVMultipartForm::AppendCrLf() { AppendBytes(kCrLf, 2); }

void OVMultipartForm::AppendFormBoundary() {
  AppendBytes("--", 2);
  AppendUtf8(boundary_);
  AppendCrLf();
}

void OVMultipartForm::AppendFormTextPart(const OVString& dispositionParameters, const OVString& value) {
  AppendFormBoundary();
  AppendUtf8(OVString(L"Content-Disposition: form-data; %s\r\n\r\n%s\r\n", dispositionParameters, value));
}

void OVMultipartForm::AppendFormFilePart(const void* bytes, int length, const OVString& dispositionParameters,
                                         const OVString& contentType) {
  AppendFormBoundary();
  AppendUtf8(OVString(L"Content-Disposition: form-data; %s\r\n", dispositionParameters));
  if (!contentType.IsEmpty()) AppendUtf8(OVString(L"Content-Type: %s\r\n", contentType));
  AppendCrLf();
  // A null pointer or a length not above 0 adds nothing here; the CR LF below still ends the part,
  // so its content is empty.
  AppendBytes(bytes, length);
  AppendCrLf();
}

void OVMultipartForm::AppendFormField(const OVString& name, const OVString& value) {
  if (multipart_) {
    OVString parameters(L"name=\"");
    parameters.Append(name);
    parameters.AppendChar(L'"');
    AppendFormTextPart(parameters, value);
    return;
  }
  OVString pair;
  // The body's length tells whether a pair came before: a=1 goes in bare, then &b=2.
  if (body_.GetLength() > 0) pair.AppendChar(L'&');
  pair.Append(name.ToURLEncoded());
  pair.AppendChar(L'=');
  pair.Append(value.ToURLEncoded());
  body_.AppendAnsiText(pair, false, kGrowthStep);
}

void OVMultipartForm::Finish() {
  // A URL-encoded form leaves before the flag is set, so IsFinished stays false for it.
  if (!multipart_ || finished_) return;
  finished_ = true;
  AppendBytes("--", 2);
  AppendUtf8(boundary_);
  AppendBytes("--", 2);
  AppendCrLf();
}
