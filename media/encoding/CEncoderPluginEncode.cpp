// Encoding through the encoder plug-in by this host: preparing the file names, one call
// for encoders that read the WAV file themselves, a feeding thread for those that take
// buffers, and the buffer input for callers that make PCM themselves.

#include <cstring>

#include "media/encoding/CEncoderFeedThread.h"
#include "media/plugins/CEncoderPlugin.h"
#include "system/files/OVFileNames.h"
#include "system/paths/OVFilename.h"

namespace {

// The format of buffer input when the caller gives none: 16-bit stereo PCM at 44100 Hz.
WAVEFORMATEX DefaultBufferFormat() {
  WAVEFORMATEX format;
  std::memset(&format, 0, sizeof(format));
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = 2;
  format.nSamplesPerSec = 44100;
  format.nAvgBytesPerSec = 176400;
  format.nBlockAlign = 4;
  format.wBitsPerSample = 16;
  return format;
}

// The results of BeginBufferInput and WriteBuffer.
constexpr int kAccepted = 0;
constexpr int kRefused = -1;
constexpr int kNoEncoder = 8;

}  // namespace

bool CEncoderPlugin::PrepareFiles(const OVString& source, OVString destination, bool keepDestination,
                                  bool addExtension) {
  if (encoder_ == nullptr) return false;
  SetProperty(L"Add Output Extension", addExtension ? L"1" : L"0");
  if (!keepDestination) {
    // The name as the encoder has it (with its extension), made unique, and without the
    // extension again when the encoder adds it.
    SetProperty(L"Destination Filename", destination);
    destination = OVString(encoder_->GetProperty(L"Destination Filename", 1));
    MakeUniqueFilename(destination);
    if (addExtension) {
      const OVFilename name(destination);
      destination = name.GetRootPart() + name.GetFolderPart() + name.GetBaseName();
    }
  }
  SetProperty(L"Source Filename", source);
  SetProperty(L"Destination Filename", destination);
  return true;
}

int CEncoderPlugin::EncodeFile(const OVString& source, const OVString& destination, bool keepDestination) {
  if (encoder_ == nullptr) return -1;
  PrepareFiles(source, destination, keepDestination, true);
  bool ok = false;
  if (GetProperty(L"WAV File Input").ToInt() != 0) {
    ok = encoder_->Encode();
  } else if (GetProperty(L"Buffer Input").ToInt() != 0) {
    // A feeder that is still running ends (and is gone) before the next begins.
    feeder_.Reset();
    feeder_.Assign(new CEncoderFeedThread(this, listener_), false, true);
    ok = feeder_->Start(source);
    if (!ok) feeder_.Reset();
  }
  return ok ? 0 : -1;
}

int CEncoderPlugin::BeginBufferInput(const OVString& destination, bool keepDestination, const WAVEFORMATEX* format,
                                     int totalBytes, bool addExtension) {
  if (encoder_ == nullptr) return kNoEncoder;
  PrepareFiles(OVString(), destination, keepDestination, addExtension);
  const WAVEFORMATEX fallback = DefaultBufferFormat();
  return encoder_->BeginBufferInput(format != nullptr ? format : &fallback, totalBytes) ? kAccepted : kRefused;
}

int CEncoderPlugin::WriteBuffer(const void* pcm, int bytes) {
  if (encoder_ == nullptr || pcm == nullptr) return kNoEncoder;
  return encoder_->WriteBuffer(pcm, bytes) ? kAccepted : kRefused;
}

bool CEncoderPlugin::EndBufferInput() { return encoder_ != nullptr && encoder_->EndBufferInput(); }

void CEncoderPlugin::Cancel() {
  if (feeder_) {
    feeder_.Reset();
  } else if (encoder_ != nullptr) {
    encoder_->Cancel();
  }
}
