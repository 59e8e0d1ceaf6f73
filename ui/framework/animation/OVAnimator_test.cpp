// The animator: the transition list, the goal setters, stepping by mode, smooth
// scrolling's approach, copies and the lock.

#include "ui/framework/animation/OVAnimator.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Checks the animator through its public calls, reading the transition count and kinds, the
// position and the scales after chosen steps. Transitions are added directly, or by goal setters
// that may re-aim, replace or remove one already in the list. A step runs the transitions and then
// drops the finished ones, so the expected count depends on whether a kind finishes in the step
// that lands it or in the next. The later tests cover copying, resetting and stepping from two
// threads under one lock.
TEST(OVAnimatorList, InsertsAtClampedIndexesAndRemovesByKind) {
  OVAnimator animator;
  animator.AddTransition(new OVPulseTransition(1000, true, 0, 1), OVAnimator::kAppend);
  // -5 is clamped to the front and 99 to the end, so the list reads spin, pulse, pulse.
  animator.AddTransition(new OVSpinTransition(), -5);
  animator.AddTransition(new OVPulseTransition(1000, true, 0, 1), 99);
  ASSERT_EQ(animator.GetTransitionCount(), 3);
  EXPECT_EQ(animator.GetTransitionAt(0)->GetKind(), OVTransition::kSpin);
  EXPECT_EQ(animator.GetTransitionAt(2)->GetKind(), OVTransition::kPulse);
  EXPECT_EQ(animator.FindTransition(OVTransition::kPulse), animator.GetTransitionAt(1));
  EXPECT_EQ(animator.RemoveTransitions(OVTransition::kPulse), 2);
  EXPECT_EQ(animator.RemoveTransitions(OVTransition::kPulse), 0);
  animator.ReplaceTransition(new OVSpinTransition(), 0);
  EXPECT_EQ(animator.GetTransitionCount(), 1);
  // With false the call only looks; with true it adds a velocity, which takes the count from 1 to
  // 2.
  EXPECT_EQ(animator.GetVelocity(false), nullptr);
  EXPECT_NE(animator.GetVelocity(true), nullptr);
  EXPECT_EQ(animator.GetTransitionCount(), 2);
  EXPECT_TRUE(animator.ClearTransitions());
  EXPECT_EQ(animator.GetTransitionCount(), 0);
}

TEST(OVAnimatorScroll, ApproachLandsAndComesToRest) {
  OVAnimator animator;
  animator.StartTransition(0, 300, 0, 12, 0.1f, true, false);
  // The fraction is 12 x 16 / 1000 = 0.192, and 0.192 x 300 = 57.6.
  animator.Step(16);
  EXPECT_NEAR(animator.GetPosition().y, 57.6f, 1e-3f);
  EXPECT_EQ(animator.GetRoundedPosition(), OVPoint(0, 58));
  // 12 x 84 / 1000 = 1.008 is cut to 1, which lands on the goal. An approach finishes only when a
  // step starts within its snap distance, so it stays for one more step.
  animator.Step(84);
  EXPECT_FLOAT_EQ(animator.GetPosition().y, 300);
  EXPECT_EQ(animator.GetTransitionCount(), 1);  // removed by the next step
  animator.Step(16);
  EXPECT_EQ(animator.GetTransitionCount(), 0);
}

TEST(OVAnimatorScroll, StartingAgainReaimsOrStops) {
  OVAnimator animator;
  animator.StartTransition(100, 0, 0, 12, 0.1f, true, false);
  // The speed is taken over, the snap distance is not: a snap of 50 would land at once.
  animator.StartTransition(30, 0, 0, 6, 50, true, false);
  EXPECT_EQ(animator.GetTransitionCount(), 1);
  animator.Step(0);
  EXPECT_FLOAT_EQ(animator.GetPosition().x, 0);
  // At the new speed of 6 the fraction is 0.6, and 0.6 x 30 = 18; the first speed of 12 would have
  // landed at 30.
  animator.Step(100);
  EXPECT_NEAR(animator.GetPosition().x, 18, 1e-4f);
  // A target equal to the position stops the approach at once.
  animator.StartTransition(animator.GetPosition().x, 0, 0, 12, 0.1f, true, false);
  EXPECT_EQ(animator.GetTransitionCount(), 0);
  // The second vector has its own approach.
  animator.StartTransition(0, 5, 0, 12, 0.1f, true, true);
  EXPECT_NE(animator.FindTransition(OVTransition::kApproachSecond), nullptr);
  EXPECT_EQ(animator.FindTransition(OVTransition::kApproach), nullptr);
}

TEST(OVAnimatorStep, BlockingTransitionHoldsBackLaterQueuedOnes) {
  OVAnimator animator;
  animator.AddTransition(new OVTimedMoveTransition(OVVector3(0, 10, 0), 100, true, true), OVAnimator::kAppend);
  animator.AddTransition(new OVApproachTransition(OVVector3(100, 0, 0), 12, 0.1f, true, false), OVAnimator::kAppend);
  animator.AddTransition(new OVDampingTransition(1, 1), OVAnimator::kAppend);
  // The timed move covers 50 / 100 of its 10. It blocks, so the queued approach waits, while
  // damping runs in mode 1.
  animator.Step(50);
  EXPECT_FLOAT_EQ(animator.Second().y, 5);
  EXPECT_FLOAT_EQ(animator.GetPosition().x, 0);
  EXPECT_NE(animator.GetVelocity(false), nullptr);  // the always-running damping made it
  // The timed move lands and is removed at the end of this step, but it still blocked the approach
  // during it, so x stays 0.
  animator.Step(50);
  EXPECT_FLOAT_EQ(animator.Second().y, 10);
  EXPECT_FLOAT_EQ(animator.GetPosition().x, 0);
  EXPECT_EQ(animator.FindTransition(OVTransition::kTimedMoveSecond), nullptr);
  animator.Step(50);
  EXPECT_NEAR(animator.GetPosition().x, 60, 1e-3f);
}

