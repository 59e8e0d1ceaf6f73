// Downloads into files: the choice of the target name, conditional downloads against a
// cached copy, resumption of a partial file under its validator, and the clean-up.

#include "core/OVDateTime.h"
#include "system/files/OVFile.h"
#include "system/files/OVFileNames.h"
#include "system/files/OVFileTimes.h"
#include "system/modules/OVBridges.h"
#include "system/modules/OVModuleLoader.h"
#include "system/transfers/OVFileLoader.h"

namespace {

// Destroys a reader through its own first slot.
class OwnedReader {
 public:
  explicit OwnedReader(OVReader* reader = nullptr) : reader_(reader) {}
  ~OwnedReader() { Reset(nullptr); }
  OwnedReader(const OwnedReader&) = delete;
  OwnedReader& operator=(const OwnedReader&) = delete;
  void Reset(OVReader* reader) {
    if (reader_ != nullptr) reader_->Destroy(1);
    reader_ = reader;
  }
  OVReader* Get() const { return reader_; }
  OVReader* operator->() const { return reader_; }

 private:
  OVReader* reader_;
};

// What a resumed download must still match: the source's strong entity tag, else its
// last modification date, as the server wrote them. The name is the header's.
struct Validator {
  OVString name;   // "ETag" or "Last-Modified"; empty when the source gave neither
  OVString value;
  bool IsEmpty() const { return name.IsEmpty() || value.IsEmpty(); }
  bool operator==(const Validator& other) const { return name == other.name && value == other.value; }
};

// A weak entity tag (W/"...") only says two bodies mean the same, not that their bytes
// are equal, so it cannot vouch for a byte range (RFC 9110, 13.1.5).
Validator ChooseValidator(const OVString& etag, const OVString& lastModified) {
  if (!etag.IsEmpty() && !etag.BeginsWith(L"W/")) return Validator{OVString(L"ETag"), etag};
  if (!lastModified.IsEmpty()) return Validator{OVString(L"Last-Modified"), lastModified};
  return Validator{};
}

// The validator file: one line "name: value" in UTF-8.
Validator ReadValidator(const OVString& path) {
  OVFile file(path, OVFile::kRead, OVFile::kShareRead, OVFile::kOpenExisting);
  if (!file.Open()) return Validator{};
  const OVString line = file.ReadLineUtf8();
  const int colon = line.Find(L": ");
  if (colon <= 0) return Validator{};
  Validator validator{line.Left(colon), line.MidToEnd(colon + 2)};
  validator.value.TrimRightChar(L'\r');
  if (validator.name != L"ETag" && validator.name != L"Last-Modified") return Validator{};
  return validator;
}

bool WriteValidator(const OVString& path, const Validator& validator) {
  if (validator.IsEmpty()) return false;
  OVFile file(path, OVFile::kWrite, 0, OVFile::kCreateAlways);
  return file.Open() && file.WriteTextUtf8(validator.name + L": " + validator.value + L"\n");
}

// The size and validator of a source as a HEAD request (or the file system) tells them.
struct SourceFacts {
  bool known = false;
  int64_t size = -1;
  Validator validator;
};

}  // namespace

OVFilename& OVFileLoader::DownloadToTempFile(OVFilename& result, const OVFilename& source, const OVString& extension) {
  result.Set(MakeTempFilename(L"OV File Loader", extension, true, true, OVString()), true, true);
  DownloadToFile(source, result, kModeUniqueName);
  return result;
}

bool OVFileLoader::DownloadToFile(const OVFilename& source, OVFilename& target, int mode) {
  const bool ok = RunDownload(source, target, mode);
  if (!ok) target.Set(OVString(), false, target.GetLowerCaseExtension());
  // The request set-up is spent, also when the download ended before its transfer.
  SetRequestInfo(nullptr, nullptr, 0, false);
  return ok;
}

