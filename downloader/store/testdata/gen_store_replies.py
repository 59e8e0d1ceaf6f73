#!/usr/bin/env python3
"""Writes the store replies and release indexes the downloader's offline tests read,
with what the client must read from each (JSON), from the catalogue the local test
server serves: testing/server/ov_test_store.py.

Usage: gen_store_replies.py OUTPUT_FOLDER
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "testing", "server"))
import ov_test_store  # noqa: E402

ov_test_store.write_fixtures(sys.argv[1])
