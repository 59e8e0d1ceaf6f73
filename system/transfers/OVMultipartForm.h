#pragma once
// OVMultipartForm: the body of a form post, either multipart/form-data (RFC 7578) or
// URL-encoded text (application/x-www-form-urlencoded). The file loader posts it
// (OVFileLoader::SetPostForm, SetPostFields; PostFormText below).
//
// A multipart body is, per field: "--" boundary CR LF, the part's header lines each
// ending in CR LF, an empty line, the value or raw bytes, CR LF; Finish adds the closing
// delimiter "--" boundary "--" CR LF. Texts are written in UTF-8.
//
// The boundary is drawn at random for every form from the system's cryptographic
// generator (70 characters: hyphens, a fixed word and random letters and digits): a
// fixed boundary could be written into a field value by whoever supplies the value, and
// would then end the part there and forge fields of its own.
//
// A URL-encoded body is name=value pairs joined by '&', both sides percent-encoded
// (everything but letters, digits, '-', '.', '_' and '~'), in the system code page
// (which the encoding reduces to ASCII).
//
// Threading: a plain value, used by one thread at a time.

#include <cstdint>

#include "core/OVByteBuffer.h"
#include "core/OVString.h"

class OVMultipartForm {
 public:
  static constexpr int kBoundaryLength = 70;
  static constexpr int kGrowthStep = 16384;

  // An empty body and a new random boundary.
  explicit OVMultipartForm(bool multipart);

  // "--" + boundary + CR LF.
  void AppendFormBoundary();
  void AppendCrLf();
  // The boundary line, "Content-Disposition: form-data; <parameters>" CR LF, CR LF, the
  // value, CR LF.
  void AppendFormTextPart(const OVString& dispositionParameters, const OVString& value);
  // The boundary line, the disposition line, "Content-Type: <type>" CR LF when the type
  // is not empty, CR LF, the bytes, CR LF.
  void AppendFormFilePart(const void* bytes, int length, const OVString& dispositionParameters,
                          const OVString& contentType);
  // Multipart: a text part with the parameters name="<name>". URL-encoded: '&' when the
  // body is not empty, then name=value percent-encoded.
  void AppendFormField(const OVString& name, const OVString& value);
  // Nothing for a length not above 0.
  void AppendBytes(const void* bytes, int length, int growthStep = kGrowthStep);
  // Appends the closing delimiter to a multipart body, once; nothing for a URL-encoded one.
  void Finish();

  bool IsMultipart() const { return multipart_; }
  bool IsFinished() const { return finished_; }
  const OVString& GetBoundary() const { return boundary_; }
  const OVByteBuffer& GetBody() const { return body_; }
  OVByteBuffer& GetBody() { return body_; }

 private:
  void AppendUtf8(const OVString& text);

  OVByteBuffer body_;
  bool multipart_;
  bool finished_ = false;
  OVString boundary_;
};

class OVFileLoader;

// Posts the form (as it is, without a terminating zero byte, not copied) to url with a
// loader of its own and the given time-out, "SUCCEED_ON_ERROR" = "1" when asked, and
// reads the answer as text (encoding detected); out is empty on failure.
OVString& PostFormText(OVMultipartForm& form, OVString& out, const OVString& url, int timeoutMs, bool succeedOnError);

namespace ovsystem {
// A new random multipart boundary of OVMultipartForm::kBoundaryLength characters.
OVString MakeFormBoundary();
}  // namespace ovsystem