TEST(OVAnimatorGoals, ScalesRampsAndKeyframeMoves) {
  OVAnimator animator;
  animator.SetScaleA(1, 10);
  EXPECT_EQ(animator.GetTransitionCount(), 0);
  animator.SetScaleA(2, 10);
  animator.SetScaleA(3, 10);
  EXPECT_EQ(animator.GetTransitionCount(), 1);
  // Both calls share one approach, now aimed at 3; rate 10 over 0.1 s gives the full fraction 1.
  animator.Step(100);
  EXPECT_FLOAT_EQ(animator.ScaleA(), 3);
  animator.SetScaleB(0.5f, 100);
  EXPECT_NE(animator.FindTransition(OVTransition::kScaleApproachB), nullptr);
  animator.ClearTransitions();

  animator.RampScaleB(2, 1000);
  animator.RampScaleB(3, 1000);  // replaces the running ramp
  EXPECT_EQ(animator.GetTransitionCount(), 1);
  // The second ramp runs from 1 to 3, so half its time adds 1.
  animator.Step(500);
  EXPECT_FLOAT_EQ(animator.ScaleB(), 2);
  animator.RampScaleB(2, 1000);  // equal: removed
  EXPECT_EQ(animator.GetTransitionCount(), 0);

  EXPECT_FALSE(animator.GetRampDirection());
  EXPECT_FALSE(animator.SetRampDirection(true));
  // Without a ramp both direction calls return false; from here on, false is the direction of an
  // existing backward ramp.
  animator.AddTransition(new OVScaleRampTransition(0, 1, 100, false, false, false), OVAnimator::kAppend);
  EXPECT_FALSE(animator.GetRampDirection());
  EXPECT_TRUE(animator.SetRampDirection(true));
  EXPECT_TRUE(animator.GetRampDirection());
  animator.ClearTransitions();

  animator.AnimatePositionTo(OVVector3(100, 0, 0));
  animator.Step(250);
  EXPECT_NEAR(animator.GetPosition().x, 77, 1e-3f);  // the slow start, half way
  animator.Step(250);
  EXPECT_FLOAT_EQ(animator.GetPosition().x, 100);
  EXPECT_EQ(animator.GetTransitionCount(), 0);
  animator.AnimatePositionTo(OVVector3(100, 0, 0));
  EXPECT_EQ(animator.GetTransitionCount(), 0);
}

TEST(OVAnimatorCopy, ClonesTheStateAndTransitionsInOrder) {
  OVAnimator source;
  source.Position() = OVVector3(1, 2, 3);
  source.ScaleB() = 4;
  source.AddTransition(new OVPulseTransition(1000, false, 0, 1), OVAnimator::kAppend);
  source.AddTransition(new OVSpinTransition(), OVAnimator::kAppend);
  OVAnimator copy(source);
  EXPECT_EQ(copy.GetPosition(), OVVector3(1, 2, 3));
  EXPECT_FLOAT_EQ(copy.ScaleB(), 4);
  ASSERT_EQ(copy.GetTransitionCount(), 2);
  EXPECT_NE(copy.GetTransitionAt(0), source.GetTransitionAt(0));
  EXPECT_EQ(copy.GetTransitionAt(1)->GetKind(), OVTransition::kSpin);
  OVAnimator assigned;
  assigned.AddTransition(new OVSpinTransition(), OVAnimator::kAppend);
  // The old spin must go: index 0 then holds the source's pulse.
  assigned = source;
  EXPECT_EQ(assigned.GetTransitionAt(0)->GetKind(), OVTransition::kPulse);
  assigned.Reset();
  EXPECT_EQ(assigned.GetTransitionCount(), 0);
  EXPECT_EQ(assigned.GetPosition(), OVVector3());
  EXPECT_FLOAT_EQ(assigned.ScaleB(), 1);
}

TEST(OVAnimatorLock, StepsFromSeveralThreadsUnderTheOwnersLock) {
  // Declared before the animator so that it is destroyed after it.
  OVCriticalSection lock;
  OVAnimator animator(&lock);
  // Damping creates the velocity from inside the locked step: the lock is re-entered.
  animator.AddTransition(new OVDampingTransition(0, 0), OVAnimator::kAppend);
  animator.GetVelocity(true)->velocity = OVVector3(1000, 0, 0);
  std::thread other([&] {
    for (int i = 0; i < 500; ++i) animator.Step(1);
  });
  for (int i = 0; i < 500; ++i) animator.Step(1);
  other.join();
  // Together the threads make 1000 steps of 1 ms at 1000 per second, undamped because both rates
  // are 0. A lost step would leave x 1 short.
  EXPECT_NEAR(animator.GetPosition().x, 1000, 1e-2f);
}

}  // namespace
