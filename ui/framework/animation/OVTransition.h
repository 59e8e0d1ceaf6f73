#pragma once
// Transitions: each is one running change of an OVAnimator's state (position P, second
// vector Q, scales A and B): an approach to a target, a timed move, a velocity with
// bounds and damping, a scale ramp or a pulse. The animator steps them with the elapsed
// milliseconds: Begin, Advance and Apply passes, then removes those that report
// themselves finished.
//
// Kinds (the animator finds and removes transitions by kind) and modes:
//   0 velocity, 1 bounds, 2 damping, 3 push, 4 and 5 timed move (P, Q), 6 follow,
//   8 and 9 approach (P, Q), 10 and 11 scale approach (A, B), 12 key-frame move,
//   13 and 14 scale ramp (A, B), 15 pulse, 17 spin; there are no kinds 7 and 16.
//   Mode 0 runs while no earlier transition blocks; mode 1 always runs; mode 2 runs like
//   mode 0 and blocks every later transition of mode 0 or 2 while it exists.
// Below, e is the elapsed time in seconds.
//
// Threading: stepped inside the animator's lock.

#include "ui/framework/animation/OVVector.h"

class OVAnimator;

class OVTransition {
 public:
  enum Kind : int {
    kVelocity = 0,
    kBounds = 1,
    kDamping = 2,
    kPush = 3,
    kTimedMove = 4,
    kTimedMoveSecond = 5,
    kFollow = 6,
    kApproach = 8,
    kApproachSecond = 9,
    kScaleApproachA = 10,
    kScaleApproachB = 11,
    kKeyframeMove = 12,
    kScaleRampA = 13,
    kScaleRampB = 14,
    kPulse = 15,
    kSpin = 17,
  };
  enum Mode : int { kModeQueued = 0, kModeAlways = 1, kModeBlocking = 2 };

  virtual ~OVTransition() = default;
  // true; no kind overrides it.
  virtual bool Begin(OVAnimator& animator, float elapsedMs);
  // The kind's main move; nothing here.
  virtual bool Advance(OVAnimator& animator, float elapsedMs);
  // A second pass after every Advance of the step; nothing here.
  virtual bool Apply(OVAnimator& animator, float elapsedMs);
  virtual bool IsFinished() const;  // false
  // A new transition of the same kind and parameters, owned by the caller.
  virtual OVTransition* Clone() const = 0;

  int GetKind() const { return kind_; }
  int GetMode() const { return mode_; }

 protected:
  OVTransition(int kind, int mode) : kind_(kind), mode_(mode) {}
  OVTransition(const OVTransition&) = default;
  OVTransition& operator=(const OVTransition&) = default;

  int kind_;
  int mode_;
};

// Kind 0: P += v x e and Q += w x e every step; v is first cut to the maximum speed when
// that is 0 or more. Never finishes.
class OVVelocityTransition : public OVTransition {
 public:
  OVVelocityTransition() : OVTransition(kVelocity, kModeQueued) {}
  bool Advance(OVAnimator& animator, float elapsedMs) override;
  OVTransition* Clone() const override { return new OVVelocityTransition(*this); }

  OVVector3 velocity;        // v, acting on P
  OVVector3 secondVelocity;  // w, acting on Q
  float maximumSpeed = -1.0f;
};

// Kind 1 (mode 1): keeps P inside [minimum, maximum]; the velocity component that
// carried it out turns back, times bounce. Never finishes.
class OVBoundsTransition : public OVTransition {
 public:
  OVBoundsTransition(const OVVector3& minimum, const OVVector3& maximum, float bounce)
      : OVTransition(kBounds, kModeAlways), minimum_(minimum), maximum_(maximum), bounce_(bounce) {}
  bool Apply(OVAnimator& animator, float elapsedMs) override;
  OVTransition* Clone() const override { return new OVBoundsTransition(*this); }

 private:
  OVVector3 minimum_;
  OVVector3 maximum_;
  float bounce_;
};

