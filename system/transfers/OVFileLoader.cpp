// The file loader: options, request set-up, the load with its read loop, local reads,
// response values, decompression and cancelling.

#include "system/transfers/OVFileLoader.h"

#include <climits>
#include <cstring>

#include "core/OVBStr.h"
#include "core/OVDateTime.h"
#include "core/OVJSONDoc.h"
#include "core/OVXMLDoc.h"
#include "system/files/OVFile.h"
#include "system/files/OVFileNames.h"
#include "system/modules/OVBridges.h"
#include "system/modules/OVModuleLoader.h"
#include "system/transfers/OVDecompressSession.h"
#include "system/transfers/OVProgressThrottle.h"

namespace {

constexpr wchar_t kRequestType[] = L"HTTPREQUEST_TYPE";
constexpr wchar_t kInfoHeaders[] = L"INFO_HEADERS";
constexpr wchar_t kAcceptGzip[] = L"Accept-Encoding: gzip";

// Goes by the form alone: any text with "://" in it counts as a URL, whatever its scheme.
bool IsUrlText(const OVString& text) { return text.Find(L"://") >= 0; }

// True when the bytes hold text in the system code page or in UTF-16.
bool BytesContainText(const OVByteBuffer& bytes, const OVString& text) {
  OVOwnedChars ansi;
  text.ToMultiByte(ansi);
  // An empty conversion is skipped, so that the search never runs with nothing to look for.
  if (ansi.Get() != nullptr && ansi.Get()[0] != '\0' &&
      bytes.FindBytes(ansi.Get(), static_cast<int>(strlen(ansi.Get())), 0, 1) >= 0) {
    return true;
  }
  // FindBytes counts bytes, not characters: with the two-byte wchar_t of Windows, a text of 3
  // units is searched as 6 bytes.
  const int wideBytes = text.GetLength() * static_cast<int>(sizeof(wchar_t));
  return wideBytes > 0 && bytes.FindBytes(text.GetText(), wideBytes, 0, 1) >= 0;
}

}  // namespace

// ---- OVAbortFlag ----

void OVAbortFlag::Set(bool value, bool notify) {
  // The exchange returns the value before this call, so when two threads set the flag at once only
  // the one that changed it goes on to notify.
  const bool old = value_.exchange(value, std::memory_order_acq_rel);
  if (old == value || !notify) return;
  // The lock is held during the callback: another thread's RemoveListener waits until it has
  // returned, after which the listener is no longer called.
  OVLock lock(lock_);
  if (listener_ != nullptr) listener_->OnAbortFlagChanged(value);
}

void OVAbortFlag::SetListener(OVAbortFlagListener* listener) {
  OVLock lock(lock_);
  listener_ = listener;
}

void OVAbortFlag::RemoveListener(OVAbortFlagListener* listener) {
  OVLock lock(lock_);
  // Several loaders may share one flag, which holds a single listener; a loader that leaves must
  // not take away another's registration.
  if (listener_ == listener) listener_ = nullptr;
}

// ---- Construction and options ----

OVFileLoader::OVFileLoader() : abortFlag_(&ownAbortFlag_) { SetRequestInfo(nullptr, nullptr, 0, false); }

OVFileLoader::~OVFileLoader() {
  // The flag may be the caller's and outlive this loader, so it must not keep a pointer to it.
  abortFlag_->RemoveListener(this);
  OVLock lock(lock_);
  currentReader_.Reset();
}

// Only a positive size is a limit; 0 and -1 both mean none. A larger source fails the load with
// failWhenLarger, and is otherwise cut at the limit.
void OVFileLoader::SetMaxSize(int bytes, bool failWhenLarger) {
  maxSize_ = bytes;
  failWhenLarger_ = failWhenLarger;
}

void OVFileLoader::SetProgressWindow(bool show, bool delayed, bool cancellable, const OVString& resourceName,
                                     bool nameOnly) {
  showProgressWindow_ = show;
  delayProgressWindow_ = delayed;
  cancellable_ = cancellable;
  resourceName_ = resourceName;
  nameOnly_ = nameOnly;
}

