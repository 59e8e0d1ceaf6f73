#pragma once
// The encoder plug-in interface, as both sides compile it: the encoder host
// (media/plugins/CEncoderPlugin.h) and the encoder libraries. A library exports
// CreateEncoder; the encoder object it makes is driven by named properties (decimal text
// for numbers and yes/no answers) and, for encoders that take PCM, by buffers.
//
// Ownership across the boundary: the encoder object belongs to its creator, who destroys
// it through its first slot, Destroy(1), before the library is freed. A text GetProperty
// returns stays the encoder's; the caller copies it at once. The listener belongs to
// whoever passed it to CreateEncoder and outlives the encoder.
//
// Slot orders are the contract: never reorder, insert or remove a slot. The tables have
// no virtual destructor (it would add slots).
//
// Threading: one thread drives an encoder at a time; a feeding thread may call the
// buffer operations while the creator's thread waits.

#include <windows.h>
#include <mmreg.h>

#include <cstdint>

class OVEncoderListener;

class OVEncoder {
 public:
  virtual void Destroy(int flags) = 0;  // 1: bit 0 frees the object
  // Encodes the file named by "Source Filename" into "Destination Filename" in one call.
  virtual bool Encode() = 0;  // 2
  // Stops the encoding under way.
  virtual void Cancel() = 0;  // 3
  // PCM of the given format will follow in buffers, totalBytes in all.
  virtual bool BeginBufferInput(const WAVEFORMATEX* format, int64_t totalBytes) = 0;  // 4
  // False stops the feeding.
  virtual bool WriteBuffer(const void* pcm, int bytes) = 0;  // 5
  // True when the output was completed.
  virtual bool EndBufferInput() = 0;  // 6
  // Shows the encoder's own settings dialog; true when the user changed the settings.
  virtual bool ShowConfiguration() = 0;  // 7
  // The encoder can run now.
  virtual bool IsAvailable() = 0;  // 8
  // The property's text, or null (read as empty). Hosts pass 1 as the second argument.
  virtual const wchar_t* GetProperty(const wchar_t* name, int one) = 0;  // 9
  virtual void SetProperty(const wchar_t* name, const wchar_t* value) = 0;  // 10

 protected:
  ~OVEncoder() = default;
};

// Receiver of an encoder's events, handed to CreateEncoder (may be null).
class OVEncoderListener {
 public:
  virtual void Finished(OVEncoder* encoder) = 0;  // 1
  // Hosts send code -1.
  virtual void Error(OVEncoder* encoder, int code, const wchar_t* text) = 0;  // 2
  virtual void Progress(OVEncoder* encoder, int percent) = 0;  // 3

 protected:
  ~OVEncoderListener() = default;
};

// CreateEncoder(index, listener): a new encoder object of the library's encoder number
// index, or null (C calling convention, caller pops).
using OVCreateEncoderExport = OVEncoder*(__cdecl*)(int index, OVEncoderListener* listener);
