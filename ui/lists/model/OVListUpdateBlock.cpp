// The scoped update bracket of a list model.

#include "ui/lists/model/OVListUpdateBlock.h"

#include "ui/lists/model/OVListModel.h"

OVListUpdateBlock::OVListUpdateBlock(OVListModel* model)
    : model_(model), window_(model != nullptr ? model->GetOwnerWindow() : nullptr) {
  // Registered even when the window is not alive and no bracket is opened, because the destructor
  // still uses window_.
  if (window_ != nullptr) window_->AddDestroyListener(this);
  if (IsActive()) {
    model_->BeginUpdate();
    // Remembered separately, since IsActive may have changed by the end of the scope.
    opened_ = true;
  }
}

OVListUpdateBlock::~OVListUpdateBlock() {
  if (deleted_) return;
  if (opened_) model_->EndUpdate(apply_ && IsActive());
  if (window_ != nullptr) window_->RemoveDestroyListener(this);
}

bool OVListUpdateBlock::IsActive() const {
  return model_ != nullptr && window_ != nullptr && !deleted_ && window_->IsWindow();
}

void OVListUpdateBlock::OnWindowDestroyed(OVWnd*) { deleted_ = true; }