// The validator and the required text are tested together by CheckContent. A checkAfterBytes above
// 0 runs that check as soon as so many bytes have been read through a reader into a buffer;
// checkAtEnd runs it on the whole, unless the early check already ran.
void OVFileLoader::SetContentCheck(int checkAfterBytes, bool checkAtEnd, const OVString& requiredText,
                                   OVContentValidator* validator, int context) {
  checkAfterBytes_ = checkAfterBytes;
  checkAtEnd_ = checkAtEnd;
  requiredText_ = requiredText;
  validator_ = validator;
  validatorContext_ = context;
}

// Null goes back to the loader's own flag, so abortFlag_ is never null. The listener is taken off
// the old flag here, and put on the new one only when Load starts.
void OVFileLoader::SetAbortFlagPointer(OVAbortFlag* flag) {
  OVAbortFlag* next = flag != nullptr ? flag : &ownAbortFlag_;
  if (next == abortFlag_) return;
  abortFlag_->RemoveListener(this);
  abortFlag_ = next;
}

// ---- Request set-up ----

namespace {

// The index of name at a name position of the pairs; -1 when absent.
int FindName(const OVStringArray& pairs, const wchar_t* name) {
  // Steps over pairs, so a value that happens to equal the name is not found. A lone last name
  // without a value is skipped as well, which makes index + 1 valid for each hit.
  for (int i = 0; i + 1 < pairs.GetCount(); i += 2) {
    if (pairs[i].CompareNoCase(name) == 0) return i;
  }
  return -1;
}

}  // namespace

void OVFileLoader::SetInfoValue(const OVString& name, const OVString& value) {
  // A name already present gets its value replaced in place, so setting it again adds no second
  // pair.
  const int at = FindName(requestValues_, name);
  if (at >= 0) {
    requestValues_[at + 1] = value;
    return;
  }
  // A list of odd length (a caller's own) gets its lone last name completed first, so
  // that the new pair stays a pair.
  if (requestValues_.GetCount() % 2 != 0) requestValues_.Add(OVString());
  requestValues_.Add(name);
  requestValues_.Add(value);
}

OVString OVFileLoader::GetInfoValue(const OVString& name) const {
  const int at = FindName(requestValues_, name);
  return at >= 0 ? requestValues_[at + 1] : OVString();
}

// The headers are one value with a line feed between lines, so adding one means reading that
// value, extending it and storing it again. Unlike SetRequestHeaders, this keeps what is there and
// does not look for duplicates.
void OVFileLoader::AddRequestHeaders(const OVString& name, const OVString& value) {
  OVString headers = GetInfoValue(kInfoHeaders);
  if (!headers.IsEmpty()) headers.AppendChar(L'\n');
  headers.Append(name);
  headers.AppendText(L": ");
  headers.Append(value);
  SetInfoValue(kInfoHeaders, headers);
}

void OVFileLoader::SetRequestHeaders(const OVStringArray& lines, bool acceptGzip) {
  OVStringArray kept;
  // The loop runs one step past the last line: that extra step offers the gzip line, which so
  // passes the same test for empty and repeated lines as the caller's own.
  for (int i = 0; i <= lines.GetCount(); ++i) {
    const OVString line = i < lines.GetCount() ? lines[i] : (acceptGzip ? OVString(kAcceptGzip) : OVString());
    if (!line.IsEmpty() && !kept.Contains(line, true)) kept.Add(line);
  }
  SetInfoValue(kInfoHeaders, kept.Join(L"\n"));
}

// Replaces the whole request. Null values and no body give the default one, a sole gzip header
// line, which is how the constructor and the end of Load use it.
void OVFileLoader::SetRequestInfo(const OVStringArray* values, const void* body, int bodyLength, bool copyBody) {
  // The list given may be this loader's own: copy it before emptying.
  const OVStringArray given = values != nullptr ? *values : OVStringArray();
  requestValues_.RemoveAll();
  requestValues_.Copy(given);
  const bool hasBody = body != nullptr && bodyLength > 0;
  // A body makes the request a POST only when the caller named no type. With a body and no values,
  // the pairs become the POST type and the two header lines for text/xml and gzip.
  if (hasBody && FindName(requestValues_, kRequestType) < 0) SetInfoValue(kRequestType, L"POST");
  // Headers given by the caller are left exactly as they are, without the gzip line being added.
  if (FindName(requestValues_, kInfoHeaders) < 0) {
    OVStringArray lines;
    if (hasBody) lines.Add(L"Content-Type: text/xml");
    SetRequestHeaders(lines, true);
  }
  SetPostBody(body, bodyLength, copyBody);
}

