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
repetitions. A ratio is printed to three significant digits (0.00220, 0.500, 12.3), so a
small one never shows as 0.00. A pair whose peer's figure is 0 (or below) has no ratio:
its row says so instead of leaving the pair out. A row's labels (SetLabel, such as the
parallel loop's "overhead only: 4 threads on 1 CPU") follow its ratio.

A benchmark that reported an error (SkipWithError) measured nothing: it is listed, it
takes part in no ratio, and the script exits with 1, as it does when the file cannot be
read, is cut off, or holds JSON without a "benchmarks" list.

A program none of whose cases matches the arguments' --benchmark_filter leaves an empty
result file (Google Benchmark opens it before it looks for the cases, then ends with 0):
the script says so and exits with 3 (PASSED_OVER), so that re-measuring one case across
several folders passes over the folders that do not have it.
"""
import json
import math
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
    """Returns ({table: {row: {implementation: [values]}}}, [(name, message)] of errors,
    {row: {implementation: [labels]}})."""
    tables = {table: {} for table, _ in TABLES}
    errors = []
    labels = {}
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

        label = result.get("label")

        def add(table, row, value):
            tables[table].setdefault(row, {}).setdefault(implementation, []).append(value)
            if label:
                known = labels.setdefault(row, {}).setdefault(implementation, [])
                if label not in known:
                    known.append(label)

        add("time", key, result["real_time"] * unit)
        for counter, value in result.items():
            if not isinstance(value, (int, float)) or isinstance(value, bool):
                continue
            if counter in THROUGHPUT_COUNTERS:
                add("throughput", f"{key} {counter}", value)
            elif counter.startswith("bytes_per_"):
                add("memory", f"{key} {counter}", value)
    return tables, errors, labels


def ratios(cases):
    """Rows (key, ours, peer, ratio, peer's figure) of one table; ratio None where the
    peer's figure is 0 or below (the row is kept, to say why it has no ratio)."""
    rows = []
    for key, runs in cases.items():
        figures = {impl: statistics.median(values) for impl, values in runs.items()}
        ours = [impl for impl in figures if OURS.match(impl)]
        for mine in ours:
            for impl, value in figures.items():
                if impl not in ours:
                    rows.append((key, mine, impl, figures[mine] / value if value > 0 else None, value))
    return rows


def format_ratio(ratio):
    """A ratio to three significant digits, without an exponent: 0.00220, 0.500, 12.3, 1234."""
    if ratio == 0:
        return "0"
    decimals = max(0, 2 - math.floor(math.log10(abs(ratio))))
    return f"{ratio:.{decimals}f}"


def read_results(text):
    """The benchmark entries of a result file's text; [] for an empty file (no case
    matched the filter). ValueError for anything but an object whose "benchmarks" is a
    list of objects: a file written by something else, or cut off."""
    if not text.strip():
        return []
    document = json.loads(text)
    results = document.get("benchmarks") if isinstance(document, dict) else None
    if not isinstance(results, list) or not all(isinstance(result, dict) for result in results):
        raise ValueError('no "benchmarks" list of results')
    return results


def main(path):
    try:
        with open(path, encoding="utf-8") as handle:
            text = handle.read()
        results = read_results(text)
    except (OSError, ValueError) as error:
        print(f"no ratios: cannot read {path}: {error}")
        return 1
    if not results:
        print("no case of this program matches the benchmark filter: passed over")
        return PASSED_OVER
    tables, errors, labels = collect(results)
    for table, heading in TABLES:
        rows = ratios(tables[table])
        if not rows:
            continue
        width = max(len(row[0]) for row in rows)
        print(heading)
        for key, ours, peer, ratio, peer_figure in rows:
            # A peer whose figure is 0 (memory that did not grow) gives no ratio.
            shown = format_ratio(ratio) if ratio is not None else f"no ratio, the peer's figure is {peer_figure:g}"
            row_labels = labels.get(key, {})
            said = row_labels.get(ours, []) + [label for label in row_labels.get(peer, [])
                                               if label not in row_labels.get(ours, [])]
            suffix = f"  ({'; '.join(said)})" if said else ""
            print(f"  {key:<{width}}  {ours} / {peer}: {shown:>7}{suffix}")
    if errors:
        print("benchmarks that reported an error (no figure, no ratio):")
        for name, message in errors:
            print(f"  {name}: {message}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
