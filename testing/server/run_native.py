#!/usr/bin/env python3
"""Runs one program natively and, when it has ended, writes its exit code into MARKER.

Usage: run_native.py MARKER PROGRAM [ARGUMENTS...]

ovtest::RunNative uses it to run a native peer from a test or benchmark under Wine: Wine
starts a Unix program that a Windows program asks for, but does not let the Windows side
wait for it, so the caller waits for the marker instead.
"""
import os
import subprocess
import sys


def main():
    marker = sys.argv[1]
    code = subprocess.call(sys.argv[2:])
    temporary = marker + ".tmp"
    with open(temporary, "w") as f:
        f.write("%d\n" % code)
    os.replace(temporary, marker)


if __name__ == "__main__":
    main()
