"""Prints, for a Google Benchmark JSON result, the ratio of our time to each peer's.

Benchmarks are paired by name: BM_<Case>_<Implementation>[/arguments]. Within one case
(same name without the implementation, same arguments) an implementation that starts
with "OV" or "Ours" is ours (a case may measure several forms of ours); every other one
is a peer, and each of ours is set against each peer. A ratio below 1 means ours is
faster.
With --benchmark_repetitions, each implementation's time is the median of its repetitions.
"""
import json
import re
import statistics
import sys


def main(path):
    try:
        with open(path, encoding="utf-8") as handle:
            results = json.load(handle)["benchmarks"]
    except (OSError, ValueError, KeyError) as error:
        print(f"no ratios: cannot read {path}: {error}")
        return
    cases = {}
    for result in results:
        if result.get("run_type") == "aggregate":
            continue
        name = result["name"]
        base, _, arguments = name.partition("/")
        match = re.match(r"^(.*)_([A-Za-z0-9]+)$", base)
        if not match:
            continue
        case, implementation = match.groups()
        key = case + ("/" + arguments if arguments else "")
        cases.setdefault(key, {}).setdefault(implementation, []).append(result["real_time"])
        # Memory counters (bytes_per_...) are set side by side as well.
        for counter, value in result.items():
            if counter.startswith("bytes_per_") and isinstance(value, (int, float)):
                memory = cases.setdefault(f"{key} {counter}", {})
                memory.setdefault(implementation, []).append(value)
    rows = []
    for key, runs in cases.items():
        implementations = {impl: statistics.median(values) for impl, values in runs.items()}
        ours = [impl for impl in implementations if re.match(r"^(OV|Ours)", impl)]
        for mine in ours:
            for impl, value in implementations.items():
                if impl not in ours and value > 0:
                    rows.append((key, mine, impl, implementations[mine] / value))
    if rows:
        width = max(len(row[0]) for row in rows)
        print("ratio (ours / peer time, or memory where a counter is named; below 1 = ours faster or smaller)")
        for key, ours, peer, ratio in rows:
            print(f"  {key:<{width}}  {ours} / {peer}: {ratio:6.2f}")


if __name__ == "__main__":
    main(sys.argv[1])
