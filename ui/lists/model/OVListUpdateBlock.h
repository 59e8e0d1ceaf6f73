#pragma once
// OVListUpdateBlock: the scoped update bracket of a list model. It opens a bracket
// (BeginUpdate) when the model's owner window exists and is alive, and closes it at the
// end of the scope with the apply flag (EndUpdate). The operation that opened the block
// sets the apply flag to its own result, so that an operation that changed nothing does
// not apply. A model without an owner window gets no bracket.
//
// A window that stops being a window while the block lives (destroyed, but its object
// kept for a later Create) gets no update, but its bracket is still closed, so that the
// model's update depth stays balanced and the re-created window applies again. A window
// object deleted meanwhile took its model with it: nothing is touched then.
//
// Threading: the UI thread.

#include "ui/framework/windows/OVWnd.h"

class OVListModel;

class OVListUpdateBlock : private OVWndDestroyListener {
 public:
  explicit OVListUpdateBlock(OVListModel* model);
  ~OVListUpdateBlock();
  OVListUpdateBlock(const OVListUpdateBlock&) = delete;
  OVListUpdateBlock& operator=(const OVListUpdateBlock&) = delete;

  void SetApply(bool apply) { apply_ = apply; }
  // The window exists, was not deleted and is alive.
  bool IsActive() const;

 private:
  void OnWindowDestroyed(OVWnd* window) override;

  OVListModel* model_;
  OVWnd* window_;
  bool deleted_ = false;
  bool opened_ = false;
  bool apply_ = true;
};