// Kind 2 (mode 1): v -= v x rate x e, w -= w x secondRate x e. Never finishes.
class OVDampingTransition : public OVTransition {
 public:
  OVDampingTransition(float rate, float secondRate)
      : OVTransition(kDamping, kModeAlways), rate_(rate), secondRate_(secondRate) {}
  bool Apply(OVAnimator& animator, float elapsedMs) override;
  OVTransition* Clone() const override { return new OVDampingTransition(*this); }

 private:
  float rate_;
  float secondRate_;
};

// Kind 3: pushes the velocity (w with second) towards target by speed x e per step;
// the speed decays by decay x e. Finishes when |speed| <= 1e-4. A clone always blocks.
class OVPushTransition : public OVTransition {
 public:
  OVPushTransition(const OVVector3& target, float speed, float decay, bool blocking, bool second)
      : OVTransition(kPush, blocking ? kModeBlocking : kModeQueued),
        target_(target), speed_(speed), decay_(decay), second_(second) {}
  bool Advance(OVAnimator& animator, float elapsedMs) override;
  bool Apply(OVAnimator& animator, float elapsedMs) override;
  bool IsFinished() const override;
  OVTransition* Clone() const override;

 private:
  OVVector3 target_;
  float speed_;
  float decay_;
  bool second_;
};

// Kinds 4 and 5: moves P (Q for kind 5) to target in a fixed time, each step covering
// elapsed / remaining of the rest. Finishes when less than 0.1 ms remains.
class OVTimedMoveTransition : public OVTransition {
 public:
  OVTimedMoveTransition(const OVVector3& target, float durationMs, bool second, bool blocking)
      : OVTransition(second ? kTimedMoveSecond : kTimedMove, blocking ? kModeBlocking : kModeQueued),
        target_(target), remaining_(durationMs) {}
  // Target (0, 0, 0), duration |vector| / speed.
  OVTimedMoveTransition(const OVVector3& vector, float speed)
      : OVTimedMoveTransition(OVVector3(), vector.Length() / speed, false, false) {}
  bool Advance(OVAnimator& animator, float elapsedMs) override;
  bool IsFinished() const override { return remaining_ < 0.1f; }
  OVTransition* Clone() const override { return new OVTimedMoveTransition(*this); }

 private:
  OVVector3 target_;
  float remaining_;
};

// Kind 6: moves P towards point A (point B while useB > 0) at speed per second, landing
// on it. Never finishes.
class OVFollowTransition : public OVTransition {
 public:
  OVFollowTransition(const OVVector3& pointA, const OVVector3& pointB, float speed)
      : OVTransition(kFollow, kModeQueued), pointA_(pointA), pointB_(pointB), speed_(speed) {}
  bool Advance(OVAnimator& animator, float elapsedMs) override;
  OVTransition* Clone() const override;
  void SetUseB(int useB) { useB_ = useB; }

 private:
  OVVector3 pointA_;
  OVVector3 pointB_;
  float speed_;
  int useB_ = 0;
};

// Kinds 8 and 9: moves P (Q for kind 9) towards target by the fraction min(1, speed x e)
// of the remaining distance each step; within the snap distance it lands on the target,
// and finishes there when stopWhenReached. The move starts fast and slows down.
class OVApproachTransition : public OVTransition {
 public:
  OVApproachTransition(const OVVector3& target, float speed, float snapDistance, bool stopWhenReached,
                       bool second)
      : OVTransition(second ? kApproachSecond : kApproach, kModeQueued),
        target_(target), speed_(speed), snapDistance_(snapDistance),
        stopWhenReached_(stopWhenReached), second_(second) {}
  bool Advance(OVAnimator& animator, float elapsedMs) override;
  bool IsFinished() const override { return finished_; }
  // Every field, the relative-to link included; the copy is not finished.
  OVTransition* Clone() const override;

  // Re-aims: the new target and speed; the relative-to link is cleared, the snap
  // distance and the stop flag stay.
  void Retarget(const OVVector3& target, float speed);
  // An animator whose position is added to the target.
  void SetRelativeTo(OVAnimator* animator) { relativeTo_ = animator; }
  const OVVector3& GetTarget() const { return target_; }

 private:
  OVAnimator* relativeTo_ = nullptr;
  OVVector3 target_;
  float speed_;
  float snapDistance_;
  bool stopWhenReached_;
  bool finished_ = false;
  bool second_;
};

