"""Tests of bench_ratio.py over small made-up Google Benchmark results (run natively:
python3 tools/lib/bench_ratio_test.py)."""
import contextlib
import io
import json
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bench_ratio  # noqa: E402


def run(name, real_time, time_unit="ns", **extra):
    return dict(name=name, run_name=name, run_type="iteration", repetitions=1,
                iterations=10, real_time=real_time, cpu_time=real_time,
                time_unit=time_unit, **extra)


class BenchRatio(unittest.TestCase):
    def report(self, benchmarks):
        """(exit status, printed lines) of the script over a result file."""
        return self.report_text(json.dumps({"context": {}, "benchmarks": benchmarks}))

    def report_text(self, text):
        """(exit status, printed lines) of the script over a result file holding text."""
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "result.json")
            with open(path, "w", encoding="utf-8") as handle:
                handle.write(text)
            out = io.StringIO()
            with contextlib.redirect_stdout(out):
                status = bench_ratio.main(path)
        return status, out.getvalue().splitlines()

    def row(self, lines, heading_word, key):
        """The text after "ours / peer: " printed for a key under the table whose heading
        names a word."""
        table = None
        for line in lines:
            if not line.startswith(" "):
                table = line
            elif line.split()[0] == key.split()[0] and key in line:
                self.assertIn(heading_word, table, line)
                return line.split(" / ", 1)[1].split(": ", 1)[1].strip()
        self.fail(f"no ratio for {key}: {lines}")

    def ratio_line(self, lines, heading_word, key):
        """The ratio printed for a key under the table whose heading names a word."""
        return float(self.row(lines, heading_word, key).split()[0])

    def test_TimesInDifferentUnits_AreComparedInOne(self):
        status, lines = self.report([run("BM_Parse_OV/64", 2, "us"), run("BM_Parse_Peer/64", 4000, "ns"),
                                     run("BM_Load_Ours", 3, "ms"), run("BM_Load_Peer", 0.0015, "s")])
        self.assertEqual(status, 0)
        self.assertAlmostEqual(self.ratio_line(lines, "below 1 = ours faster", "BM_Parse/64"), 0.5)
        self.assertAlmostEqual(self.ratio_line(lines, "below 1 = ours faster", "BM_Load "), 2.0)

    def test_SidesTimedDifferently_ArePaired(self):
        cases = [
            ("BM_GrowTag_OV/real_time", "BM_GrowTag_TagLib/manual_time", "BM_GrowTag"),
            ("BM_Hash_OV/1024/manual_time", "BM_Hash_OpenSSL/1024/real_time", "BM_Hash/1024"),
            ("BM_Scan_OV/8/iterations:5/real_time", "BM_Scan_Peer/8/process_time", "BM_Scan/8"),
        ]
        for ours, peer, key in cases:
            with self.subTest(ours=ours, peer=peer):
                status, lines = self.report([run(ours, 10), run(peer, 40)])
                self.assertEqual(status, 0)
                self.assertAlmostEqual(self.ratio_line(lines, "time", key), 0.25)

    def test_ThroughputAndMemoryCounters_SayWhichWayIsBetter(self):
        status, lines = self.report([
            run("BM_Copy_OV", 10, bytes_per_second=300.0, bytes_per_row=50.0),
            run("BM_Copy_Peer", 10, bytes_per_second=100.0, bytes_per_row=200.0),
        ])
        self.assertEqual(status, 0)
        self.assertAlmostEqual(self.ratio_line(lines, "above 1 = ours faster", "BM_Copy bytes_per_second"), 3.0)
        self.assertAlmostEqual(self.ratio_line(lines, "below 1 = ours smaller", "BM_Copy bytes_per_row"), 0.25)

    def test_Ratios_ShowThreeSignificantDigits(self):
        for peer, shown in ((4545.0, "0.00220"), (20.0, "0.500"), (0.8, "12.5"), (0.004, "2500"), (10.0, "1.00")):
            with self.subTest(shown=shown):
                status, lines = self.report([run("BM_Sum_OV", 10), run("BM_Sum_Peer", peer)])
                self.assertEqual(status, 0)
                self.assertEqual(self.row(lines, "time", "BM_Sum"), shown)

    def test_PeerFigureOfZero_KeepsTheRowAndSaysWhyThereIsNoRatio(self):
        status, lines = self.report([
            run("BM_Open_OV", 10, bytes_per_source=4096.0),
            run("BM_Open_Peer", 20, bytes_per_source=0.0),
        ])
        self.assertEqual(status, 0)
        self.assertEqual(self.row(lines, "below 1 = ours smaller", "BM_Open bytes_per_source"),
                         "no ratio, the peer's figure is 0")
        self.assertAlmostEqual(self.ratio_line(lines, "time", "BM_Open "), 0.5)

    def test_Labels_FollowTheirRatio(self):
        label = "overhead only: 4 threads on 1 CPU"
        status, lines = self.report([
            run("BM_Empty_OVParallelFor", 10, label=label),
            run("BM_Empty_Serial", 40),
            run("BM_Empty_StdThreads", 20, label=label),
            run("BM_Plain_OV", 5), run("BM_Plain_Peer", 10),
        ])
        self.assertEqual(status, 0)
        for peer, ratio in (("Serial", "0.250"), ("StdThreads", "0.500")):
            with self.subTest(peer=peer):
                line = [line for line in lines if f"OVParallelFor / {peer}:" in line]
                self.assertEqual(len(line), 1, lines)
                self.assertTrue(line[0].endswith(f"{ratio}  ({label})"), line[0])
        self.assertEqual(self.row(lines, "time", "BM_Plain"), "0.500")

    def test_ErroredSide_TakesNoPartAndFailsTheRun(self):
        status, lines = self.report([
            run("BM_Install_OV", 0, error_occurred=True, error_message="the package is not laid out"),
            run("BM_Install_CopyFile", 500),
            run("BM_Other_OV", 5), run("BM_Other_Peer", 10),
        ])
        self.assertEqual(status, 1)
        self.assertFalse([line for line in lines if "OV / CopyFile" in line])
        self.assertIn("  BM_Install_OV: the package is not laid out", lines)
        self.assertAlmostEqual(self.ratio_line(lines, "time", "BM_Other"), 0.5)

    def test_Repetitions_UseTheMedianAndAggregatesAreLeftOut(self):
        status, lines = self.report([
            run("BM_Sum_OV", 10), run("BM_Sum_OV", 30), run("BM_Sum_OV", 11),
            dict(run("BM_Sum_OV_mean", 1), run_type="aggregate"),
            run("BM_Sum_Peer", 22),
        ])
        self.assertEqual(status, 0)
        self.assertAlmostEqual(self.ratio_line(lines, "time", "BM_Sum"), 0.5)

    def test_ProgramWithoutAMatchingCase_IsPassedOverAndSaid(self):
        # Google Benchmark leaves its result file empty when the filter matches none of
        # the program's cases; a folder without the case is not a failure of the run.
        for what, text in (("empty file", ""), ("blank file", "\n"),
                           ("no benchmarks", json.dumps({"context": {}, "benchmarks": []}))):
            with self.subTest(what):
                status, lines = self.report_text(text)
                self.assertEqual(status, bench_ratio.PASSED_OVER)
                self.assertEqual(lines, ["no case of this program matches the benchmark filter: passed over"])

    def test_ResultCutOff_FailsTheRun(self):
        # A program that stopped while it wrote its result (a crash) is not passed over.
        text = json.dumps({"context": {}, "benchmarks": [run("BM_Load_OV", 3)]})
        for cut in (text[:1], text[:len(text) // 2], text[:-1]):
            with self.subTest(cut=cut):
                status, lines = self.report_text(cut)
                self.assertEqual(status, 1)
                self.assertIn("cannot read", lines[0])

    def test_ValidJsonWithoutABenchmarksList_FailsTheRun(self):
        # Only an empty file means that no case matched; any other document that holds
        # no list of results was written by something else, or went wrong.
        for text in ("{}", "[]", "null", "3", json.dumps({"context": {}, "benchmarks": None}),
                     json.dumps({"benchmarks": {}}), json.dumps({"benchmarks": [1, 2]})):
            with self.subTest(text=text):
                status, lines = self.report_text(text)
                self.assertEqual(status, 1)
                self.assertIn("cannot read", lines[0])

    def test_UnreadableResult_FailsTheRun(self):
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            status = bench_ratio.main("/nonexistent/result.json")
        self.assertEqual(status, 1)
        self.assertIn("cannot read", out.getvalue())


if __name__ == "__main__":
    unittest.main()