// Without copy only the pointer is kept, so the caller's bytes must stay alive and unchanged until
// the load has ended.
void OVFileLoader::SetPostBody(const void* body, int length, bool copy) {
  if (body == nullptr || length <= 0) {
    bodyCopy_.Free();
    postBody_ = nullptr;
    postBodyLength_ = 0;
    return;
  }
  if (copy) {
    // The caller may pass the loader's own copy: copy through a temporary first.
    OVByteBuffer copied;
    copied.SetData(body, length);
    bodyCopy_ = copied;
    // Set after the assignment, since it has to point into the loader's copy and not into the
    // temporary, which ends with this block.
    postBody_ = bodyCopy_.GetData();
  } else {
    bodyCopy_.Free();
    postBody_ = static_cast<const uint8_t*>(body);
  }
  postBodyLength_ = length;
}

// ---- Response values ----

OVString OVFileLoader::GetResponseHeader(const OVString& name) const {
  if (name.IsEmpty()) return OVString();
  const int nameLength = name.GetLength();
  int lineStart = 0;
  const int length = allHeaders_.GetLength();
  while (lineStart < length) {
    int lineEnd = allHeaders_.FindChar(L'\n', lineStart);
    if (lineEnd < 0) lineEnd = length;
    // The colon must follow directly on the name at the start of a line: "Location" needs it at
    // index 8, so neither "Content-Location: x" nor "Locations: x" matches. The length test keeps
    // that index inside the line. The first matching line wins.
    if (lineEnd - lineStart > nameLength && allHeaders_[lineStart + nameLength] == L':' &&
        _wcsnicmp(allHeaders_.GetText() + lineStart, name.GetText(), nameLength) == 0) {
      OVString value = allHeaders_.Mid(lineStart + nameLength + 1, lineEnd - lineStart - nameLength - 1);
      value.Trim();
      return value;
    }
    lineStart = lineEnd + 1;
  }
  return OVString();
}

// ---- Cancelling ----

void OVFileLoader::Abort() { SetAbort(true); }

// Sets the flag and also closes a reader still at work, instead of leaving it to the read loop to
// notice the flag between two pieces. It may run on another thread than the load.
bool OVFileLoader::SetAbort(bool value) {
  OVLock lock(lock_);
  abortFlag_->Set(value, false);
  if (value && currentReader_ && !currentReader_->IsFinished()) currentReader_->Close();
  return true;
}

void OVFileLoader::SetCurrentReader(OVReader* reader) {
  // The lock is the one SetAbort takes, so an abort from another thread never closes a reader
  // while it is being swapped or released here.
  OVLock lock(lock_);
  currentReader_.Assign(reader, false, true);
}

// ---- Loading ----

bool OVFileLoader::LoadIntoBuffer(const OVFilename& source, OVByteBuffer* buffer) {
  return Load(source, buffer, nullptr, OVFilename(), nullptr, 0.0);
}

bool OVFileLoader::LoadText(const OVFilename& source, OVString& out, int encoding, bool copyFirst) {
  // Emptied before the load, so a failed one does not leave the caller with the old text.
  out.Empty();
  OVByteBuffer bytes;
  if (!LoadIntoBuffer(source, &bytes)) return false;
  return out.FromBuffer(bytes, encoding, copyFirst);
}

bool OVFileLoader::LoadXml(const OVFilename& source, OVXMLDoc* doc, int encoding) {
  if (doc == nullptr) return false;
  OVString text;
  if (LoadText(source, text, encoding, false)) {
    // An HTML line break has no end tag, which XML requires; left in place it would make the whole
    // text fail to parse.
    text.Replace(L"<br>", L" ");
    if (doc->ParseString(text)) return true;
  }
  // Reached when loading or parsing failed: the document is given an empty text in place of its
  // earlier content.
  doc->ParseString(OVString());
  return false;
}

bool OVFileLoader::LoadJson(const OVFilename& source, OVJSONDoc* doc, int encoding) {
  if (doc == nullptr) return false;
  OVString text;
  if (LoadText(source, text, encoding, false) && doc->Parse(text)) return true;
  doc->Clear();
  return false;
}