// Kinds 10 and 11: moves scale A (B for kind 11) towards target by min(1, rate x e) of
// the rest; within 0.001 it lands and finishes.
class OVScaleApproachTransition : public OVTransition {
 public:
  OVScaleApproachTransition(float target, float rate, bool scaleB)
      : OVTransition(scaleB ? kScaleApproachB : kScaleApproachA, kModeQueued),
        target_(target), rate_(rate), scaleB_(scaleB) {}
  bool Advance(OVAnimator& animator, float elapsedMs) override;
  bool IsFinished() const override { return finished_; }
  OVTransition* Clone() const override;
  void Retarget(float target, float rate) {
    target_ = target;
    rate_ = rate;
  }

 private:
  float target_;
  float rate_;
  bool scaleB_;
  bool finished_ = false;
};

// Kind 12: moves P from one point to another over a duration along a key-frame curve
// (a slow start, or the faster curve of a move re-aimed in mid-flight).
class OVKeyframeMoveTransition : public OVTransition {
 public:
  OVKeyframeMoveTransition(const OVVector3& from, const OVVector3& to, float durationMs)
      : OVTransition(kKeyframeMove, kModeQueued), from_(from), to_(to), duration_(durationMs) {}
  bool Advance(OVAnimator& animator, float elapsedMs) override;
  bool IsFinished() const override { return finished_; }
  // The progress is kept; the copy is not finished.
  OVTransition* Clone() const override;
  // Nothing when target is the current end point. Otherwise from the current position
  // to target over durationMs, with the slow start again when the old progress was
  // below 0.1 or above 0.9.
  void Reaim(const OVVector3& current, const OVVector3& target, float durationMs);
  // The curve value s in [0, 1] at time fraction t.
  static float Curve(float t, bool slowStart);
  bool HasSlowStart() const { return slowStart_; }

 private:
  OVVector3 from_;
  OVVector3 to_;
  float duration_;
  float elapsed_ = 0.0f;
  bool slowStart_ = true;
  bool finished_ = false;
};

// Kinds 13 and 14: ramps scale A (B for kind 14) linearly between from and to over a
// duration, forward or backward, clamped to the span; with stopAtEnd it finishes at the
// end it runs to.
class OVScaleRampTransition : public OVTransition {
 public:
  OVScaleRampTransition(float from, float to, float durationMs, bool forward, bool stopAtEnd,
                        bool scaleB)
      : OVTransition(scaleB ? kScaleRampB : kScaleRampA, kModeQueued),
        from_(from), to_(to), duration_(durationMs), forward_(forward), stopAtEnd_(stopAtEnd),
        scaleB_(scaleB) {}
  bool Advance(OVAnimator& animator, float elapsedMs) override;
  bool IsFinished() const override { return finished_; }
  OVTransition* Clone() const override;
  bool IsForward() const { return forward_; }
  void SetForward(bool forward) { forward_ = forward; }

 private:
  float from_;
  float to_;
  float duration_;
  bool forward_;
  bool stopAtEnd_;
  bool scaleB_;
  bool finished_ = false;
};

// Kind 15: B runs high -> low -> high once per period (a triangle), unless paused.
// Never finishes; a clone starts from the beginning.
class OVPulseTransition : public OVTransition {
 public:
  OVPulseTransition(float periodMs, bool paused, float low, float high)
      : OVTransition(kPulse, kModeQueued), period_(periodMs), paused_(paused), low_(low), high_(high) {}
  bool Advance(OVAnimator& animator, float elapsedMs) override;
  OVTransition* Clone() const override;
  void SetPaused(bool paused) { paused_ = paused; }

 private:
  float period_;
  bool paused_;
  float low_;
  float high_;
  float elapsedTotal_ = 0.0f;
};

// Kind 17: gives w three random values in [4, 8) on its first step, then slows each
// component by component x e, never below 0.05. Never finishes.
class OVSpinTransition : public OVTransition {
 public:
  OVSpinTransition() : OVTransition(kSpin, kModeQueued) {}
  bool Advance(OVAnimator& animator, float elapsedMs) override;
  OVTransition* Clone() const override { return new OVSpinTransition(); }

 private:
  bool first_ = true;
};
