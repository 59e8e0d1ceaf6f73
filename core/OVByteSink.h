#pragma once
// OVByteSink: the three operations through which code outside this module (the outside
// modules, plug-ins) fills one of our byte buffers. Both sides compile against this
// declaration, so the slot order cannot drift. OVByteProducer: an object that fills a
// buffer through such a sink when asked (OVByteBuffer::FillFromProducer).

#include <cstdint>

class OVByteBuffer;

// The three operations through which code outside this module fills a buffer. The slot
// order is shared with the outside modules: never reorder or insert.
//
// Threading: used for the duration of one call on the caller's thread; owns nothing.
class OVByteSink {
 public:
  explicit OVByteSink(OVByteBuffer* target) : target_(target) {}
  // No virtual destructor: it would add a slot. A sink lives on its caller's stack.

  // n <= 0 empties; n above the length grows the block to exactly n when needed and sets
  // the length without clearing the new bytes; n below it cuts.
  virtual void Resize(int n);
  virtual uint8_t* GetData();
  virtual int GetLength();

 private:
  OVByteBuffer* target_;
};

// An object that writes bytes into a buffer through a sink: asked first whether it is
// ready, then to write. It sizes the buffer itself (Resize) and writes through GetData.
//
// Threading: used for the duration of one FillFromProducer on the caller's thread.
class OVByteProducer {
 public:
  virtual bool IsReady() = 0;
  // True when the bytes were written.
  virtual bool WriteTo(OVByteSink* sink) = 0;

 protected:
  ~OVByteProducer() = default;
};
