#pragma once
// CEncoderFeedThread: the worker that feeds an encoder plug-in with the PCM of a WAV file
// (CEncoderPlugin::EncodeFile for encoders that take buffers). The owner's thread parses
// the file and begins the encoder's buffer input (Start); the worker reads the samples
// in blocks of a quarter of a second (at least 1024 frames) and hands them to
// OVEncoder::WriteBuffer, posting its progress; the end of the input and every listener
// call happen on the owner's (UI) thread, when the posted events arrive (OnEvent).
//
// Stopping never kills the worker: a stop request ends the feeding after the block under
// way, and the owner waits for WriteBuffer to return however long the encoder takes,
// since a thread killed inside the encoder would leave it (and its locks) broken.
//
// Threading: constructed, started and destroyed by the owner of its CEncoderPlugin;
// Run on its own worker, which touches only the WAV reader and OVEncoder::WriteBuffer.

#include "core/OVOwnedPtr.h"
#include "core/OVString.h"
#include "interfaces/OVEncoder.h"
#include "interfaces/OVReader.h"
#include "media/audio/CWaveFile.h"
#include "system/threads/OVThread.h"

class CEncoderPlugin;

class CEncoderFeedThread : public OVThread {
 public:
  // How long the owner waits for the worker before it keeps waiting (it never ends it).
  static constexpr int kStopWaitMs = 10000;
  // Blocks of a quarter of a second, at least this many frames.
  static constexpr int kMinBlockFrames = 1024;
  // The most bytes one block may hold. A quarter of a second of any real format is far
  // less (192 kHz, 8 channels of 32 bits: 1.5 MB); the bound keeps a header that claims
  // an absurd sample rate or frame size from sizing the buffer.
  static constexpr int kMaxBlockBytes = 16 << 20;

  CEncoderFeedThread(CEncoderPlugin* plugin, OVEncoderListener* listener);
  // Asks the worker to stop, waits for it, delivers its last events, drops the readers.
  ~CEncoderFeedThread() override;

  // Opens source through the reader module, parses it as WAV (strict), begins the
  // encoder's buffer input with its format and size, and starts the worker. False, with
  // nothing running, when any step fails, and before any when the thread cannot register
  // with the tools module's event dispatcher (its events would never arrive).
  bool Start(const OVString& source);
  // Frames per block for a sample rate and frame size: a quarter of a second, at least
  // kMinBlockFrames, cut to kMaxBlockBytes (at least one frame).
  static int GetBlockFrames(int sampleRate, int frameBytes);

 protected:
  bool Run() override;
  // Progress to the listener; at the end, the encoder's EndBufferInput, then the
  // listener's Error (when the feeding or the end failed) and Finished.
  bool OnEvent(int code, int value) override;
  bool CanTerminate() override { return false; }

 private:
  CEncoderPlugin* plugin_;
  OVEncoderListener* listener_;
  OVOwnedPtr<OVReader> reader_;
  CWaveFile wave_;
};