// Guards one load at a time and puts the loader back in order afterwards, whatever LoadCore
// returned. Size limits, range start and content checks stay set for the next load; the request
// values and the body do not.
bool OVFileLoader::Load(const OVFilename& source, OVByteBuffer* targetBuffer, OVReader* targetWriter,
                        OVFilename target, bool* createTarget, double ifModifiedSince) {
  // A caller's flag that is already set stops the load before it starts. The loader's own flag is
  // not tested, as a set one is only left from an earlier abort and is cleared below.
  if (abortFlag_ != &ownAbortFlag_ && abortFlag_->IsSet()) return false;
  // Claims the loader in one atomic step: a second call during a load returns false and leaves the
  // running one's reader, listener and request alone.
  if (busy_.exchange(true)) return false;
  codedTargetLeft_ = false;
  SetCurrentReader(nullptr);
  abortFlag_->SetListener(this);
  if (abortFlag_ == &ownAbortFlag_ && ownAbortFlag_.IsSet()) ownAbortFlag_.Set(false, true);
  if (targetBuffer != nullptr) targetBuffer->SetSize(0, false);

  const bool ok = LoadCore(source, targetBuffer, targetWriter, target, createTarget, ifModifiedSince);

  progressWindow_.Reset();
  // A failed load gives no partial bytes, even when some pieces had already arrived.
  if (!ok && targetBuffer != nullptr) targetBuffer->Free();
  // Back to the default request, so that one load's headers and body are not sent with the next,
  // and no pointer to a caller's body is kept.
  SetRequestInfo(nullptr, nullptr, 0, false);
  SetCurrentReader(nullptr);
  abortFlag_->RemoveListener(this);
  // Comes last, because from here on another thread may start a load and must find the clean-up
  // done.
  busy_.store(false);
  return ok;
}

bool OVFileLoader::LoadCore(const OVFilename& source, OVByteBuffer* targetBuffer, OVReader* targetWriter,
                            const OVFilename& target, bool* createTarget, double ifModifiedSince) {
  if (showProgressWindow_) OpenProgressWindow(IsUrlText(source.GetPath()));
  // The direct file read serves only a buffer target with the reader option off; a target writer
  // leads through a reader even for a local file.
  if (!readThroughReader_ && targetWriter == nullptr) {
    if (targetBuffer == nullptr) return false;
    if (IsUrlText(source.GetPath())) return false;  // a URL is read through a reader only
    return ReadLocalFile(source.GetPath(), targetBuffer);
  }
  return ReadThroughReader(source, targetBuffer, targetWriter, target, createTarget, ifModifiedSince);
}

void OVFileLoader::OpenProgressWindow(bool isUrl) {
  if (resourceName_.IsEmpty()) {
    resourceName_ = GetLocalizedString(isUrl ? L"Internet resource" : L"Local resource");
  }
  OVDialogService* dialogs = GetDialogService(true);
  // The window is optional: without a dialog service the load goes on, and UpdateProgressWindow
  // returns at once.
  if (dialogs == nullptr) return;
  const OVString caption = GetLocalizedString(L"Working...");
  progressWindow_.Assign(dialogs->ShowProgress(caption, delayProgressWindow_ ? kProgressWindowDelayMs : 0, 0,
                                               cancellable_, 0, 0, this, 0, 0),
                         false, true);
}

void OVFileLoader::UpdateProgressWindow(bool isUrl, int64_t done, int64_t total) {
  if (!progressWindow_) return;
  OVString line;
  if (nameOnly_ && !resourceName_.IsEmpty()) {
    line.Format(L"%s  (%s", resourceName_, FormatSize(done));
  } else {
    line.Format(L"%s '%s'  (%s", GetLocalizedString(isUrl ? L"Downloading" : L"Reading"), resourceName_,
                FormatSize(done));
  }
  int percent = 0;
  // Without a known total the line shows only the size done and the percentage stays 0. With 512
  // of 2048 bytes done it is 25; the test for a total above 0 also guards the division.
  if (total > 0 && total < kUnknownTotal) {
    line.AppendChar(L' ');
    line.Append(GetLocalizedString(L"of"));
    line.AppendChar(L' ');
    line.Append(FormatSize(total));
    percent = static_cast<int>(done * 100 / total);
  }
  line.AppendChar(L')');
  progressWindow_->SetProgress(line, L"", percent);
}

