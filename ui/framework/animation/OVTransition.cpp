// The sixteen transition kinds.

#include "ui/framework/animation/OVTransition.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "core/OVNumeric.h"
#include "ui/framework/animation/OVAnimator.h"

namespace {

// Works out one step of each transition kind and writes it into the animator's position, second
// vector and scales. Some kinds set these directly; push, damping, bounds and spin change the
// speeds held by the animator's velocity transition, whose own Advance turns them into movement.
// Apply runs after every Advance of a step, so bounds correct the position just reached and
// damping slows the speed for the next step. Rates are per second while steps come in
// milliseconds. Several Clone methods reset part of the running state, so a copy may not continue
// where its source stands.
constexpr float kMinimumDistance = 1e-4f;

float Seconds(float elapsedMs) { return elapsedMs / 1000.0f; }

// The key-frame curves: breakpoints spread evenly over the time fraction.
const float kSlowStartCurve[] = {0.0f, 0.05f, 0.15f, 0.35f, 0.69f, 0.85f, 0.93f, 0.97f, 0.99f, 1.0f};
// Eight points make seven spans. The first seventh of the time already covers 0.37, where the slow
// start covers 0.05 in its first ninth.
const float kFastCurve[] = {0.0f, 0.37f, 0.69f, 0.85f, 0.93f, 0.97f, 0.99f, 1.0f};

// Returns a reference so that the axis loops can write through it. Any axis other than 0 or 1
// gives z.
float& Component(OVVector3& vector, int axis) {
  return axis == 0 ? vector.x : axis == 1 ? vector.y : vector.z;
}

}  // namespace

bool OVTransition::Begin(OVAnimator&, float) { return true; }
bool OVTransition::Advance(OVAnimator&, float) { return true; }
bool OVTransition::Apply(OVAnimator&, float) { return true; }
// Kinds that do not override this stay in the list until they are removed by a call.
bool OVTransition::IsFinished() const { return false; }

// ---- 0: velocity ----

bool OVVelocityTransition::Advance(OVAnimator& animator, float elapsedMs) {
  // A negative maximum switches the cap off. The cut is stored, so it lasts beyond this step: (6,
  // 8, 0) with a maximum of 4 becomes (2.4, 3.2, 0).
  if (maximumSpeed >= 0.0f && velocity.Length() > maximumSpeed) {
    velocity = velocity.Normalized() * maximumSpeed;
  }
  float e = Seconds(elapsedMs);
  animator.Position() += velocity * e;
  animator.Second() += secondVelocity * e;
  return true;
}

// ---- 1: bounds ----

bool OVBoundsTransition::Apply(OVAnimator& animator, float) {
  OVVelocityTransition* velocity = animator.GetVelocity(false);
  OVVector3& position = animator.Position();
  for (int axis = 0; axis < 3; ++axis) {
    if (Component(position, axis) > Component(maximum_, axis)) {
      Component(position, axis) = Component(maximum_, axis);
      // Only a component still heading outwards is turned; one already on its way back would
      // otherwise be sent out again.
      if (velocity != nullptr && Component(velocity->velocity, axis) > 0.0f) {
        Component(velocity->velocity, axis) *= -bounce_;
      }
    }
  }
  // The minimum comes second, so it wins should it lie above the maximum.
  for (int axis = 0; axis < 3; ++axis) {
    if (Component(position, axis) < Component(minimum_, axis)) {
      Component(position, axis) = Component(minimum_, axis);
      if (velocity != nullptr && Component(velocity->velocity, axis) < 0.0f) {
        Component(velocity->velocity, axis) *= -bounce_;
      }
    }
  }
  return true;
}

// ---- 2: damping ----

bool OVDampingTransition::Apply(OVAnimator& animator, float elapsedMs) {
  OVVelocityTransition* velocity = animator.GetVelocity(true);
  float e = Seconds(elapsedMs);
  // Rate 2 over 100 ms takes 0.2 of the speed: 10 becomes 8.
  velocity->velocity -= velocity->velocity * (rate_ * e);
  velocity->secondVelocity -= velocity->secondVelocity * (secondRate_ * e);
  return true;
}

// ---- 3: push ----

bool OVPushTransition::Advance(OVAnimator& animator, float elapsedMs) {
  OVVector3 push = target_ - (second_ ? animator.Second() : animator.Position());
  float length = push.Length();
  // The length test keeps the division away from zero. At speed 50, 100 ms adds 5 to the velocity,
  // however far the target is.
  if (length > kMinimumDistance) push = push / length * (speed_ * Seconds(elapsedMs));
  OVVelocityTransition* velocity = animator.GetVelocity(true);
  if (second_) {
    velocity->secondVelocity += push;
  } else {
    velocity->velocity += push;
  }
  return true;
}

