#include "ui/controls/suggest/OVSuggestionJob.h"

OVSuggestionJob::OVSuggestionJob(OVSuggestionPopup* controller)
    : OVThread(false, true), controller_(controller), published_(new OVSuggestionResults()) {}

OVSuggestionJob::~OVSuggestionJob() {
  // The search must not outlive the set it may read.
  Stop(-1);
  published_->Release();
}

void OVSuggestionJob::Publish(OVSuggestionResults* results, bool finished) {
  if (results == nullptr) results = new OVSuggestionResults();
  published_->Release();
  published_ = results;
  finished_ = finished;
}
