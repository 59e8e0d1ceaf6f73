#pragma once
// OVAnimator: an animated view state (a position, a second vector and two scales) and
// the transitions that change it over time. The owner advances it with Step and the
// milliseconds that passed; a transition that reports itself finished is removed. The
// animator is at rest when it has no transitions.
//
// Smooth scrolling is an approach: StartTransition (target, 0, speed 12, snap 0.1, stop
// when reached) moves the position each step by min(1, 12 x elapsed / 1000) of the
// remaining distance and lands on the target within 0.1.
//
// Threading: operations marked locked take the lock the owner supplies (none when it is
// null) for their whole duration; the lock must allow re-entry by its thread (an
// OVCriticalSection does), since transitions create the velocity through AddTransition
// inside a locked Step. FindTransition and GetVelocity take no lock: callers hold it.

#include "core/OVArray.h"
#include "core/OVCriticalSection.h"
#include "ui/framework/animation/OVTransition.h"
#include "ui/framework/layout/OVPoint.h"

class OVAnimator {
 public:
  static constexpr int kAppend = 0x7fffffff;

  explicit OVAnimator(OVCriticalSection* lock = nullptr);
  // A copy without a lock: the state, and clones of the source's transitions in order.
  OVAnimator(const OVAnimator& other);
  // The state, then (locked) clones of the source's transitions in place of this one's.
  OVAnimator& operator=(const OVAnimator& other);
  ~OVAnimator();

  // Zero vectors, scales 1, no transitions.
  void Reset();

  // ---- Transition list ----
  bool ClearTransitions();  // locked; true
  // Locked: inserts at min(index, count), raised to 0 (kAppend appends); takes
  // ownership. True.
  bool AddTransition(OVTransition* transition, int index);
  // Locked: destroys every transition of kind; how many.
  int RemoveTransitions(int kind);
  // RemoveTransitions (its kind), then AddTransition.
  bool ReplaceTransition(OVTransition* transition, int index);
  // The first transition of kind, or null.
  OVTransition* FindTransition(int kind) const;
  // The first velocity transition; a new one is appended when there is none and create.
  OVVelocityTransition* GetVelocity(bool create);
  int GetTransitionCount() const { return transitions_.GetCount(); }
  OVTransition* GetTransitionAt(int index) const { return transitions_[index]; }

  // ---- Goals ----
  // Locked: aims the approach of the position (the second vector with second) at the
  // target; a target equal to the current value removes it. A running approach is
  // re-aimed (speed taken over, snap distance and stop flag kept), else one is added.
  bool StartTransition(float x, float y, float z, float speed, float snapDistance,
                       bool stopWhenReached, bool second);
  // Locked: approach of scale A (B) to target at rate; equal removes it.
  void SetScaleA(float target, float rate);
  void SetScaleB(float target, float rate);
  // Ramps scale B from its value to target over the duration, replacing a running ramp;
  // equal removes it.
  void RampScaleB(float target, float durationMs);
  // Locked: moves the position to target over 500 ms along the key-frame curve,
  // re-aiming a running move; equal removes it.
  void AnimatePositionTo(const OVVector3& target);
  // Locked: the direction of the first kind-13 ramp; false when there is none.
  bool GetRampDirection();
  bool SetRampDirection(bool forward);

  // Locked: one step of elapsedMs: the active transitions' Begin, Advance and Apply
  // passes, then the finished ones are removed. A transition added during the step is
  // first stepped by the next Step. Always true.
  bool Step(float elapsedMs);

  // ---- State ----
  OVVector3& Position() { return position_; }
  OVVector3& Second() { return second_; }
  float& ScaleA() { return scaleA_; }
  float& ScaleB() { return scaleB_; }
  const OVVector3& GetPosition() const { return position_; }
  // The position's x and y rounded (halves away from zero).
  OVPoint GetRoundedPosition() const;

 private:
  void CopyStateFrom(const OVAnimator& other);
  void CloneTransitionsFrom(const OVAnimator& other);
  void SetScaleApproach(float& scale, float target, float rate, bool scaleB);

  OVCriticalSection* lock_;
  OVVector3 position_;
  OVVector3 second_;
  float scaleA_ = 1.0f;
  float scaleB_ = 1.0f;
  OVObjArray<OVTransition> transitions_;
};
