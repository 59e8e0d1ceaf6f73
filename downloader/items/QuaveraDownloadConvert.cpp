// Conversion and tagging of a finished track, on the item's worker: the player module's
// converter with the chosen encoder plug-in, the tags, picture and signed UITS record
// copied onto the result through its file analysers; a lossless delivery that stays as
// it is (also one the player refuses to convert) gets its UITS record through the input
// plug-in of its type.

#include <cstring>
#include <cwctype>

#include "core/OVBStr.h"
#include "core/OVByteBuffer.h"
#include "core/OVStringSink.h"
#include "downloader/items/QuaveraDownloadThread.h"
#include "downloader/store/CStoreSession.h"
#include "interfaces/OVPlayerServices.h"
#include "media/uits/OVUITS.h"
#include "system/diagnostics/OVTraceScope.h"
#include "system/files/OVFileNames.h"
#include "system/modules/OVBridges.h"
#include "system/threads/OVMessagePump.h"

namespace {

constexpr wchar_t kConvertTag[] = L"QuaveraDownloadThread::Convert";

// The fields copied from the delivered file onto the converted one, in this order.
constexpr const wchar_t* kCopiedFields[] = {L"Artist", L"Album", L"Name", L"Date", L"Genre",
                                            L"Track #", L"Composer", L"Album Artist"};

// The delivered file, with the track's format in lower case as its type (its name ends
// in a temporary suffix of its own).
OVFilename DeliveredFile(const OVString& path, const OVString& format) {
  OVFilename file(path);
  OVString lower = format;
  lower.MakeLower();
  file.SetFileType(lower);
  return file;
}

// Owners that destroy the player module's objects through their own first slot.
template <typename T>
class PlayerObject {
 public:
  explicit PlayerObject(T* object) : object_(object) {}
  ~PlayerObject() {
    if (object_ != nullptr) object_->Destroy(1);
  }
  PlayerObject(const PlayerObject&) = delete;
  PlayerObject& operator=(const PlayerObject&) = delete;
  T* operator->() const { return object_; }
  T* Get() const { return object_; }

 private:
  T* object_;
};

// The metadata without an XML declaration in front (and the blanks around it). The record
// is a document of its own with its one declaration; a declaration the store put in
// front of the metadata would stand inside the record's root, and no XML reader would
// take the record. The text that is signed is the text that is embedded.
OVString WithoutXmlDeclaration(const OVString& metadata) {
  OVString text = metadata;
  text.TrimLeft();
  if (!text.BeginsWith(L"<?xml", true) || text.GetLength() < 6 || !(text[5] == L'?' || iswspace(text[5]))) {
    return metadata;
  }
  const int end = text.Find(L"?>", 5);
  if (end < 0) return metadata;
  text.RemoveLeft(end + 2);
  text.TrimLeft();
  return text;
}

// A field of a tag set; empty when the file has none.
OVString FieldOf(OVFileTags* tags, const wchar_t* name) {
  OVString value;
  OVStringSink sink(&value);
  if (!tags->Get(name, &sink)) value.Empty();
  return value;
}

// The picture file of a tag set, and whether it was made for the call (the caller deletes
// it); empty without a picture.
OVString PictureOf(OVFileTags* tags, bool& temporary) {
  OVString picture;
  OVStringSink sink(&picture);
  temporary = false;
  if (!tags->GetImageFile(&sink, &temporary) || picture.IsEmpty()) {
    temporary = false;
    picture.Empty();
  }
  return picture;
}

bool SameFileBytes(const OVString& first, const OVString& second) {
  OVByteBuffer a;
  OVByteBuffer b;
  return a.FromFile(first, 0, false) && b.FromFile(second, 0, false) && a.GetLength() == b.GetLength() &&
         std::memcmp(a.GetData(), b.GetData(), static_cast<size_t>(a.GetLength())) == 0;
}

// What the converted file already holds with the source's value stays untouched: a tag
// the conversion carried over keeps every frame exactly (a year, a picture with its
// description), where setting the field again would write it anew in the field's own
// form. Only what differs or is missing is set.
void CopyTags(OVFileTags* source, OVFileTags* destination, const OVString& payload) {
  for (const wchar_t* name : kCopiedFields) {
    const OVString value = FieldOf(source, name);
    if (!value.IsEmpty() && value != FieldOf(destination, name)) destination->Set(name, value.GetText(), 1, 0);
  }
  if (!payload.IsEmpty()) destination->Set(L"UITS Payload", payload.GetText(), 1, 0);
  bool temporary = false;
  const OVString picture = PictureOf(source, temporary);
  if (!picture.IsEmpty()) {
    bool heldTemporary = false;
    const OVString held = PictureOf(destination, heldTemporary);
    const bool same = !held.IsEmpty() && SameFileBytes(picture, held);
    if (heldTemporary) DeleteFileForced(held);
    if (!same) destination->SetImageFile(picture.GetText());
  }
  bool saved = false;
  destination->Save(&saved);
  // The tag set reads the picture file when it saves: a temporary one goes only now.
  if (temporary) DeleteFileForced(picture);
}

}  // namespace

OVString QuaveraDownloadThread::BuildUITSPayloadText(const OVFilename& file, CStoreTrack* track) {
  if (file.GetPath().IsEmpty() || track == nullptr || track->uits_metadata.IsEmpty()) return OVString();
  // The signing key and its identifier live in the settings ("UITS"), never in the code.
  OVByteBuffer key;
  OVString keyId;
  if (!LoadUITSSigningKey(key, keyId)) return OVString();
  InsertUITSMediaHash(file, track->uits_metadata);
  return BuildUITSPayload(WithoutXmlDeclaration(track->uits_metadata), key, keyId);
}

