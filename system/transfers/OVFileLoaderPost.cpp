// The file loader's post builders: form, field, XML and PUT bodies with their headers.

#include <climits>

#include "system/transfers/OVFileLoader.h"
#include "system/transfers/OVMultipartForm.h"
#include "system/transfers/OVUrlParameters.h"

namespace {

// The request values of a post whose headers the builder wrote: "INFO_HEADERS" alone.
OVStringArray HeaderValues(const OVString& headers) {
  OVStringArray values;
  values.Add(L"INFO_HEADERS");
  values.Add(headers);
  return values;
}

}  // namespace

bool OVFileLoader::SetPostForm(OVMultipartForm& form, bool terminate, bool copyBody) {
  OVByteBuffer& body = form.GetBody();
  OVString headers;
  if (form.IsMultipart()) {
    form.Finish();
    headers.Format(L"Content-Type: multipart/form-data; boundary=%s\r\nAccept-Encoding: gzip\r\nContent-length: %d",
                   form.GetBoundary(), body.GetLength());
  } else {
    if (terminate) body.AppendFill(0, 1, OVMultipartForm::kGrowthStep);
    headers.Format(L"Content-Type: application/x-www-form-urlencoded\r\nAccept-Encoding: gzip\r\nContent-length: %d",
                   body.GetLength());
  }
  const OVStringArray values = HeaderValues(headers);
  SetRequestInfo(&values, body.GetData(), body.GetLength(), copyBody);
  return true;
}

bool OVFileLoader::SetPostFields(const OVUrlParameters& fields) {
  OVMultipartForm form(false);
  OVString value;
  for (int i = 0; i < fields.GetCount(); ++i) form.AppendFormField(fields.GetNameAt(i), fields.GetValueAt(value, i, L""));
  // No terminating zero: it would reach the server as part of the last value.
  return SetPostForm(form, false, true);
}

bool OVFileLoader::SetPostXml(const OVString& xml) {
  OVByteBuffer body;
  body.AppendUtf8(xml.GetText(), xml.GetLength());
  OVString headers;
  headers.Format(L"Content-Type: text/xml; charset=UTF-8\r\nAccept-Encoding: gzip\r\nContent-length: %d",
                 body.GetLength());
  const OVStringArray values = HeaderValues(headers);
  SetRequestInfo(&values, body.GetData(), body.GetLength(), true);
  return true;
}

bool OVFileLoader::SetPutData(const void* bytes, int length) {
  OVStringArray values;
  values.Add(L"HTTPREQUEST_TYPE");
  values.Add(L"PUT");
  SetRequestInfo(&values, bytes, length, false);
  return true;
}

OVString& PostFormText(OVMultipartForm& form, OVString& out, const OVString& url, int timeoutMs, bool succeedOnError) {
  OVFileLoader loader;
  loader.SetTimeout(timeoutMs);
  // No terminating zero in the body: a server reads it as part of the last value.
  loader.SetPostForm(form, false, false);
  if (succeedOnError) loader.SetInfoValue(L"SUCCEED_ON_ERROR", L"1");
  loader.LoadText(OVFilename(url), out, 0, false);
  return out;
}