// The decay waits for the second pass, so Advance pushes with the speed the step began with. Decay
// 1 takes 50 to 45 in 100 ms.
bool OVPushTransition::Apply(OVAnimator&, float elapsedMs) {
  speed_ -= speed_ * decay_ * Seconds(elapsedMs);
  return true;
}

bool OVPushTransition::IsFinished() const { return AbsFloat(speed_) <= kMinimumDistance; }

// The copy starts from the speed as already decayed, not from the one first given.
OVTransition* OVPushTransition::Clone() const {
  OVPushTransition* copy = new OVPushTransition(*this);
  copy->mode_ = kModeBlocking;
  return copy;
}

// ---- 4, 5: timed move ----

bool OVTimedMoveTransition::Advance(OVAnimator& animator, float elapsedMs) {
  // The same limit as in IsFinished; it also keeps the division below away from a spent time.
  if (remaining_ < 0.1f) return true;
  OVVector3& current = kind_ == kTimedMoveSecond ? animator.Second() : animator.Position();
  OVVector3 rest = target_ - current;
  // The share is taken of what is left, so the move arrives on time even if something else shifts
  // the vector. For 10 over 100 ms, 50 ms covers 50 / 100 of 10, then 50 / 50 of the last 5.
  OVVector3 step = rest * (elapsedMs / remaining_);
  if (step.Length() >= rest.Length()) {
    current = target_;
  } else {
    current += step;
  }
  remaining_ -= elapsedMs;
  return true;
}

// ---- 6: follow ----

bool OVFollowTransition::Advance(OVAnimator& animator, float elapsedMs) {
  const OVVector3& goal = useB_ > 0 ? pointB_ : pointA_;
  OVVector3& position = animator.Position();
  OVVector3 distance = goal - position;
  float length = distance.Length();
  if (length <= kMinimumDistance) return true;
  OVVector3 step = distance / length * (speed_ * Seconds(elapsedMs));
  // Landing instead of stepping past keeps P from swinging around the goal.
  if (step.Length() >= length) {
    position = goal;
  } else {
    position += step;
  }
  return true;
}

// The copy heads for point A even when its source was heading for B.
OVTransition* OVFollowTransition::Clone() const {
  OVFollowTransition* copy = new OVFollowTransition(*this);
  copy->useB_ = 0;
  return copy;
}

// ---- 8, 9: approach ----

bool OVApproachTransition::Advance(OVAnimator& animator, float elapsedMs) {
  OVVector3& current = second_ ? animator.Second() : animator.Position();
  OVVector3 goal = target_;
  // Read anew each step, so the goal moves with the other animator, which must live as long as
  // this link.
  if (relativeTo_ != nullptr) goal += relativeTo_->GetPosition();
  OVVector3 distance = goal - current;
  float fraction = speed_ * elapsedMs / 1000.0f;
  // Tested on the distance before the move, so a step that lands by its fraction finishes in the
  // next one. With a snap distance of 0 or less the approach never finishes.
  if (snapDistance_ > 0.0f && distance.Length() <= snapDistance_) {
    fraction = 1.0f;
    if (stopWhenReached_) finished_ = true;
  } else {
    fraction = std::min(fraction, 1.0f);
  }
  // Landing assigns the goal itself: adding the whole distance may miss it by a float
  // rounding.
  if (fraction >= 1.0f) {
    current = goal;
  } else {
    current += distance * fraction;
  }
  return true;
}

OVTransition* OVApproachTransition::Clone() const {
  OVApproachTransition* copy = new OVApproachTransition(*this);
  copy->finished_ = false;
  return copy;
}

void OVApproachTransition::Retarget(const OVVector3& target, float speed) {
  target_ = target;
  speed_ = speed;
  relativeTo_ = nullptr;
}

// ---- 10, 11: scale approach ----

bool OVScaleApproachTransition::Advance(OVAnimator& animator, float elapsedMs) {
  float& scale = scaleB_ ? animator.ScaleB() : animator.ScaleA();
  // Small fractions only close in on the target without reaching it, hence the window. From 1 to 2
  // at rate 10, steps of 50 ms give 1.5, then 1.75.
  if (AbsFloat(target_ - scale) <= 0.001f) {
    scale = target_;
    finished_ = true;
  } else {
    scale += std::min(1.0f, rate_ * Seconds(elapsedMs)) * (target_ - scale);
  }
  return true;
}

OVTransition* OVScaleApproachTransition::Clone() const {
  OVScaleApproachTransition* copy = new OVScaleApproachTransition(*this);
  copy->finished_ = false;
  return copy;
}

// ---- 12: key-frame move ----

