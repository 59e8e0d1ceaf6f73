/*
 * Drives audio plug-ins through two objects: a converter that loads an encoder library for the
 * length of one conversion, and an analyser that keeps an input library loaded for as long as its
 * file is open. Convert leaves the written file name and the failure reason in two strings, which
 * GetResult hands out afterwards. Analyze must answer 1 before GetTags gives a tag set, and that
 * set works on the plug-in's object, which the analyser owns. Plug-in objects are destroyed before
 * the library that made them is let go.
 */
#include "modules/player/OVPlayerConvert.h"

#include <oleauto.h>

#include <cstdlib>
#include <string>

#include "core/OVBoundary.h"
#include "core/OVStringSink.h"
#include "interfaces/OVEncoder.h"
#include "interfaces/OVInputPlugin.h"
#include "modules/OVModuleJournal.h"
#include "modules/player/OVPlayerPlugins.h"

namespace ovplayer {

namespace {

// Compared for equality, so a plug-in registered with a newer version is refused just as an older
// one is.
constexpr int kEncoderInterfaceVersion = 5;

// The answer is read as a number: "1" is yes, while "0", an empty text, a word such as "yes" or no
// answer at all is no.
bool AnswersYes(OVEncoder* encoder, const wchar_t* property) {
  const wchar_t* text = encoder->GetProperty(property, 1);
  return text != nullptr && _wtoi(text) != 0;
}

// The types every encoder that reads WAV files reads here: the uncompressed ones.
bool IsUncompressedType(const std::wstring& type) {
  // The comparison is exact, so the type must arrive in lower case and without a dot: "WAV" would
  // count as another format.
  return type == L"wav" || type == L"aif" || type == L"aiff" || type == L"aifc";
}

// Hands an encoder's progress to the product's callback; a "no" from it cancels.
class ProgressRelay final : public OVEncoderListener {
 public:
  ProgressRelay(OVConvertProgressCallback callback, void* context) : callback_(callback), context_(context) {}
  // Finished and Error can stay empty because Run takes the outcome from Encode's answer and the
  // reason from the encoder's "Last Error".
  void Finished(OVEncoder*) override {}
  void Error(OVEncoder*, int, const wchar_t*) override {}
  void Progress(OVEncoder* encoder, int percent) override {
    if (callback_ == nullptr) return;
    // The callback's first argument tells the two calls apart: 0 carries the percentage and its
    // answer decides on cancelling, 1 carries none and its answer is ignored.
    if (!callback_(0, percent, context_)) encoder->Cancel();
    callback_(1, 0, context_);  // the converting thread's messages
  }

 private:
  OVConvertProgressCallback callback_;
  void* context_;
};

class FileConverter final : public OVFileConverter {
 public:
  void Destroy(int flags) override {
    ovcore::RunAtBoundary("OVFileConverter::Destroy", [&] {
      ovjournal::Append(L"player:converter destroyed");
      // Only bit 0 of flags frees the object; the private destructor keeps callers from deleting
      // it directly.
      if ((flags & 1) != 0) delete this;
    });
  }
  bool SetOption(int) override { return true; }

  int Convert(const wchar_t* source, const wchar_t* destination, int, OVConvertProgressCallback callback,
              void* context, const wchar_t* encoderName, const wchar_t* settingsVariant, int flags) override {
    return ovcore::RunAtBoundary("OVFileConverter::Convert", [&]() -> int {
      // Both results are emptied first, so that GetResult cannot report the file or the error of
      // an earlier conversion.
      output_.clear();
      lastError_.clear();
      const int result = Run(source, destination, callback, context, encoderName != nullptr ? encoderName : L"",
                             settingsVariant != nullptr ? settingsVariant : L"", (flags & kOVConvertCheckOnly) != 0);
      ovjournal::Append(L"player:convert " + std::to_wstring(result) + (lastError_.empty() ? L"" : L" " + lastError_));
      return result;
    });
  }

