"""Prints, for a Google Benchmark JSON result, the ratio of our time to each peer's.

Benchmarks are paired by name: BM_<Case>_<Implementation>[/arguments]. Within one case
(same name without the implementation, same arguments) an implementation that starts
with "OV" or "Ours" is ours (a case may measure several forms of ours); every other one
is a peer, and each of ours is set against each peer. The way a side was timed
(/real_time, /manual_time, /process_time) and its run settings (/iterations:N,
/repeats:N, /min_time:T) are not part of the case, so ours measured by hand pairs with a
peer timed by the clock. Times are compared in one unit whatever unit each side reports.

Three tables, each saying which way is better:
- time: ours / peer, below 1 = ours faster;
- throughput counters (bytes_per_second, items_per_second, set by SetBytesProcessed and
  SetItemsProcessed): ours / peer, above 1 = ours faster;
- memory counters (any other bytes_per_... counter): ours / peer, below 1 = ours smaller.
With --benchmark_repetitions, each implementation's figure is the median of its
repetitions.

A benchmark that reported an error (SkipWithError) measured nothing: it is listed, it
takes part in no ratio, and the script exits with 1, as it does when the file cannot be
read or is cut off.

A program none of whose cases matches the arguments' --benchmark_filter leaves an empty
result file (Google Benchmark opens it before it looks for the cases, then ends with 0):
the script says so and exits with 3 (PASSED_OVER), so that re-measuring one case across
several folders passes over the folders that do not have it.
"""
import json
import re
import statistics
import sys

# Nanoseconds per unit of Google Benchmark's time_unit field.
TIME_UNITS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}
# Name parts that say how a benchmark was run, not what it measures.
RUN_SETTING = re.compile(r"^(real_time|manual_time|process_time|"
                         r"iterations:\d+|repeats:\d+|min_time:[^/]*|min_warmup_time:[^/]*)$")
THROUGHPUT_COUNTERS = ("bytes_per_second", "items_per_second")
# The exit status for a result without a single benchmark.
PASSED_OVER = 3
OURS = re.compile(r"^(OV|Ours)")

TABLES = (
    ("time", "ratio of time (ours / peer; below 1 = ours faster)"),
    ("throughput", "ratio of throughput (ours / peer; above 1 = ours faster)"),
    ("memory", "ratio of memory (ours / peer; below 1 = ours smaller)"),
)


def split_name(name):
    """Returns (case key, implementation) of a benchmark name, or None when it names no
    implementation."""
    base, *parts = name.split("/")
    match = re.match(r"^(.*)_([A-Za-z0-9]+)$", base)
    if not match:
        return None
    case, implementation = match.groups()
    arguments = [part for part in parts if not RUN_SETTING.match(part)]
    return "/".join([case] + arguments), implementation


def collect(results):
    """Returns ({table: {key: {implementation: [values]}}}, [(name, message)] of errors)."""
    tables = {table: {} for table, _ in TABLES}
    errors = []
    for result in results:
        if result.get("run_type") == "aggregate":
            continue
        name = result.get("name", "?")
        if result.get("error_occurred"):
            errors.append((name, result.get("error_message", "")))
            continue
        split = split_name(name)
        if not split:
            continue
        key, implementation = split
        unit = TIME_UNITS.get(result.get("time_unit", "ns"))
        if unit is None:
            errors.append((name, f"unknown time unit {result.get('time_unit')!r}"))
            continue

        def add(table, row, value):
            tables[table].setdefault(row, {}).setdefault(implementation, []).append(value)

        add("time", key, result["real_time"] * unit)
        for counter, value in result.items():
            if not isinstance(value, (int, float)) or isinstance(value, bool):
                continue
            if counter in THROUGHPUT_COUNTERS:
                add("throughput", f"{key} {counter}", value)
            elif counter.startswith("bytes_per_"):
                add("memory", f"{key} {counter}", value)
    return tables, errors


def ratios(cases):
    """Rows (key, ours, peer, ratio) of one table."""
    rows = []
    for key, runs in cases.items():
        figures = {impl: statistics.median(values) for impl, values in runs.items()}
        ours = [impl for impl in figures if OURS.match(impl)]
        for mine in ours:
            for impl, value in figures.items():
                if impl not in ours and value > 0:
                    rows.append((key, mine, impl, figures[mine] / value))
    return rows


def main(path):
    try:
        with open(path, encoding="utf-8") as handle:
            text = handle.read()
        results = json.loads(text)["benchmarks"] if text.strip() else []
    except (OSError, ValueError, KeyError) as error:
        print(f"no ratios: cannot read {path}: {error}")
        return 1
    if not results:
        print("no case of this program matches the benchmark filter: passed over")
        return PASSED_OVER
    tables, errors = collect(results)
    for table, heading in TABLES:
        rows = ratios(tables[table])
        if not rows:
            continue
        width = max(len(row[0]) for row in rows)
        print(heading)
        for key, ours, peer, ratio in rows:
            print(f"  {key:<{width}}  {ours} / {peer}: {ratio:6.2f}")
    if errors:
        print("benchmarks that reported an error (no figure, no ratio):")
        for name, message in errors:
            print(f"  {name}: {message}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
