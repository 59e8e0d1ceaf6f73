// Assembling the UITS record, and reading record bytes back as text.

#include "media/uits/OVUITS.h"

namespace {

constexpr wchar_t kDeclaration[] = L"<?xml version=\"1.0\" encoding=\"utf-8\"?>";
constexpr wchar_t kRootStart[] =
    L"<uits:UITS xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    L"xmlns:uits=\"http://www.udirector.net/schemas/2009/uits/1.1\">";
// The first %s takes the key identifier, the second the base64 signature. Neither is escaped for
// XML on the way in.
constexpr wchar_t kSignatureFormat[] =
    L"<signature algorithm=\"RSA2048\" canonicalization=\"none\" keyID=\"%s\">%s</signature>";
constexpr wchar_t kRootEnd[] = L"</uits:UITS>";

}  // namespace

OVString BuildUITSPayload(const OVString& metadata, const OVByteBuffer& key, const OVString& keyId) {
  if (metadata.IsEmpty() || key.GetLength() <= 0 || keyId.IsEmpty()) return OVString();
  // Only the metadata is signed, as UTF-8, not the declaration or root tag. It must therefore
  // enter the record unchanged: even one added blank would break verification.
  const OVString signature = SignUITSMetadata(metadata, key);
  if (signature.IsEmpty()) return OVString();

  OVString record(kDeclaration);
  record.AppendText(kRootStart);
  record.Append(metadata);
  record.AppendFormat(kSignatureFormat, keyId, signature);
  record.AppendText(kRootEnd);
  return record;
}

// Zero bytes at the end are dropped first: 41 42 00 00 with length 4 decodes as two bytes, and
// nothing but zeros gives empty text.
OVString DecodeUITSText(const uint8_t* bytes, int length) {
  while (length > 0 && bytes[length - 1] == 0) --length;
  OVString text;
  if (length > 0) text.FromBytes(bytes, length, 0, false);
  return text;
}
