// The animator: the transition list, the goal setters and the step.

#include "ui/framework/animation/OVAnimator.h"

#include <vector>

// Keeps a position, a second vector and two scales, and changes them over time through an owned
// list of transitions. The goal setters don't move a value themselves: each removes, re-aims or
// adds the transition of one kind, and Step then lets the active transitions change the state
// through the animator passed to them. List order matters, since an earlier blocking transition
// holds back later ones. Locked methods call each other, so the lock is taken again by the thread
// that already holds it.
OVAnimator::OVAnimator(OVCriticalSection* lock) : lock_(lock) {}

OVAnimator::OVAnimator(const OVAnimator& other) : lock_(nullptr) {
  CopyStateFrom(other);
  CloneTransitionsFrom(other);
}

OVAnimator& OVAnimator::operator=(const OVAnimator& other) {
  // Without this test, self-assignment would destroy the transitions before they could be cloned.
  if (&other == this) return *this;
  CopyStateFrom(other);
  CloneTransitionsFrom(other);
  return *this;
}

OVAnimator::~OVAnimator() { transitions_.RemoveAll(true); }

void OVAnimator::CopyStateFrom(const OVAnimator& other) {
  position_ = other.position_;
  second_ = other.second_;
  scaleA_ = other.scaleA_;
  scaleB_ = other.scaleB_;
}

// Only this animator's lock is taken, not the source's, so the caller must keep the source's list
// from changing during the copy.
void OVAnimator::CloneTransitionsFrom(const OVAnimator& other) {
  OVLock lock(lock_);
  transitions_.RemoveAll(true);
  for (int i = 0; i < other.transitions_.GetCount(); ++i) {
    transitions_.Add(other.transitions_[i]->Clone());
  }
}

void OVAnimator::Reset() {
  position_ = OVVector3();
  second_ = OVVector3();
  scaleA_ = 1.0f;
  scaleB_ = 1.0f;
  ClearTransitions();
}

bool OVAnimator::ClearTransitions() {
  OVLock lock(lock_);
  transitions_.RemoveAll(true);
  return true;
}

bool OVAnimator::AddTransition(OVTransition* transition, int index) {
  OVLock lock(lock_);
  transitions_.InsertAt(index, transition);
  return true;
}

int OVAnimator::RemoveTransitions(int kind) {
  OVLock lock(lock_);
  int removed = 0;
  // Runs from the end because a removal shifts the later entries down, which would make a forward
  // loop skip one.
  for (int i = transitions_.GetCount() - 1; i >= 0; --i) {
    if (transitions_[i]->GetKind() != kind) continue;
    transitions_.RemoveAt(i);
    ++removed;
  }
  return removed;
}

// The transition must not be null or already in the list: removing its kind would destroy it
// before it is added again.
bool OVAnimator::ReplaceTransition(OVTransition* transition, int index) {
  RemoveTransitions(transition->GetKind());
  return AddTransition(transition, index);
}

OVTransition* OVAnimator::FindTransition(int kind) const {
  for (int i = 0; i < transitions_.GetCount(); ++i) {
    if (transitions_[i]->GetKind() == kind) return transitions_[i];
  }
  return nullptr;
}

// The search and the append are separate steps, so the caller's lock is what keeps two threads
// from both adding a velocity.
OVVelocityTransition* OVAnimator::GetVelocity(bool create) {
  if (OVTransition* velocity = FindTransition(OVTransition::kVelocity)) {
    return static_cast<OVVelocityTransition*>(velocity);
  }
  if (!create) return nullptr;
  OVVelocityTransition* velocity = new OVVelocityTransition();
  AddTransition(velocity, kAppend);
  return velocity;
}

bool OVAnimator::StartTransition(float x, float y, float z, float speed, float snapDistance,
                                 bool stopWhenReached, bool second) {
  OVLock lock(lock_);
  OVVector3 target(x, y, z);
  int kind = second ? OVTransition::kApproachSecond : OVTransition::kApproach;
  if (target == (second ? second_ : position_)) {
    RemoveTransitions(kind);
  } else if (OVTransition* running = FindTransition(kind)) {
    // Only target and speed are passed on; snapDistance and stopWhenReached count only when a new
    // approach is made.
    static_cast<OVApproachTransition*>(running)->Retarget(target, speed);
  } else {
    AddTransition(new OVApproachTransition(target, speed, snapDistance, stopWhenReached, second), kAppend);
  }
  return true;
}