bool QuaveraDownloadThread::ConvertProgress(int kind, int value, void* context) {
  auto* item = static_cast<QuaveraDownloadThread*>(context);
  if (kind == 0) {
    item->conversionProgress_.store(static_cast<float>(value) / 100.0f);
    item->PostEvent(kEventProgress, 0);
    return !item->IsStopRequested();
  }
  if (kind == 1) {
    PumpPendingMessages(nullptr, 0, static_cast<UINT>(-1));
    return true;
  }
  return false;
}

void QuaveraDownloadThread::KeepDelivery(const CStoreTrack& track) {
  kept_.store(true);
  // The row says what the file is, and why it is not what the store asked for.
  SetStatusReason(OVString(GetLocalizedString(L"kept as %s, no encoder makes %s"), MakeFormatLabel(track, OVString()),
                           MakeFormatLabel(track, outputExtension_)));
}

bool QuaveraDownloadThread::RunConverter(const OVString& delivered, const OVString& format,
                                         const OVString& destination, int flags, int& answer, OVString& text) {
  PlayerObject<OVFileConverter> converter(CreateFileConverter());
  if (converter.Get() == nullptr) return false;
  converter->SetOption(0);
  const OVFilename source = DeliveredFile(delivered, format);
  // A check reads nothing, so it has no progress to show.
  const bool checking = (flags & kOVConvertCheckOnly) != 0;
  answer = converter->Convert(source.ToXMLFN().GetText(), destination.GetText(), 2,
                              checking ? nullptr : &ConvertProgress, checking ? nullptr : this,
                              encoderName_.GetText(), kEncoderVariant, flags);
  OVBStr result;
  converter->GetResult(result.Receive(), answer == kOVConvertSucceeded ? L"Output Filename" : L"Last Error");
  text = OVString(result);
  return true;
}

bool QuaveraDownloadThread::IsConversionRefused(const CStoreTrack& track, const OVString& delivered,
                                                const OVString& conversionTemporary) {
  int answer = 0;
  OVString output;
  if (!RunConverter(delivered, track.format, conversionTemporary, kOVConvertCheckOnly, answer, output)) return false;
  TraceLog(1, kConvertTag, L"asked whether the %s encoder converts %s: %d", encoderName_, delivered, answer);
  // A converter that knows no check converted: what it wrote goes.
  if (answer == kOVConvertSucceeded && !output.IsEmpty()) DeleteFileForced(output);
  return answer == kOVConvertRefused;
}

bool QuaveraDownloadThread::Convert(CStoreTrack* track, bool& convert, const OVString& downloadTemporary,
                                    const OVString& conversionTemporary, OVString& result) {
  OVTraceScope trace(1, kConvertTag);
  if (!convert) {
    trace.Log("no conversion needed");
    result = downloadTemporary;
    if (track != nullptr && track->kind == 1) {
      trace.Log("setting UITS payload");
      const OVFilename file = DeliveredFile(downloadTemporary, track->format);
      const OVString payload = BuildUITSPayloadText(file, track);
      if (!payload.IsEmpty()) WriteUITSPayload(file, payload);
    }
    return true;
  }

  SetStatus(L"Processing...", true);
  const OVString format = track != nullptr ? track->format : OVString();
  DeleteFileForced(conversionTemporary);
  trace.LogW(L"running conversion with %s encoder", encoderName_);
  int converted = 0;
  // The converter's own words after a failure, where it has them: which encoder, which
  // kind of file; else the file it wrote.
  OVString converterText;
  if (!RunConverter(downloadTemporary, format, conversionTemporary, 0, converted, converterText)) {
    trace.Log("no player module to convert with");
    SetStatusReason(GetLocalizedString(L"no converter is installed"));
    return false;
  }
  if (converted != kOVConvertSucceeded) {
    trace.LogW(L"conversion failed: %s", converterText);
    if (converted != kOVConvertRefused) return false;
    // No try would ever convert it: the delivery is the track, as one without
    // conversion is, rather than a file nobody can play that every check fetches again.
    trace.Log("the delivery stays as it came");
    if (track != nullptr) KeepDelivery(*track);
    convert = false;
    return Convert(track, convert, downloadTemporary, conversionTemporary, result);
  }
  result = converterText;
  trace.LogW(L"convert success, output=%s", result);

  // The converted file's type is the encoder's extension as the plug-in names it.
  OVFilename destination(result);
  destination.SetFileType(outputExtension_);
  const OVFilename source = DeliveredFile(downloadTemporary, format);
  const OVString payload = BuildUITSPayloadText(destination, track);
  PlayerObject<OVFileAnalyzer> sourceAnalyzer(CreateFileAnalyzer());
  PlayerObject<OVFileAnalyzer> destinationAnalyzer(CreateFileAnalyzer());
  if (sourceAnalyzer.Get() != nullptr && destinationAnalyzer.Get() != nullptr &&
      sourceAnalyzer->Analyze(source.ToXMLFN().GetText()) == 1 &&
      destinationAnalyzer->Analyze(destination.ToXMLFN().GetText()) == 1) {
    trace.Log("created analyzers");
    OVFileTags* sourceTags = sourceAnalyzer->GetTags(0);
    OVFileTags* destinationTags = destinationAnalyzer->GetTags(0);
    if (sourceTags != nullptr && destinationTags != nullptr) {
      trace.Log("analyzers are valid, setting tags and UITS payload");
      CopyTags(sourceTags, destinationTags, payload);
    }
  }
  return true;
}
