// The transition kinds, each stepped through an animator: steps, the key-frame curve,
// ramps, the pulse and finishing.

#include "ui/framework/animation/OVTransition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "ui/framework/animation/OVAnimator.h"

namespace {

// Checks each transition kind against hand-worked numbers. Some tests add the transition to an
// animator and call Step, which also shows when a finished one is removed; others call Advance on
// a local object, so that IsFinished can still be read afterwards. Results are read from the
// animator's position, second vector and scales, or from its velocity transition. Each test or
// case starts with a fresh animator, whose scales are 1 and whose vectors are zero. The last test
// covers the vector, clamping and list helpers.
constexpr float kTolerance = 1e-4f;

void ExpectVector(const OVVector3& actual, float x, float y, float z) {
  EXPECT_NEAR(actual.x, x, kTolerance);
  EXPECT_NEAR(actual.y, y, kTolerance);
  EXPECT_NEAR(actual.z, z, kTolerance);
}

TEST(OVTransitionVelocity, MovesBothVectorsAndCapsTheSpeed) {
  OVAnimator animator;
  // The animator keeps the transition; the pointer stays usable here because a velocity never
  // finishes and nothing removes it.
  OVVelocityTransition* velocity = animator.GetVelocity(true);
  velocity->velocity = OVVector3(10, 0, 0);
  velocity->secondVelocity = OVVector3(0, 5, 0);
  animator.Step(500);
  ExpectVector(animator.GetPosition(), 5, 0, 0);
  ExpectVector(animator.Second(), 0, 2.5f, 0);
  velocity->velocity = OVVector3(6, 8, 0);
  velocity->maximumSpeed = 4;
  // Length 10 is cut to 4, so one second adds (2.4, 3.2, 0) to the earlier (5, 0, 0).
  animator.Step(1000);
  ExpectVector(animator.GetPosition(), 7.4f, 3.2f, 0);
  EXPECT_EQ(animator.GetTransitionCount(), 1);  // never finishes
}

TEST(OVTransitionBounds, ClampsThePositionAndTurnsTheVelocity) {
  OVAnimator animator;
  animator.AddTransition(new OVBoundsTransition(OVVector3(0, 0, 0), OVVector3(10, 10, 10), 0.5f), OVAnimator::kAppend);
  // Without a velocity only the position is clamped.
  animator.Position() = OVVector3(12, -3, 5);
  // Bounds act even in a step of 0 ms, and no time means that nothing else moves the position.
  animator.Step(0);
  ExpectVector(animator.GetPosition(), 10, 0, 5);
  EXPECT_EQ(animator.GetVelocity(false), nullptr);

  OVVelocityTransition* velocity = animator.GetVelocity(true);
  velocity->velocity = OVVector3(4, -2, 1);
  animator.Position() = OVVector3(12, -3, 5);
  animator.Step(0);
  ExpectVector(animator.GetPosition(), 10, 0, 5);
  // Bounce 0.5 turns x from 4 to -2 and y from -2 to 1. The z component never left the bounds and
  // keeps its 1.
  ExpectVector(velocity->velocity, -2, 1, 1);
}

TEST(OVTransitionDamping, SlowsBothVelocitiesAndCreatesTheVelocity) {
  OVAnimator animator;
  animator.AddTransition(new OVDampingTransition(2, 1), OVAnimator::kAppend);
  // This step only makes the velocity appear; the speeds are set on it afterwards.
  animator.Step(100);
  OVVelocityTransition* velocity = animator.GetVelocity(false);
  ASSERT_NE(velocity, nullptr);
  velocity->velocity = OVVector3(10, 0, 0);
  velocity->secondVelocity = OVVector3(0, 10, 0);
  // The position moves with the undamped 10 for 0.1 s, giving 1. Damping follows: 10 x (1 - 0.2) =
  // 8 and 10 x (1 - 0.1) = 9.
  animator.Step(100);
  ExpectVector(animator.GetPosition(), 1, 0, 0);
  ExpectVector(velocity->velocity, 8, 0, 0);
  ExpectVector(velocity->secondVelocity, 0, 9, 0);
}

TEST(OVTransitionPush, PushesTheVelocityUntilItsSpeedDecays) {
  OVAnimator animator;
  OVPushTransition* push = new OVPushTransition(OVVector3(100, 0, 0), 50, 1, true, false);
  EXPECT_EQ(push->GetMode(), OVTransition::kModeBlocking);
  animator.AddTransition(push, OVAnimator::kAppend);
  // Speed 50 over 0.1 s adds 5 towards the target. The speed then decays to 45, so the push stays
  // in the list.
  animator.Step(100);
  OVVelocityTransition* velocity = animator.GetVelocity(false);
  ASSERT_NE(velocity, nullptr);
  ExpectVector(velocity->velocity, 5, 0, 0);
  EXPECT_EQ(animator.FindTransition(OVTransition::kPush), push);
  // A whole second at decay 1 brings the speed to 0: finished.
  animator.Step(1000);
  EXPECT_EQ(animator.FindTransition(OVTransition::kPush), nullptr);

  // Lives on the stack and is never added to the animator; its clone belongs to the unique_ptr.
  OVPushTransition free(OVVector3(1, 0, 0), 5, 0, false, true);
  EXPECT_EQ(free.GetMode(), OVTransition::kModeQueued);
  std::unique_ptr<OVTransition> clone(free.Clone());
  EXPECT_EQ(clone->GetMode(), OVTransition::kModeBlocking);
}

TEST(OVTransitionTimedMove, ReachesItsTargetInTheGivenTime) {
  struct Case {
    const char* name;
    bool second;
  } cases[] = {{"position", false}, {"second vector", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OVAnimator animator;
    animator.AddTransition(new OVTimedMoveTransition(OVVector3(10, 0, 0), 100, c.second, false), OVAnimator::kAppend);
    animator.Step(50);
    ExpectVector(c.second ? animator.Second() : animator.Position(), 5, 0, 0);
    EXPECT_EQ(animator.GetTransitionCount(), 1);
    // 50 of the remaining 50 ms covers all that is left. No time remains, so the move is removed
    // in the same step that lands it.
    animator.Step(50);
    ExpectVector(c.second ? animator.Second() : animator.Position(), 10, 0, 0);
    EXPECT_EQ(animator.GetTransitionCount(), 0);
  }
  // The length 5 at speed 0.5 makes a duration of 10 ms, so the speed counts per millisecond here.
  OVTimedMoveTransition bySpeed(OVVector3(3, 4, 0), 0.5f);
  EXPECT_FALSE(bySpeed.IsFinished());
}

TEST(OVTransitionFollow, MovesAtItsSpeedAndLandsOnThePoint) {
  OVAnimator animator;
  OVFollowTransition* follow = new OVFollowTransition(OVVector3(10, 0, 0), OVVector3(0, 10, 0), 20);
  animator.AddTransition(follow, OVAnimator::kAppend);
  animator.Step(250);
  ExpectVector(animator.GetPosition(), 5, 0, 0);
  // The step of 10 is longer than the 5 left, so it lands without passing the point.
  animator.Step(500);
  ExpectVector(animator.GetPosition(), 10, 0, 0);
  follow->SetUseB(1);
  // From (10, 0, 0) to (0, 10, 0) the way is diagonal, so a step of 5 splits into 5 / sqrt(2) on
  // each axis.
  animator.Step(250);
  ExpectVector(animator.GetPosition(), 10 - 5 / std::sqrt(2.0f), 5 / std::sqrt(2.0f), 0);
  EXPECT_EQ(animator.GetTransitionCount(), 1);
}

TEST(OVTransitionApproach, CoversAFractionPerStepAndSnaps) {
  // The fractions are 12 x 16 / 1000 = 0.192 and 12 x 84 / 1000 = 1.008, cut to 1. The finished
  // column is true only where the step starts within 0.1 of the target and stop is set, so the 84
  // ms case lands unfinished.
  struct Case {
    const char* name;
    float start;
    float elapsed;
    bool stop;
    float after;
    bool finished;
  } cases[] = {
      {"16 ms at speed 12", 0, 16, true, 19.2f, false},
      {"84 ms lands", 0, 84, true, 100, false},
      {"within the snap distance", 99.9f, 16, true, 100, true},
      {"within, not stopping", 99.9f, 16, false, 100, false},
      {"no time, far away", 0, 0, true, 0, false},
      {"no time, within the snap distance", 99.95f, 0, true, 100, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OVAnimator animator;
    animator.Position() = OVVector3(c.start, 0, 0);
    OVApproachTransition approach(OVVector3(100, 0, 0), 12, 0.1f, c.stop, false);
    // Called directly: through Step a finished approach would be removed before IsFinished could
    // be asked.
    approach.Advance(animator, c.elapsed);
    EXPECT_NEAR(animator.GetPosition().x, c.after, 1e-3f);
    EXPECT_EQ(approach.IsFinished(), c.finished);
    std::unique_ptr<OVTransition> clone(approach.Clone());
    EXPECT_FALSE(clone->IsFinished());
  }
  // Relative to another animator: its position is added to the target.
  OVAnimator anchor;
  anchor.Position() = OVVector3(0, 50, 0);
  OVAnimator animator;
  // Moves the second vector, yet what is added to the target is the anchor's position: (10, 0, 0)
  // + (0, 50, 0).
  OVApproachTransition relative(OVVector3(10, 0, 0), 12, 0.1f, true, true);
  relative.SetRelativeTo(&anchor);
  relative.Advance(animator, 100);
  ExpectVector(animator.Second(), 10, 50, 0);
}

TEST(OVTransitionScaleApproach, ApproachesAndFinishesWithin0001) {
  OVAnimator animator;
  animator.AddTransition(new OVScaleApproachTransition(2, 10, false), OVAnimator::kAppend);
  animator.AddTransition(new OVScaleApproachTransition(3, 100, true), OVAnimator::kAppend);
  // Scale A covers 10 x 0.05 = 0.5 of its way from 1 to 2. B reaches 3 but is still in the list.
  animator.Step(50);
  EXPECT_FLOAT_EQ(animator.ScaleA(), 1.5f);
  EXPECT_FLOAT_EQ(animator.ScaleB(), 3.0f);  // min (1, 5) of the rest
  // B now starts within 0.001 of its target and finishes, while A covers half of the remaining
  // 0.5.
  animator.Step(50);
  EXPECT_EQ(animator.FindTransition(OVTransition::kScaleApproachB), nullptr);
  EXPECT_FLOAT_EQ(animator.ScaleA(), 1.75f);
}

TEST(OVTransitionKeyframe, FollowsItsCurveAndReaims) {
  // Ninths and sevenths fall on the breakpoints themselves. 0.95 lies at 8.55 of nine spans: 0.45
  // x 0.99 + 0.55 x 1 = 0.9955. A t of 2 is held at the last point.
  struct Case {
    float t;
    bool slowStart;
    float s;
  } curve[] = {{0, true, 0},        {0.5f, true, 0.77f}, {1.0f / 9, true, 0.05f}, {0.95f, true, 0.9955f},
               {1.0f / 7, false, 0.37f}, {0.5f, false, 0.89f}, {2, false, 1}};
  for (const Case& c : curve) {
    SCOPED_TRACE(c.t);
    EXPECT_NEAR(OVKeyframeMoveTransition::Curve(c.t, c.slowStart), c.s, 1e-4f);
  }

  OVAnimator animator;
  OVKeyframeMoveTransition move(OVVector3(0, 0, 0), OVVector3(100, 0, 0), 1000);
  move.Advance(animator, 500);
  EXPECT_NEAR(animator.GetPosition().x, 77, 1e-3f);
  // Re-aimed at 50 %: the faster curve; at 95 %: the slow start again.
  move.Reaim(animator.GetPosition(), OVVector3(200, 0, 0), 700);
  EXPECT_FALSE(move.HasSlowStart());
  // 100 of 700 ms is one seventh, the first breakpoint of the faster curve, taken over the way
  // from 77 to 200.
  move.Advance(animator, 100);
  EXPECT_NEAR(animator.GetPosition().x, 77 + (200 - 77) * 0.37f, 1e-2f);
  // Brings the elapsed time to 665 of 700 ms, a progress of 0.95 and so above the 0.9 limit.
  move.Advance(animator, 565);
  move.Reaim(animator.GetPosition(), OVVector3(300, 0, 0), 500);
  EXPECT_TRUE(move.HasSlowStart());
  // The same target again changes nothing.
  move.Advance(animator, 250);
  float half = animator.GetPosition().x;
  // Had this call taken effect, the 9000 ms would keep the next step far from 300. Ignored, the
  // two steps of 250 ms fill the 500.
  move.Reaim(animator.GetPosition(), OVVector3(300, 0, 0), 9000);
  move.Advance(animator, 250);
  EXPECT_NEAR(animator.GetPosition().x, 300, 1e-3f);
  EXPECT_LT(half, 300);
  EXPECT_TRUE(move.IsFinished());

  // A duration of 0 counts as 1 ms.
  OVKeyframeMoveTransition instant(OVVector3(0, 0, 0), OVVector3(10, 0, 0), 0);
  // 0.5 / 1 is half way; the next half millisecond brings t to 1.
  instant.Advance(animator, 0.5f);
  EXPECT_FALSE(instant.IsFinished());
  instant.Advance(animator, 0.5f);
  EXPECT_TRUE(instant.IsFinished());
  ExpectVector(animator.GetPosition(), 10, 0, 0);
}

TEST(OVTransitionScaleRamp, RampsLinearlyAndStopsAtItsEnd) {
  // Over 1000 ms a span of 1 moves 0.001 per millisecond. The third overshoot step would reach 2.2
  // and is clamped to 2. The falling span has a negative step, so forward lowers the scale, and
  // its steps of 0 ms change nothing.
  struct Case {
    const char* name;
    float from, to;
    bool forward;
    float start;
    float steps[3];
    float values[3];
    bool finished;
  } cases[] = {
      {"forward in quarters", 1, 2, true, 1, {250, 250, 500}, {1.25f, 1.5f, 2}, true},
      {"overshoot stops at 2", 1, 2, true, 1, {400, 400, 400}, {1.4f, 1.8f, 2}, true},
      {"backward", 1, 2, false, 2, {500, 250, 250}, {1.5f, 1.25f, 1}, true},
      {"falling span", 2, 1, true, 2, {500, 0, 0}, {1.5f, 1.5f, 1.5f}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OVAnimator animator;
    animator.ScaleA() = c.start;
    OVScaleRampTransition ramp(c.from, c.to, 1000, c.forward, true, false);
    for (int i = 0; i < 3; ++i) {
      ramp.Advance(animator, c.steps[i]);
      EXPECT_NEAR(animator.ScaleA(), c.values[i], 1e-4f) << i;
    }
    EXPECT_EQ(ramp.IsFinished(), c.finished);
  }
  // No span: nothing to do.
  OVAnimator animator;
  // 0 / 0 is not a number, and the ramp must leave the scale alone instead of storing that.
  OVScaleRampTransition empty(1, 1, 0, true, true, true);
  empty.Advance(animator, 10);
  EXPECT_FLOAT_EQ(animator.ScaleB(), 1.0f);
}

TEST(OVTransitionPulse, RunsHighLowHighOncePerPeriod) {
  OVAnimator animator;
  OVPulseTransition pulse(1000, false, 0.5f, 1.0f);
  // The phases are 0.25, 0.5, 0.75 and 0 again, so the triangle gives 0.5, 1, 0.5 and 0, taken
  // down from the high value.
  const float steps[] = {250, 250, 250, 250};
  const float values[] = {0.75f, 0.5f, 0.75f, 1.0f};
  for (int i = 0; i < 4; ++i) {
    pulse.Advance(animator, steps[i]);
    EXPECT_NEAR(animator.ScaleB(), values[i], 1e-4f) << i;
  }
  pulse.SetPaused(true);
  // Running, the pulse would stand at its low 0.5 after these 500 ms; staying at 1 shows the
  // pause.
  pulse.Advance(animator, 500);
  EXPECT_NEAR(animator.ScaleB(), 1.0f, 1e-4f);
  EXPECT_FALSE(pulse.IsFinished());
  // A clone starts from the beginning.
  std::unique_ptr<OVTransition> clone(OVPulseTransition(1000, false, 0.5f, 1.0f).Clone());
  clone->Advance(animator, 500);
  EXPECT_NEAR(animator.ScaleB(), 0.5f, 1e-4f);
}

TEST(OVTransitionSpin, StartsBetweenFourAndEightAndSlowsToAFloor) {
  OVAnimator animator;
  animator.AddTransition(new OVSpinTransition(), OVAnimator::kAppend);
  // A step of 0 ms draws the random values without slowing them, so the range can be tested
  // exactly.
  animator.Step(0);
  OVVelocityTransition* velocity = animator.GetVelocity(false);
  ASSERT_NE(velocity, nullptr);
  for (float component : {velocity->secondVelocity.x, velocity->secondVelocity.y, velocity->secondVelocity.z}) {
    EXPECT_GE(component, 4.0f);
    EXPECT_LT(component, 8.0f);
  }
  // Two seconds would take any component c to -c, which the floor raises to 0.05.
  animator.Step(2000);
  ExpectVector(velocity->secondVelocity, 0.05f, 0.05f, 0.05f);
}

TEST(OVTransitionVector, LengthsNormalsAndSampling) {
  EXPECT_FLOAT_EQ(OVVector3(3, 4, 0).Length(), 5);
  EXPECT_FLOAT_EQ(OVVector3().Length(), 0);
  EXPECT_EQ(OVVector3().Normalized(), OVVector3());
  EXPECT_TRUE(OVVector3(1, 2, 3) != OVVector3(1, 2, 4));
  EXPECT_FLOAT_EQ(ClampFloat(5, 0, 3), 3);
  EXPECT_FLOAT_EQ(ClampFloat(-1, 0, 3), 0);
  EXPECT_FLOAT_EQ(AbsFloat(-2.5f), 2.5f);
  OVFloatList list;
  list.Append(0);
  list.Append(10);
  // Setting index 3 in a list of two grows it to four. Index 2 reads as 0, which is why sampling
  // at 2.5 gives 15.
  list.Set(3, 30);
  EXPECT_EQ(list.GetCount(), 4);
  EXPECT_FLOAT_EQ(list.Sample(0.5f), 5);
  EXPECT_FLOAT_EQ(list.Sample(2.5f), 15);
  // The last index itself is still valid; past it, or below 0, sampling gives 0 instead of holding
  // the end value.
  EXPECT_FLOAT_EQ(list.Sample(3), 30);
  EXPECT_FLOAT_EQ(list.Sample(3.5f), 0);
  EXPECT_FLOAT_EQ(list.Sample(-0.5f), 0);
  EXPECT_FLOAT_EQ(list.Get(9), 0);
}

}  // namespace