  bool GetResult(BSTR* out, const wchar_t* name) override {
    return ovcore::RunAtBoundary("OVFileConverter::GetResult", [&]() -> bool {
      if (out == nullptr) return false;
      *out = nullptr;
      const std::wstring key = name != nullptr ? name : L"";
      const std::wstring* value = key == L"Output Filename" ? &output_ : key == L"Last Error" ? &lastError_ : nullptr;
      // An empty result counts as none: after a check-only call "Output Filename" answers false
      // and *out stays null.
      if (value == nullptr || value->empty()) return false;
      *out = SysAllocStringLen(value->data(), static_cast<UINT>(value->size()));
      // False here means the allocation failed; otherwise the caller owns the string and frees it
      // with SysFreeString.
      return *out != nullptr;
    });
  }

 private:
  ~FileConverter() = default;

  int Fail(const std::wstring& reason) {
    lastError_ = reason;
    return 0;
  }
  // The conversion cannot be made here at all: no second try would change that.
  int Refuse(const std::wstring& reason) {
    lastError_ = reason;
    return kOVConvertRefused;
  }

  int Run(const wchar_t* sourceText, const wchar_t* destination, OVConvertProgressCallback callback, void* context,
          const std::wstring& encoderName, const std::wstring& variant, bool checkOnly) {
    const FileText source = ReadFileText(sourceText);
    if (source.path.empty() || destination == nullptr || *destination == 0) return Fail(L"no source or destination");
    Registration registration;
    // The variant picks the registry value: none reads "Settings", while "High" reads "Settings
    // (High)".
    const std::wstring settingsValue = variant.empty() ? L"Settings" : L"Settings (" + variant + L")";
    if (!ReadRegistration(L"Plugins\\Encoders\\" + encoderName, settingsValue, &registration) ||
        registration.version != kEncoderInterfaceVersion) {
      return Refuse(L"the encoder \"" + encoderName + L"\" is not registered");
    }
    // Library and relay are declared ahead of the encoder and so outlive it: the encoder's code
    // lies in the one and it reports to the other.
    PluginLibrary library;
    auto create = library.Load(registration.path) ? library.Export<OVCreateEncoderExport>("CreateEncoder") : nullptr;
    ProgressRelay relay(callback, context);
    OVEncoder* encoder = create != nullptr ? create(registration.index, &relay) : nullptr;
    if (encoder == nullptr) return Refuse(L"the encoder \"" + encoderName + L"\" cannot be loaded");
    int result = 0;
    // From here on no branch returns early, since the encoder must reach its Destroy below. A
    // "wav" source needs only the first answer, an "mp3" one both.
    if (!AnswersYes(encoder, L"WAV File Input")) {
      result = Refuse(L"the encoder \"" + encoderName + L"\" cannot read files");
    } else if (!IsUncompressedType(source.type) && !AnswersYes(encoder, L"Any Format File Input")) {
      result = Refuse(L"the encoder \"" + encoderName + L"\" cannot read " +
                      (source.type.empty() ? L"these" : source.type) + L" files");
    } else if (checkOnly) {
      result = kOVConvertSucceeded;
    } else {
      // Without registered settings the property is left alone, not overwritten with an empty
      // text.
      if (!registration.settings.empty()) encoder->SetProperty(L"Settings", registration.settings.c_str());
      encoder->SetProperty(L"Add Output Extension", L"0");
      encoder->SetProperty(L"Source Filename", source.path.c_str());
      encoder->SetProperty(L"Destination Filename", destination);
      if (encoder->Encode()) {
        // The encoder is asked for the name it really wrote; the requested destination stands in
        // when it gives none. The text is copied before the encoder is destroyed.
        const wchar_t* written = encoder->GetProperty(L"Destination Filename", 1);
        output_ = written != nullptr && *written != 0 ? written : destination;
        result = kOVConvertSucceeded;
      } else {
        const wchar_t* error = encoder->GetProperty(L"Last Error", 1);
        // The answer of Fail is not needed, as result is still 0.
        Fail(error != nullptr && *error != 0 ? error : L"the encoder failed");
      }
    }
    encoder->Destroy(1);
    return result;
  }

