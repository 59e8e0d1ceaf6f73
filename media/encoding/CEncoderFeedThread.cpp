/*
 * Feeds a WAV file's samples to an encoder from a worker thread and reports back through posted
 * events. Start prepares everything on the owner's thread: it registers for events, opens and
 * parses the file and begins the encoder's input, and then Run takes over. Run ends by posting
 * kEventFinished, and OnEvent answers that by closing the encoder's input and telling the
 * listener.
 */
#include "media/encoding/CEncoderFeedThread.h"

#include <vector>

#include "media/plugins/CEncoderPlugin.h"
#include "system/modules/OVModuleLoader.h"

namespace {

// Room beyond the block, as the encoders of the product are used to.
constexpr int kBufferSlack = 16384;

}  // namespace

CEncoderFeedThread::CEncoderFeedThread(CEncoderPlugin* plugin, OVEncoderListener* listener)
    : OVThread(false, true), plugin_(plugin), listener_(listener) {
  SetStopTimeout(kStopWaitMs);
}

CEncoderFeedThread::~CEncoderFeedThread() {
  // The worker reads through wave_, so it must have ended before wave_ closes; wave_ in turn was
  // given reader_'s plain pointer and closes before that is dropped.
  Stop(-1);
  wave_.Close();
  reader_.Reset();
}

int CEncoderFeedThread::GetBlockFrames(int sampleRate, int frameBytes) {
  const int quarter = sampleRate / 4;
  // 44100 Hz gives 11025 frames, while 2000 Hz gives 500 and is raised to 1024. With frames of
  // 65535 bytes, 1024 would exceed kMaxBlockBytes, so the result is 16777216 / 65535 = 256.
  const int frames = quarter > kMinBlockFrames - 1 ? quarter : kMinBlockFrames;
  if (frameBytes <= 0 || frames <= kMaxBlockBytes / frameBytes) return frames;
  const int largest = kMaxBlockBytes / frameBytes;
  return largest > 0 ? largest : 1;
}

bool CEncoderFeedThread::Start(const OVString& source) {
  OVEncoder* encoder = plugin_ != nullptr ? plugin_->GetEncoder() : nullptr;
  if (encoder == nullptr) return false;
  // The end of the input and every listener call arrive as posted events: without the
  // dispatcher the encoder would be begun and never ended, and nobody told.
  if (!RegisterWithDispatcher()) return false;
  const auto begin = [&]() {
    reader_.Assign(CreateGenericReaderDLL(source), false, true);
    if (!reader_ || !reader_->Open()) return false;
    if (wave_.AttachReader(reader_.Get(), 1) != 0) return false;
    const CAudioFormat format = *wave_.GetFormat();
    return encoder->BeginBufferInput(&format.wave.Format, wave_.GetDataSize());
  };
  if (begin() && OVThread::Start(0, false)) return true;
  // Nothing runs: the dispatcher must not keep this object.
  UnregisterFromDispatcher(false);
  return false;
}

bool CEncoderFeedThread::Run() {
  OVEncoder* encoder = plugin_->GetEncoder();
  const int64_t total = wave_.GetFrameCount();
  const CAudioFormat& format = *wave_.GetFormat();
  const int frameBytes = format.wave.Format.nBlockAlign != 0
                             ? format.wave.Format.nBlockAlign
                             : format.wave.Format.wBitsPerSample * format.wave.Format.nChannels / 8;
  const int blockFrames = GetBlockFrames(wave_.GetSampleRate(), frameBytes);
  int64_t done = 0;
  if (total > 0 && frameBytes > 0 && encoder != nullptr) {
    std::vector<uint8_t> buffer(static_cast<size_t>(blockFrames) * static_cast<size_t>(frameBytes) + kBufferSlack);
    while (!IsStopRequested()) {
      int64_t bytes = 0;
      if (wave_.ReadFrames(buffer.data(), done, blockFrames, &bytes, false) != 0 || bytes <= 0) break;
      if (!encoder->WriteBuffer(buffer.data(), static_cast<int>(bytes))) break;
      // Advances by the frames that arrived, so after a short read the next block continues at the
      // right frame.
      done += bytes / frameBytes;
      if (listener_ != nullptr) PostEvent(kEventProgress, static_cast<int>(done * 100 / total));
      if (done >= total) break;
    }
  }
  // Posted however the loop ended. A stop or failure before the last frame sends 0, which OnEvent
  // reports as an error; a file with no frames sends 1, since 0 equals 0.
  PostEvent(kEventFinished, done == total ? 1 : 0);
  return true;
}

bool CEncoderFeedThread::OnEvent(int code, int value) {
  OVEncoder* encoder = plugin_->GetEncoder();
  if (code == kEventProgress) {
    if (listener_ != nullptr) listener_->Progress(encoder, value);
    return true;
  }
  if (code != kEventFinished) return false;
  // Called after a failed feed as well, so that the input begun in Start is ended either way.
  const bool ended = encoder != nullptr && encoder->EndBufferInput();
  OVEncoderListener* listener = listener_;
  if (listener == nullptr) return true;
  if (value == 0 || !ended) {
    OVString text = encoder != nullptr ? OVString(encoder->GetProperty(L"Last Error", 1)) : OVString();
    if (text.IsEmpty()) text = L"Encoding error";
    listener->Error(encoder, -1, text);
  }
  // The last call: a listener may end the encoding's owner from here.
  listener->Finished(encoder);
  return true;
}