bool OVFileLoader::RunDownload(const OVFilename& source, OVFilename& target, int mode) {
  // The answers of an earlier transfer of this loader must not decide this download's
  // outcome (a 304, a validator) when its own transfer never reaches the server.
  finalLocation_.Empty();
  allHeaders_.Empty();
  statusCode_.Empty();
  OVString targetPath = target.GetPath();
  if (targetPath.IsEmpty() || source.GetPath().IsEmpty()) return false;
  // A stop given before the download began (a shared outside flag): nothing is asked.
  if (abortFlag_ != &ownAbortFlag_ && abortFlag_->IsSet()) return false;
  if (mode == kModeUniqueName) {
    MakeUniqueFilename(targetPath);
    target.Set(targetPath, false, target.GetLowerCaseExtension());
  }
  const OVString partialPath = targetPath + kPartialSuffix;
  const OVString validatorPath = targetPath + kValidatorSuffix;
  const bool resume = mode == kModeResume || mode == kModeResumeKeep;
  const bool isUrl = source.IsURL();

  double cacheDate = 0.0;
  if (mode == kModeConditional) {
    if (GetFileSize(targetPath, false) > 0) cacheDate = GetFileModifiedTime(targetPath).GetValue();
    if (cacheDate != 0.0) {
      // The date is kept in local time; the header is written in GMT.
      OVDateTime utc(cacheDate);
      utc.ToUTC();
      AddRequestHeaders(L"If-Modified-Since", utc.FormatRFC1123());
    }
    SetInfoValue(L"USE_CACHE", L"1");
  }

  OwnedReader writer;
  bool appending = false;
  if (resume) {
    int64_t partialSize = IsExistingFile(partialPath) ? GetFileSize(partialPath, false) : -1;
    const Validator kept = ReadValidator(validatorPath);
    if (partialSize >= 0 && kept.IsEmpty()) {
      // Nothing vouches for these bytes: they are not continued.
      DeleteFileForced(partialPath);
      partialSize = -1;
    }
    const int64_t targetSize = IsExistingFile(targetPath) ? GetFileSize(targetPath, false) : -1;
    SourceFacts facts;
    if (targetSize > 0 || partialSize > 0) {
      if (isUrl) {
        // A HEAD request with the request values of the download itself. It is the
        // running reader meanwhile, so that a stop (Abort) breaks it off as it would the
        // transfer: an answer that comes after the stop decides nothing.
        OVReader* head = CreateGenericReaderDLL(source.GetPath());
        SetCurrentReader(head);
        if (head != nullptr && !IsAborted()) {
          head->SetTimeout(timeoutMs_);
          for (int i = 0; i + 1 < requestValues_.GetCount(); i += 2) {
            if (requestValues_[i].CompareNoCase(L"HTTPREQUEST_TYPE") != 0) head->SetInfo(requestValues_[i], requestValues_[i + 1]);
          }
          head->SetInfo(L"HTTPREQUEST_TYPE", L"HEAD");
          if (head->Open() && !IsAborted()) {
            facts.known = true;
            facts.size = head->GetSize();
            facts.validator =
                ChooseValidator(ovsystem::ReaderInfo(head, L"ETag"), ovsystem::ReaderInfo(head, L"Last-Modified"));
          }
        }
        SetCurrentReader(nullptr);  // destroys it
      } else {
        facts.size = GetFileSize(source.GetPath(), false);
        facts.known = facts.size >= 0;
      }
    }
    if (targetSize > 0 && facts.known && facts.size == targetSize) {
      // The target is complete (a partial file never takes its name).
      DeleteFileForced(partialPath);
      DeleteFileForced(validatorPath);
      return true;
    }
    if (partialSize > 0 && facts.known) {
      if (!facts.validator.IsEmpty() && !(facts.validator == kept)) {
        partialSize = -1;  // the source changed since these bytes came
      } else if (facts.size >= 0 && partialSize > facts.size) {
        partialSize = -1;
      } else if (facts.size == partialSize && facts.validator == kept) {
        // Complete, but not yet renamed when the last attempt ended.
        if (!ReplaceFileSafely(targetPath, partialPath, 0, false)) return false;
        DeleteFileForced(validatorPath);
        return true;
      }
      if (partialSize < 0) DeleteFileForced(partialPath);
    }
    if (partialSize > 0) {
      writer.Reset(CreateGenericReaderDLL(partialPath));
      const int64_t position = writer.Get() != nullptr && writer->Open() ? writer->Seek(0, 2) : -1;
      if (position > 0) {
        SetInfoValue(L"RANGE_START", OVString(position));
        AddRequestHeaders(L"If-Range", kept.value);
        appending = true;
      } else {
        writer.Reset(nullptr);
      }
    }
  }

  if (writer.Get() == nullptr) {
    writer.Reset(CreateGenericReaderDLL(partialPath));
    if (writer.Get() == nullptr) return false;
  }
  bool create = !appending;
  // The date belongs to the cached target, not to the partial file the bytes go into.
  if (cacheDate != 0.0) cachedCopy_ = targetPath;
  bool ok = Load(source, nullptr, writer.Get(), OVFilename(partialPath), &create, cacheDate);
  cachedCopy_.Empty();
  writer.Reset(nullptr);
  const bool partialIsOurs = create;  // made (or started over) by this download

  if (ok) {
    ok = ReplaceFileSafely(targetPath, partialPath, 0, false);
    if (ok) {
      DeleteFileForced(validatorPath);
      if (mode == kModeConditional) {
        OVDateTime lastModified;
        GetLocaleService(true);  // dates are read by the tools module's locale service
        if (lastModified.FromText(GetResponseHeader(L"Last-Modified"), 0)) SetFileModifiedTime(targetPath, lastModified);
      }
      return true;
    }
  }
  if (codedTargetLeft_) {
    // The whole coded body, not decoded: continued, or taken as complete by the next
    // attempt (it has the source's size and validator), it would become the file.
    DeleteFileForced(partialPath);
    DeleteFileForced(validatorPath);
    return false;
  }
  if (mode == kModeConditional && statusCode_ == L"304") {
    if (partialIsOurs) DeleteFileForced(partialPath);
    return IsExistingFile(targetPath);  // the cached file is current
  }
  if (resume && mode == kModeResumeKeep && IsExistingFile(partialPath)) {
    // Kept to be continued: beside it what must still match then. Only a success answer
    // speaks for the source (and may have started the partial file over); without one
    // (an error status, no answer at all) the partial file and the validator kept from
    // before still hold. A range the server cannot satisfy (416) is the exception: the
    // partial file can never be continued, so it goes and the next attempt starts over.
    const bool answeredForSource = statusCode_.GetLength() == 3 && statusCode_[0] == L'2';
    if (statusCode_ == L"416") {
      DeleteFileForced(partialPath);
      DeleteFileForced(validatorPath);
    } else if (answeredForSource) {
      const Validator answered = ChooseValidator(GetResponseHeader(L"ETag"), GetResponseHeader(L"Last-Modified"));
      if (answered.IsEmpty() || !WriteValidator(validatorPath, answered)) {
        DeleteFileForced(partialPath);
        DeleteFileForced(validatorPath);
      }
    }
    return false;
  }
  if (partialIsOurs || !resume) {
    DeleteFileForced(partialPath);
    DeleteFileForced(validatorPath);
  }
  return false;
}