  std::wstring output_;
  std::wstring lastError_;
};

// The tag set of an analysed file: its file-information object's fields.
class FileTags final : public OVFileTags {
 public:
  // The object is borrowed: the analyser destroys it, and only after deleting this tag set.
  explicit FileTags(OVFileInfo* info) : info_(info) {}
  bool Save(bool* out) override {
    return ovcore::RunAtBoundary("OVFileTags::Save", [&]() -> bool {
      const bool saved = info_->Save();
      if (out != nullptr) *out = saved;
      return saved;
    });
  }
  bool Get(const wchar_t* name, OVStringSink* value) override {
    return ovcore::RunAtBoundary("OVFileTags::Get", [&]() -> bool {
      return name != nullptr && value != nullptr && info_->Get(name, value);
    });
  }
  bool Set(const wchar_t* name, const wchar_t* value, int, int) override {
    return ovcore::RunAtBoundary("OVFileTags::Set", [&]() -> bool { return name != nullptr && info_->Set(name, value); });
  }
  bool SetImageFile(const wchar_t* path) override {
    return ovcore::RunAtBoundary("OVFileTags::SetImageFile", [&]() -> bool {
      return path != nullptr && info_->Set(L"Image File", path);
    });
  }
  // The temporary mark is set even when no picture is found, so the return value alone tells
  // whether path was filled.
  bool GetImageFile(OVStringSink* path, bool* isTemporary) override {
    return ovcore::RunAtBoundary("OVFileTags::GetImageFile", [&]() -> bool {
      // The plug-in writes the picture into a new temporary file for every call.
      if (isTemporary != nullptr) *isTemporary = true;
      return path != nullptr && info_->Get(L"Image File", path);
    });
  }

 private:
  OVFileInfo* info_;
};

class FileAnalyzer final : public OVFileAnalyzer {
 public:
  void Destroy(int flags) override {
    ovcore::RunAtBoundary("OVFileAnalyzer::Destroy", [&] {
      ovjournal::Append(L"player:analyzer destroyed");
      // Unloading does not depend on flags: without bit 0 the object remains, but empty.
      Unload();
      if ((flags & 1) != 0) delete this;
    });
  }

  int Analyze(const wchar_t* text) override {
    return ovcore::RunAtBoundary("OVFileAnalyzer::Analyze", [&]() -> int {
      // A new analysis first drops the previous file, so a tag set obtained earlier must no longer
      // be used.
      Unload();
      const FileText file = ReadFileText(text);
      Registration registration;
      // Loading stands last in the chain, so a library with the wrong interface version is never
      // loaded.
      if (file.path.empty() || file.type.empty() ||
          !ReadRegistration(L"Plugins\\Input\\" + file.type, std::wstring(), &registration) ||
          registration.version != kOVInputPluginInterfaceVersion || !library_.Load(registration.path)) {
        return 0;
      }
      auto getFileInfo = library_.Export<OVGetFileInfoExport>("GetFileInfo");
      OVToolsServices* tools = ToolsServices();
      OVPluginHost* host = tools != nullptr ? tools->GetPluginHost(true) : nullptr;
      OVFileInfo* info = nullptr;
      if (getFileInfo != nullptr) getFileInfo(host, &info);
      if (info == nullptr) {
        library_.Free();
        return 0;
      }
      // Stored before Load is tried, so that Unload can destroy it should the file not open.
      info_ = info;
      // The plug-in gets the caller's text unchanged, not the path taken from it.
      if (!info_->Load(text)) {
        Unload();
        return 0;
      }
      tags_ = new FileTags(info_);
      return 1;
    });
  }

  // Null until an analysis succeeds; the analyser keeps ownership, so the caller must not delete
  // it.
  OVFileTags* GetTags(int) override { return tags_; }

 private:
  ~FileAnalyzer() = default;

  // The order matters: the tags point to the file information, whose code lies in the library.
  // Running it with nothing loaded is normal, as the first Analyze does.
  void Unload() {
    delete tags_;
    tags_ = nullptr;
    if (info_ != nullptr) info_->Destroy(1);
    info_ = nullptr;
    library_.Free();
  }

  PluginLibrary library_;
  OVFileInfo* info_ = nullptr;  // owned; destroyed through its first slot
  FileTags* tags_ = nullptr;    // owned
};

}  // namespace

// The caller ends the life of either object with Destroy(1).
OVFileConverter* NewFileConverter() { return new FileConverter(); }
OVFileAnalyzer* NewFileAnalyzer() { return new FileAnalyzer(); }

}  // namespace ovplayer
