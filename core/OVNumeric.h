#pragma once
// Small numeric helpers: linear mapping, rounding, angles, stepping through ranges,
// comparing and wrapping integers, and the pseudo-random numbers drawn from the C
// library's generator.
//
// Threading: the random functions share the C library's generator state and the
// seeding counter; nothing guards them (seeding happens at start-up).

// Maps x from [inMin, inMax] onto [outMin, outMax] after clamping it to the input range;
// outMin when the input range is empty.
float MapLinear(double x, double inMin, double inMax, double outMin, double outMax);
// Halves round away from zero.
int RoundToInt(double x);
double Lerp(double a, double b, double t);
int LerpRound(int a, int b, double t);
float DegreesToRadians(float x);
float RadiansToDegrees(float x);
// Steps 1, 2, 3, 4 visit center + 1, center - 1, center + 2, center - 2; a result past
// either end of [lo, hi] wraps once to the other end.
int ZigZagIndex(int center, int step, int lo, int hi);
// Values start, start + step, ... inside [lo, hi]; 0 when start is outside; the default
// for step 0.
int CountSteps(int start, int step, int lo, int hi, int defaultValue);
// Steps needed from outside [lo, hi] to enter it; 0 when start is inside; the default
// when the step leads away.
int StepsToEnter(int start, int step, int lo, int hi, int defaultValue);
// 1 when a > b, -1 when a < b, 0 when equal; the sign reversed when ascending is false.
int CompareInts(int a, int b, bool ascending);
// value + delta wrapped into [low, high]: low + ((value + delta - low) mod (high - low + 1)),
// a sum below low first raised by whole ranges, so the result always lies in the range.
// An empty range (high < low) gives low. Computed in 64 bits: no argument overflows.
int WrapIntoRange(int value, int low, int high, int delta);
// 30 random bits from two calls of rand().
int RandomInt30();
// A value in [lo, hi]; lo when hi < lo.
int RandomInRange(int lo, int hi);
// A value in [lo, hi).
float RandomFloat(float lo, float hi);
// Seeds rand() with the tick count plus a counter, so two seedings in one tick differ.
void SeedRandom();
