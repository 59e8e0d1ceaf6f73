#include "core/OVByteSink.h"

#include "core/OVByteBuffer.h"

void OVByteSink::Resize(int n) {
  if (n <= 0) {
    target_->SetSize(0, false);
  } else if (n > target_->GetLength()) {
    // Grows to exactly n (no extra step) and leaves the new bytes for the filler.
    target_->AppendSpace(n - target_->GetLength(), false, 0, true);
  } else {
    target_->SetSize(n, false);
  }
}

uint8_t* OVByteSink::GetData() { return target_->GetData(); }

int OVByteSink::GetLength() { return target_->GetLength(); }