float OVKeyframeMoveTransition::Curve(float t, bool slowStart) {
  const float* table = slowStart ? kSlowStartCurve : kFastCurve;
  int count = slowStart ? static_cast<int>(std::size(kSlowStartCurve)) : static_cast<int>(std::size(kFastCurve));
  // For the slow start t = 0.5 gives 4.5: index 4, fraction 0.5, halfway between 0.69 and 0.85, so
  // 0.77.
  float position = static_cast<float>(count - 1) * t;
  int index = static_cast<int>(position);
  if (index < 0) index = 0;
  if (index > count - 1) index = count - 1;
  float fraction = position - static_cast<float>(index);
  float value = table[index];
  // The index test keeps the read of the next point inside the table when t is 1 or more.
  if (fraction > 0.0f && index < count - 1) value = (1.0f - fraction) * table[index] + fraction * table[index + 1];
  return ClampFloat(value, 0.0f, 1.0f);
}

bool OVKeyframeMoveTransition::Advance(OVAnimator& animator, float elapsedMs) {
  elapsed_ += elapsedMs;
  float t = elapsed_ / std::max(duration_, 1.0f);
  if (t >= 1.0f) {
    animator.Position() = to_;
    finished_ = true;
    return true;
  }
  // Computed from the start point, not the current position, so other changes made to P since the
  // last step are overwritten.
  animator.Position() = from_ + (to_ - from_) * Curve(t, slowStart_);
  return true;
}

OVTransition* OVKeyframeMoveTransition::Clone() const {
  OVKeyframeMoveTransition* copy = new OVKeyframeMoveTransition(*this);
  copy->finished_ = false;
  return copy;
}

void OVKeyframeMoveTransition::Reaim(const OVVector3& current, const OVVector3& target, float durationMs) {
  if (target == to_) return;
  // Must come before the fields are overwritten: it is measured on the old move. 500 of 1000 ms is
  // 0.5, which picks the faster curve.
  float progress = elapsed_ / std::max(duration_, 1.0f);
  slowStart_ = progress < 0.1f || progress > 0.9f;
  from_ = current;
  to_ = target;
  duration_ = durationMs;
  elapsed_ = 0.0f;
  finished_ = false;
}

// ---- 13, 14: scale ramp ----

bool OVScaleRampTransition::Advance(OVAnimator& animator, float elapsedMs) {
  // The sign follows the span, so forward leads to the to value even when that is the lower one. A
  // duration of 0 over a real span gives an infinite step, which the clamp turns into the end
  // value.
  float step = (to_ - from_) / duration_ * elapsedMs;
  // A ramp without a span (from = to over no time) has nothing to do.
  if (std::isnan(step) || AbsFloat(step) <= 1e-5f) return true;
  float& scale = scaleB_ ? animator.ScaleB() : animator.ScaleA();
  float value = forward_ ? scale + step : scale - step;
  value = ClampFloat(value, std::min(from_, to_), std::max(from_, to_));
  scale = value;
  if (stopAtEnd_ && ((forward_ && AbsFloat(value - to_) <= 0.001f) ||
                     (!forward_ && AbsFloat(value - from_) <= 0.001f))) {
    finished_ = true;
  }
  return true;
}

OVTransition* OVScaleRampTransition::Clone() const {
  OVScaleRampTransition* copy = new OVScaleRampTransition(*this);
  copy->finished_ = false;
  return copy;
}

// ---- 15: pulse ----

bool OVPulseTransition::Advance(OVAnimator& animator, float elapsedMs) {
  // Time is counted before the pause test, so a resumed pulse goes on where it would have been
  // without the pause.
  elapsedTotal_ += elapsedMs;
  if (paused_ || !(period_ > 0.0f)) return true;
  float cycles = elapsedTotal_ / period_;
  float phase = cycles - std::floor(cycles);
  // Rises from 0 to 1 in the first half and falls back in the second. With high 1 and low 0.5,
  // phase 0.25 gives 0.5 and so B = 0.75.
  float triangle = phase < 0.5f ? 2.0f * phase : 1.0f - 2.0f * (phase - 0.5f);
  animator.ScaleB() = high_ - (high_ - low_) * triangle;
  return true;
}

OVTransition* OVPulseTransition::Clone() const {
  OVPulseTransition* copy = new OVPulseTransition(*this);
  copy->elapsedTotal_ = 0.0f;
  return copy;
}

// ---- 17: spin ----

bool OVSpinTransition::Advance(OVAnimator& animator, float elapsedMs) {
  OVVelocityTransition* velocity = animator.GetVelocity(true);
  OVVector3& spin = velocity->secondVelocity;
  // The first step replaces whatever second velocity was set before.
  if (first_) {
    spin = OVVector3(RandomFloat(4.0f, 8.0f), RandomFloat(4.0f, 8.0f), RandomFloat(4.0f, 8.0f));
    first_ = false;
  }
  float e = Seconds(elapsedMs);
  for (int axis = 0; axis < 3; ++axis) {
    float& component = Component(spin, axis);
    component -= component * e;
    // A step over one second would turn the component negative; the floor brings it back to 0.05.
    if (component < 0.05f) component = 0.05f;
  }
  return true;
}