// Reads the wanted part in one call. With a file of 1000 bytes, a range start of 200 and a limit
// of 500, it seeks to 200, finds 800 left and reads 500.
bool OVFileLoader::ReadLocalFile(const OVString& path, OVByteBuffer* buffer) {
  // Sharing for writing lets a file be read that another program still has open for writing, such
  // as a log.
  OVFile file(path, OVFile::kRead, OVFile::kShareRead | OVFile::kShareWrite, OVFile::kOpenExisting);
  if (!file.Open()) return false;
  int64_t size = file.GetSize();
  if (size < 0) return false;
  if (rangeStart > 0) {
    // A start past the end is moved to the end, which leaves 0 bytes and so succeeds with an empty
    // buffer.
    const int64_t start = rangeStart > static_cast<uint64_t>(size) ? size : static_cast<int64_t>(rangeStart);
    if (file.Seek(start, FILE_BEGIN) != start) return false;
    size -= start;
  }
  if (maxSize_ > 0 && maxSize_ < size) {
    if (failWhenLarger_) return false;
    size = maxSize_;
  }
  if (size > INT_MAX) return false;  // more than a buffer holds
  const int want = static_cast<int>(size);
  if (want == 0) return true;
  uint8_t* space = buffer->AppendSpace(want, false, 0, true);
  int got = 0;
  const bool read = file.Read(space, want, &got);
  // Fewer bytes than the size promised, as when the file shrank meanwhile, count as a failure.
  if (!read || got != want) return false;
  return !IsAborted() && (!checkAtEnd_ || CheckContent(*buffer));
}

void OVFileLoader::StoreResponseValues(OVReader* reader) {
  finalLocation_ = ovsystem::ReaderInfo(reader, L"Location");
  allHeaders_ = ovsystem::ReaderInfo(reader, L"AllHeaders");
  statusCode_ = ovsystem::ReaderInfo(reader, L"StatusCode");
}

bool OVFileLoader::ReadThroughReader(const OVFilename& source, OVByteBuffer* targetBuffer, OVReader* targetWriter,
                                     const OVFilename& target, bool* createTarget, double ifModifiedSince) {
  // createTarget works both ways: on entry it asks for the target to be created, on return it
  // tells whether that was done. The request must be read before the reset on the next line.
  const bool create = createTarget != nullptr && *createTarget;
  if (createTarget != nullptr) *createTarget = false;
  if (targetBuffer == nullptr && targetWriter == nullptr) return false;
  const OVString path = source.GetPath();
  const bool isUrl = IsUrlText(path);
  if (isUrl && !allowInternet_) return false;

  finalLocation_.Empty();
  allHeaders_.Empty();
  statusCode_.Empty();
  OVReader* reader = CreateGenericReaderDLL(path);
  SetCurrentReader(reader);
  if (reader == nullptr) return false;
  // Timeout, body and request values are set before Open, and for URLs only; a local source gets
  // none of them.
  if (isUrl) {
    reader->SetTimeout(timeoutMs_);
    reader->SetPostData(postBody_, postBodyLength_);
    // One pair at a time: joined by '|', a value holding '|' would become further pairs.
    for (int i = 0; i + 1 < requestValues_.GetCount(); i += 2) {
      reader->SetInfo(requestValues_[i], requestValues_[i + 1]);
    }
  }
  if (IsAborted()) return false;
  const bool opened = reader->Open();
  // Stored before the result of Open is tested, so the caller can still read the status and
  // headers of a request that failed.
  StoreResponseValues(reader);
  if (!opened || IsAborted()) return false;

  // A value of 0.0 means that no copy exists to compare with. Otherwise the copy counts as current
  // only if it is no older than the Last-Modified date and its size equals the source's.
  if (ifModifiedSince != 0.0) {
    OVDateTime lastModified;
    GetLocaleService(true);  // dates are read by the tools module's locale service
    const int64_t cachedSize =
        cachedCopy_.IsEmpty() ? target.GetFileSize(false) : GetFileSize(cachedCopy_, false);
    if (lastModified.FromText(GetResponseHeader(L"Last-Modified"), 0) && ifModifiedSince >= lastModified.GetValue() &&
        cachedSize == reader->GetSize()) {
      // The load returns false here although nothing went wrong; the status 304 is what tells the
      // caller to keep its copy.
      statusCode_ = OVString(304);
      return false;
    }
  }

  // A resumed request that came back whole (200, not 206) carries the source from its
  // first byte: it changed since the partial file was written (its If-Range validator no
  // longer matched), or the server does not do ranges. Either way the target starts over
  // with these bytes instead of splicing them onto the old ones.
  if (isUrl && targetWriter != nullptr && !create && GetInfoValue(L"RANGE_START").ToInt64() > 0 &&
      statusCode_ == L"200") {
    targetWriter->Close();
    // The reader must go back to its first byte too: ReadLoop takes the reader's position as an
    // offset already covered and would leave those bytes out.
    if (!targetWriter->Create() || reader->Seek(0, 0) != 0) return false;
  }

  // Creating the target waits until the source is open and known to be newer, so a failed or
  // needless request leaves an existing file as it was.
  if (create) {
    const bool created = targetWriter != nullptr && targetWriter->Create();
    if (createTarget != nullptr) *createTarget = created;
    if (!created) return false;
  }

  bool ok = ReadLoop(reader, isUrl, targetBuffer, targetWriter);
  // Closed before decoding, which opens the target by its path and replaces it.
  if (targetWriter != nullptr) targetWriter->Close();
  // A content coding named by the reader means that the bytes just stored are still coded.
  if (ok && !ovsystem::ReaderInfo(reader, L"ContentEncoding").IsEmpty()) {
    ok = !IsAborted() && Decompress(targetBuffer, target);
    // Tells that the load put coded bytes into the target and that decoding them did not succeed.
    if (!ok && targetWriter != nullptr) codedTargetLeft_ = true;
  }
  return ok && !IsAborted();
}

