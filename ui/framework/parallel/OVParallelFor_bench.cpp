// The parallel loop over 100,000 indices, with empty jobs and with jobs of 10 us, beside a
// serial loop and a plain pool of std::thread workers taking indices from an atomic
// counter. Four threads in each parallel form (the caller being one of them).
//
// tools/bench runs each benchmark program on one CPU, where four threads cannot run at
// once: the parallel forms then measure their overhead only, and their rows say so. To
// see the speed-up, give the program four CPUs or more (OV_BENCH_CPU=4-7 tools/bench
// ui/framework).

#include <benchmark/benchmark.h>

#include <windows.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "ui/framework/parallel/OVParallelFor.h"

namespace {

constexpr int kIndices = 100000;
constexpr int kThreads = 4;

LONGLONG Ticks() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return now.QuadPart;
}

// Busy for the given microseconds (a job that computes rather than waits).
void Spin(double microseconds) {
  static const double ticksPerMicrosecond = [] {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(frequency.QuadPart) / 1e6;
  }();
  LONGLONG end = Ticks() + static_cast<LONGLONG>(microseconds * ticksPerMicrosecond);
  while (Ticks() < end) {
  }
}

struct Job : OVParallelJob {
  explicit Job(double microseconds) : microseconds(microseconds) {}
  void Run(int index, int) override {
    if (microseconds > 0) Spin(microseconds);
    benchmark::DoNotOptimize(index);
  }
  double microseconds;
};

// Says in the row how many CPUs the threads had: with fewer than the threads, the
// figure is the parallel form's overhead, not its speed-up.
void LabelCpus(benchmark::State& state) {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  GetProcessAffinityMask(GetCurrentProcess(), &process, &system);
  int cpus = 0;
  for (; process != 0; process &= process - 1) ++cpus;
  std::string label = std::to_string(kThreads) + " threads on " + std::to_string(cpus) + (cpus == 1 ? " CPU" : " CPUs");
  if (cpus < kThreads) label = "overhead only: " + label;
  state.SetLabel(label);
}

void RunOurs(benchmark::State& state, double microseconds) {
  LabelCpus(state);
  Job job(microseconds);
  OVParallelFor loop(kThreads, false);
  for (auto _ : state) loop.Run(&job, 0, kIndices - 1, 0);
}

void RunSerialLoop(benchmark::State& state, double microseconds) {
  Job job(microseconds);
  for (auto _ : state) RunSerial(&job, 0, kIndices - 1);
}

void RunThreadPool(benchmark::State& state, double microseconds) {
  LabelCpus(state);
  Job job(microseconds);
  for (auto _ : state) {
    std::atomic<int> next{0};
    auto work = [&](int worker) {
      for (int index = next++; index < kIndices; index = next++) job.Run(index, worker);
    };
    std::vector<std::thread> threads;
    for (int worker = 0; worker < kThreads - 1; ++worker) threads.emplace_back(work, worker);
    work(kThreads - 1);
    for (std::thread& thread : threads) thread.join();
  }
}

void BM_Empty100k_OVParallelFor(benchmark::State& state) { RunOurs(state, 0); }
void BM_Empty100k_Serial(benchmark::State& state) { RunSerialLoop(state, 0); }
void BM_Empty100k_StdThreads(benchmark::State& state) { RunThreadPool(state, 0); }
void BM_Jobs10us100k_OVParallelFor(benchmark::State& state) { RunOurs(state, 10); }
void BM_Jobs10us100k_Serial(benchmark::State& state) { RunSerialLoop(state, 10); }
void BM_Jobs10us100k_StdThreads(benchmark::State& state) { RunThreadPool(state, 10); }

BENCHMARK(BM_Empty100k_OVParallelFor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Empty100k_Serial)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Empty100k_StdThreads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Jobs10us100k_OVParallelFor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Jobs10us100k_Serial)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Jobs10us100k_StdThreads)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