// scale is only read here, to compare it with the target, and must be the one that scaleB selects.
void OVAnimator::SetScaleApproach(float& scale, float target, float rate, bool scaleB) {
  OVLock lock(lock_);
  int kind = scaleB ? OVTransition::kScaleApproachB : OVTransition::kScaleApproachA;
  if (target == scale) {
    RemoveTransitions(kind);
  } else if (OVTransition* running = FindTransition(kind)) {
    static_cast<OVScaleApproachTransition*>(running)->Retarget(target, rate);
  } else {
    AddTransition(new OVScaleApproachTransition(target, rate, scaleB), kAppend);
  }
}

void OVAnimator::SetScaleA(float target, float rate) { SetScaleApproach(scaleA_, target, rate, false); }
void OVAnimator::SetScaleB(float target, float rate) { SetScaleApproach(scaleB_, target, rate, true); }

void OVAnimator::RampScaleB(float target, float durationMs) {
  // Removal comes first, so an equal target also ends a running ramp. The new ramp starts at the
  // value reached: one interrupted at 1.4 goes on from 1.4.
  RemoveTransitions(OVTransition::kScaleRampB);
  if (target == scaleB_) return;
  AddTransition(new OVScaleRampTransition(scaleB_, target, durationMs, true, true, true), kAppend);
}

// This move and the approach of StartTransition are different kinds, so starting one leaves the
// other in the list.
void OVAnimator::AnimatePositionTo(const OVVector3& target) {
  OVLock lock(lock_);
  if (target == position_) {
    RemoveTransitions(OVTransition::kKeyframeMove);
  } else if (OVTransition* running = FindTransition(OVTransition::kKeyframeMove)) {
    static_cast<OVKeyframeMoveTransition*>(running)->Reaim(position_, target, 500.0f);
  } else {
    AddTransition(new OVKeyframeMoveTransition(position_, target, 500.0f), kAppend);
  }
}

bool OVAnimator::GetRampDirection() {
  OVLock lock(lock_);
  OVTransition* ramp = FindTransition(OVTransition::kScaleRampA);
  // False can also mean a ramp running backwards; SetRampDirection's result tells whether there is
  // a ramp.
  return ramp != nullptr && static_cast<OVScaleRampTransition*>(ramp)->IsForward();
}

bool OVAnimator::SetRampDirection(bool forward) {
  OVLock lock(lock_);
  OVTransition* ramp = FindTransition(OVTransition::kScaleRampA);
  if (ramp == nullptr) return false;
  static_cast<OVScaleRampTransition*>(ramp)->SetForward(forward);
  return true;
}

bool OVAnimator::Step(float elapsedMs) {
  OVLock lock(lock_);
  if (transitions_.GetCount() == 0) return true;
  // Mode 1 always runs; a mode-2 transition blocks every later one of mode 0 or 2.
  std::vector<int> active;
  bool blocked = false;
  // With modes 0, 2, 0, 1 the active indices are 0, 1 and 3: the entry at 2 is blocked, while the
  // last one runs regardless.
  for (int i = 0; i < transitions_.GetCount(); ++i) {
    int mode = transitions_[i]->GetMode();
    if (mode == OVTransition::kModeAlways) {
      active.push_back(i);
    } else if (!blocked) {
      active.push_back(i);
      if (mode == OVTransition::kModeBlocking) blocked = true;
    }
  }
  // Transitions may append (the velocity) while they run: reach them by index.
  for (int index : active) transitions_[index]->Begin(*this, elapsedMs);
  // Each pass finishes for all active transitions before the next begins, so every Advance sees
  // the effects of every Begin.
  for (int index : active) transitions_[index]->Advance(*this, elapsedMs);
  for (int index : active) transitions_[index]->Apply(*this, elapsedMs);
  // Highest index first: removing 3 before 1 leaves index 1 valid. Transitions appended during the
  // step lie behind the active ones and don't disturb their indices.
  for (auto it = active.rbegin(); it != active.rend(); ++it) {
    if (transitions_[*it]->IsFinished()) transitions_.RemoveAt(*it);
  }
  return true;
}

OVPoint OVAnimator::GetRoundedPosition() const {
  return OVPoint(ovui::RoundToIntClamped(position_.x), ovui::RoundToIntClamped(position_.y));
}
