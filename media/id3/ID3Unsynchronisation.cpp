/*
 * Undoes ID3v2 unsynchronisation by copying runs that end at an FF and skipping one zero after
 * each. Input and output positions advance separately, which lets a caller cap the output and
 * still learn how much input it used.
 */
#include "media/id3/ID3Unsynchronisation.h"

#include <cstring>

int RemoveUnsynchronisation(const uint8_t* in, int length, int limit, OVByteBuffer& out, int* removed) {
  int dropped = 0;
  if (in == nullptr || length <= 0 || limit == 0) {
    out.SetSize(0, false);
    if (removed != nullptr) *removed = 0;
    return 0;
  }
  // Removal never lengthens the data, so length is enough room when no smaller limit applies.
  const int capacity = limit > 0 && limit < length ? limit : length;
  out.SetSize(capacity, false);
  uint8_t* target = out.GetData();
  int written = 0;
  int position = 0;
  while (position < length && written < capacity) {
    // Copy the run up to and including the next FF in one step.
    const int runLimit = capacity - written < length - position ? capacity - written : length - position;
    const void* found = std::memchr(in + position, 0xFF, static_cast<size_t>(runLimit));
    const int run = found != nullptr ? static_cast<int>(static_cast<const uint8_t*>(found) - (in + position)) + 1
                                     : runLimit;
    std::memcpy(target + written, in + position, static_cast<size_t>(run));
    written += run;
    position += run;
    // Once the output is full, a zero after the last FF stays unread and is not counted as
    // consumed or dropped.
    if (found != nullptr && written < capacity && position < length && in[position] == 0) {
      ++position;
      ++dropped;
    }
  }
  out.SetSize(written, false);
  if (removed != nullptr) *removed = dropped;
  return position;
}

void RemoveUnsynchronisation(OVByteBuffer& data, int limit, int* removed) {
  // A separate buffer is needed because the output is resized before the input is read.
  OVByteBuffer result;
  RemoveUnsynchronisation(data.GetData(), data.GetLength(), limit, result, removed);
  data = result;
}
