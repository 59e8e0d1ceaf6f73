#pragma once
// Small numeric helpers: linear mapping, rounding, angles, stepping through ranges and
// the pseudo-random numbers drawn from the C library's generator.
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
// 30 random bits from two calls of rand().
int RandomInt30();
// A value in [lo, hi]; lo when hi < lo.
int RandomInRange(int lo, int hi);
// A value in [lo, hi).
float RandomFloat(float lo, float hi);
// Seeds rand() with the tick count plus a counter, so two seedings in one tick differ.
void SeedRandom();