// Works out how much to read from the size, the range start and the limit, then moves it piece by
// piece into the buffer or the writer. It returns true only when all of that arrived or, for an
// unknown size, when the source ended after giving something.
bool OVFileLoader::ReadLoop(OVReader* reader, bool isUrl, OVByteBuffer* targetBuffer, OVReader* targetWriter) {
  // A negative size is unknown; a URL that announced no length reads until it ends.
  int64_t size = reader->GetSize();
  const bool sizeKnown = size >= 0;
  if (rangeStart > 0) {
    // Clamped first, because a larger unsigned value would turn negative in the cast.
    int64_t start = rangeStart > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(rangeStart);
    if (sizeKnown && start >= size) {
      size = 0;  // nothing is left to read: no seek (a server would refuse the range)
    } else if (reader->Seek(start, 0) < 0) {
      return false;
    }
  }
  // What is left from the reader's position: a resumed transfer starts at its offset.
  if (sizeKnown && size > 0) {
    const int64_t position = reader->GetPosition();
    // With a size of 1000 and a position of 400, 600 bytes are left. This covers the seek above as
    // well as a reader that opened at an offset.
    if (position > 0) size = size > position ? size - position : 0;
  }
  // An unknown size gets a total that stands for no end, so a short read or the limit below ends
  // the loop.
  int64_t total = sizeKnown ? size : kUnknownTotal;
  if (maxSize_ > 0) {
    if (!sizeKnown) {
      total = maxSize_;
    } else if (size > maxSize_) {
      if (failWhenLarger_) return false;
      total = maxSize_;
    }
  }
  if (targetBuffer != nullptr && sizeKnown && total > INT_MAX) return false;  // more than a buffer holds
  // Remembers that only the start of the source will be read, so that Decompress accepts a coding
  // that does not reach its end. For an unknown size this is decided in the loop.
  inputCut_ = maxSize_ > 0 && sizeKnown && size > maxSize_;
  // Network sources and sources of unknown size in pieces; a local file of known size
  // into memory in one read (into a file in pieces of at most a few megabytes).
  constexpr int64_t kLocalWritePiece = 4 << 20;
  int64_t chunk = (isUrl || !sizeKnown) ? kNetworkChunk : total;
  if (targetWriter != nullptr && chunk > kLocalWritePiece) chunk = kLocalWritePiece;
  if (chunk < 1) chunk = 1;
  if (targetBuffer != nullptr && sizeKnown && total > 0) {
    targetBuffer->AppendSpace(static_cast<int>(total), false, 0, false);  // room for all of it at once
  }

  OVProgressThrottle throttle(0.5, 0.005);
  OVByteBuffer scratch;
  int64_t done = 0;
  bool earlyCheckPending = targetBuffer != nullptr && checkAfterBytes_ > 0;
  bool earlyCheckRan = false;  // the content check runs once
  while (done < total) {
    if (IsAborted()) return false;
    int64_t want = total - done < chunk ? total - done : chunk;
    // Shortens the piece so that the early check sees exactly checkAfterBytes_ bytes: with 1000
    // set and 900 done, at most 100 more are asked for.
    if (earlyCheckPending && done + want > checkAfterBytes_) want = checkAfterBytes_ - done;
    int got;
    if (targetBuffer != nullptr) {
      const int length = targetBuffer->GetLength();
      // A source of unknown size passes the earlier size test, so the buffer's int length is
      // guarded again at each piece.
      if (static_cast<int64_t>(length) + want > INT_MAX) return false;
      // Doubling growth for a source of unknown size: appending piece by piece would copy
      // the whole buffer at every step.
      const int extra = targetBuffer->GetCapacity() > kNetworkChunk ? targetBuffer->GetCapacity() : kNetworkChunk;
      uint8_t* space = targetBuffer->AppendSpace(static_cast<int>(want), false, extra, true);
      got = reader->Read(space, static_cast<int>(want));
      // Drops the part of the appended space that was not filled, so the length counts received
      // bytes only.
      targetBuffer->SetSize(length + (got > 0 ? got : 0), false);
    } else {
      if (scratch.GetLength() < want) scratch.SetSize(static_cast<int>(want), false);
      got = reader->Read(scratch.GetData(), static_cast<int>(want));
      // A writer that takes less than it was given, as on a full disk, ends the load: going on
      // would leave a gap in the target.
      if (got > 0 && targetWriter->Write(scratch.GetData(), got) != got) return false;
    }
    if (got < 0) return false;  // the transfer failed: dropped, cut short, timed out, aborted
    done += got;

    UpdateProgressWindow(isUrl, done, total);
    if (progressListener_ != nullptr) {
      const double fraction = total > 0 ? static_cast<double>(done) / static_cast<double>(total) : 0.0;
      if (throttle.ShouldReport(fraction)) progressListener_->OnProgress(static_cast<float>(fraction));
      // Cancelling goes through the abort flag, which IsAborted below sees before the next piece.
      // A flag shared with other loaders stops them too.
      if (progressListener_->IsCancelled()) abortFlag_->Set(true, true);
    }
    if (progressWindow_ && progressWindow_->IsCancelled()) abortFlag_->Set(true, true);
    if (earlyCheckPending && done >= checkAfterBytes_) {
      earlyCheckPending = false;
      earlyCheckRan = true;
      // Unwanted content is refused here, before the rest of it is fetched.
      if (!CheckContent(*targetBuffer)) return false;
    }
    if (IsAborted()) return false;
    // With an unknown size nothing tells whether more would follow once the limit is reached, so
    // the input is taken as cut.
    if (!sizeKnown && maxSize_ > 0 && done >= total) inputCut_ = true;
    if (got < want) {
      // A short read is the end of the source: too early for a known size, and an
      // unknown size must have delivered something.
      if (sizeKnown || done <= 0) return false;
      break;
    }
  }
  // A source that ended before checkAfterBytes_ has not been checked yet; it is checked here only
  // if checkAtEnd_ is set.
  if (targetBuffer != nullptr && checkAtEnd_ && !earlyCheckRan && !CheckContent(*targetBuffer)) return false;
  return !IsAborted();
}

// Both conditions must hold where they are set; with neither a validator nor a required text, any
// content passes.
bool OVFileLoader::CheckContent(const OVByteBuffer& bytes) {
  if (validator_ != nullptr && !validator_->Validate(bytes, validatorContext_)) return false;
  if (!requiredText_.IsEmpty() && !BytesContainText(bytes, requiredText_)) return false;
  return true;
}

bool OVFileLoader::Decompress(OVByteBuffer* targetBuffer, const OVFilename& target) {
  OVDecompressSession session;
  if (targetBuffer != nullptr) {
    // The copy is needed because DecompressBuffer empties its output first, which would wipe the
    // coded bytes if both were the same buffer.
    const OVByteBuffer coded(*targetBuffer);
    // The limit that held for the coded bytes now holds for the decoded ones. With 1000 set, 400
    // coded bytes that decode to 5000 give the first 1000, or fail the load when failWhenLarger_
    // is set.
    return session.DecompressBuffer(coded, targetBuffer, maxSize_ > 0 ? maxSize_ : INT_MAX,
                                    maxSize_ > 0 && !failWhenLarger_, inputCut_, abortFlag_);
  }
  // The empty destination makes the decoded file take the place of the coded one.
  return session.DecompressFile(target.GetPath(), OVString(), abortFlag_);
}
