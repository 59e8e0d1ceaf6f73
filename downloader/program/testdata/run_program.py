#!/usr/bin/python3
"""The whole program's run: QuaveraDownloader.exe as a person meets it, against a local
store of its own.

    run_program.py --build BUILD_FOLDER [--artifacts FOLDER]
    run_program.py --build BUILD_FOLDER --try SCENARIO     (tools/run downloader)

Runs inside a disposable Wine prefix (tools/wine-sandbox: OV_WINEPREFIX and DISPLAY are
set, tools/wine-run runs programs there). With --try it only installs the program against
the store scenario in the prefix tools/wine-run uses, starts it for a person to use (for
at most TRY_HOURS) and waits for it to end. The run installs the program as built into the
prefix (its modules, wavplug.dll and our encoder plug-in beside it, the product data it
ships with and an override file "Quavera.xml" naming the store), starts its own test
server (testing/server/ov_test_server.py, store scenario "program": two orders of real
WAV, AIFF and FLAC tracks, sent slowly: one WAV asked for as AIFF, one FLAC asked for as
WAV, which no encoder of the run converts) and, through the run helper
(OVDownloaderRunHelper.exe) for the windows, goes through this:

 1. First start without an account: the credentials dialog comes up in front of the
    "Retrieving download list..." box with the focus; the account is typed into it on the
    keyboard (the system sends the keys to the foreground window).
 2. The first order's downloads start, at most two at once. The server stops in the
    middle: every track fails; no check follows by itself, the folder does not open and
    nobody is asked for a password.
 3. A check while the server is down (a second start with the URL protocol) says that the
    store cannot be reached; the saved password stays.
 4. The server back, a check takes the failed tracks up again and continues their partial
    files (ranges); the order completes and the next one starts.
 5. The window is closed in the middle of the second order (the question answered Yes).
 6. The next start signs in with the saved account, continues the second order's partial
    files (ranges), converts the one track it can, keeps the FLAC track as it came under
    its own name (and never fetches it again), and opens the download folder once.
 7. Every file is in place and whole: the samples of the store's file, its ID3 tag frame
    for frame as delivered (on the converted one too: the year, the picture with its
    description) and a UITS record signed with the tests' own key, whose media hash is
    the SHA-256 of the samples; the FLAC track byte for byte as delivered; no partial or
    temporary file is left; both orders are complete at the store.
 8. Both orders open again (at a store of their own), every track of them in place, the
    FLAC track kept as it came included: a start completes both without fetching or
    writing a file and opens the download folder once; a check after it (the URL
    protocol) that brings nothing opens it no more.
 9. A start against a store that takes the saved account and then refuses the order it
    names (it cannot name its tracks): the box that says so is owned by the main window,
    is the foreground window and stands above the main window.

Screenshots of the dialogs and of the main window mid-download are kept in the artifacts
folder. Exits non-zero with a line per failed expectation.
"""

import argparse
import configparser
import glob
import hashlib
import os
import queue
import shutil
import signal
import subprocess
import sys
import threading
import time
import urllib.parse
import urllib.request
import ssl
from xml.dom import minidom

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.normpath(os.path.join(HERE, "..", "..", ".."))
sys.path.insert(0, os.path.join(SOURCE, "testing", "server"))
sys.path.insert(0, os.path.join(SOURCE, "media", "audio", "testdata"))
import ov_test_store  # noqa: E402
from check_written_audio import audio_tags, id3_differences, walk_chunks  # noqa: E402

ACCOUNT = ov_test_store.ACCOUNTS["basic"]
# The formats the encoder plug-in the run registers reads; a delivery of another format
# stays as it came.
CONVERTIBLE = ("wav", "aif", "aiff")
SCENARIO = "program"
ORDERS = ov_test_store.SCENARIOS[SCENARIO][1]
# The last start's store: both orders open again, every track of them in place.
AGAIN_SCENARIO = "programagain"
# The store that refuses its open order (ov_test_store.py), and what the program says then.
REFUSED_SCENARIO = "unknownorder"
REFUSED = "could not be retrieved from the Quavera store"
# The files the run installs beside the program, from the build's bin folder.
INSTALLED = ["QuaveraDownloader.exe", "OVTools.dll", "OVReader.dll", "OVImage.dll", "OVPlayer.dll",
             "OVWaveEncoder.dll", "wavplug.dll"]
UNREACHABLE = "The Quavera store cannot be reached right now."
CONFIRM_STOP = "This will stop any pending downloads."
IDOK = 1
IDYES = 6
VK_TAB = 0x09
VK_RETURN = 0x0D
TRY_HOURS = 4


class Failure(Exception):
    pass


def windows_path(native):
    """The Windows path of a path of this machine (Wine's Z: drive)."""
    return "Z:" + os.path.abspath(native).replace("/", "\\")


class Helper:
    """The run helper in the prefix: one command a line through its standard input, one
    answer a line through its answer file (read by a thread of its own, so that a helper
    that does not answer fails the run instead of hanging it)."""

    TIMEOUT = 120

    def __init__(self, wine_run, program, artifacts):
        self.path = os.path.join(artifacts, "helper.answers")
        if os.path.exists(self.path):
            os.remove(self.path)
        environment = dict(os.environ, OV_ARTIFACTS=artifacts)
        self.process = subprocess.Popen([wine_run, program, windows_path(self.path)], stdin=subprocess.PIPE,
                                        env=environment, text=True, encoding="utf-8", bufsize=1)
        self.answers = queue.Queue()
        threading.Thread(target=self.read_answers, daemon=True).start()

    def read_answers(self):
        """Follows the answer file until the helper ends."""
        done = 0
        pending = b""
        while True:
            ended = self.process.poll() is not None
            if os.path.exists(self.path):
                with open(self.path, "rb") as answers:
                    answers.seek(done)
                    data = answers.read()
                done += len(data)
                pending += data
                while b"\n" in pending:
                    line, pending = pending.split(b"\n", 1)
                    self.answers.put(line.decode("utf-8"))
            if ended:
                self.answers.put(None)
                return
            time.sleep(0.02)

    def answer(self, asked):
        try:
            answer = self.answers.get(timeout=self.TIMEOUT)
        except queue.Empty:
            raise Failure("the run helper did not answer in %d s (asked: %s)" % (self.TIMEOUT, asked))
        if answer is None:
            raise Failure("the run helper ended (asked: %s)" % asked)
        return answer

    def send(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()

    def ask(self, line):
        self.send(line)
        return self.answer(line)

    def lines(self, line):
        self.send(line)
        result = []
        while True:
            answer = self.answer(line)
            if answer == "end":
                return result
            result.append(answer)

    def windows(self):
        """Every visible top-level window: dicts of hwnd, pid, exe, sizable, class, title."""
        found = []
        for line in self.lines("windows"):
            head, _, title = line.partition("|")
            hwnd, pid, exe, frame, window_class = head.split(" ", 4)
            found.append(dict(hwnd=hwnd, pid=int(pid), exe=exe, sizable=frame == "sizable", cls=window_class,
                              title=title))
        return found

    def close(self):
        try:
            self.send("quit")
            self.process.wait(timeout=30)
        except (OSError, subprocess.TimeoutExpired):
            stop(self.process)


class ExplorerLaunches:
    """The Explorer processes started in the run's prefix to show the download folder
    ("explorer.exe /e,..." naming it on their command line, as Wine shows it), noted by a
    thread of its own from the moment the watch starts: the launches themselves, whether
    or not their windows can be listed yet."""

    PERIOD = 0.05

    def __init__(self, prefix, folder):
        self.prefix = "WINEPREFIX=" + prefix
        self.folder = folder.rstrip("\\").lower()
        self.seen = set()
        self.running = True
        self.thread = threading.Thread(target=self.watch, daemon=True)
        self.thread.start()

    def launch_of(self, pid):
        try:
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                command = f.read().replace(b"\0", b" ").decode("utf-8", "replace").lower()
            if "explorer.exe" not in command or "/e," not in command or self.folder not in command:
                return False
            with open("/proc/%s/environ" % pid, "rb") as f:
                return self.prefix.encode() in f.read().split(b"\0")
        except OSError:
            return False

    def watch(self):
        while self.running:
            for pid in os.listdir("/proc"):
                if pid.isdigit() and pid not in self.seen and self.launch_of(pid):
                    self.seen.add(pid)
            time.sleep(self.PERIOD)

    def count(self):
        return len(self.seen)

    def stop(self):
        self.running = False
        self.thread.join()


class Run:
    def __init__(self, arguments):
        self.build = os.path.abspath(arguments.build)
        self.bin = os.path.join(self.build, "bin")
        default = ("run", "downloader") if arguments.try_scenario else ("artifacts", "downloader_program")
        self.artifacts = os.path.abspath(arguments.artifacts or os.path.join(self.build, *default))
        # A person's try lasts longer than a test; the store and the program stop by themselves.
        self.lifetime = TRY_HOURS * 3600 if arguments.try_scenario else 1800
        os.makedirs(self.artifacts, exist_ok=True)
        self.wine_run = os.path.join(SOURCE, "tools", "wine-run")
        self.scenario = arguments.try_scenario or SCENARIO
        if self.scenario not in ov_test_store.SCENARIOS:
            raise Failure("the test store has no scenario %s; it has %s" %
                          (self.scenario, ", ".join(sorted(ov_test_store.SCENARIOS))))
        if not arguments.try_scenario and not os.environ.get("OV_WINEPREFIX"):
            raise Failure("OV_WINEPREFIX is not set: the run belongs in a prefix of its own (tools/wine-sandbox)")
        # Drive C: of the prefix tools/wine-run uses, as Wine names it.
        found = subprocess.run([self.wine_run, "winepath", "-u", "C:\\"], capture_output=True, text=True)
        self.drive_c = found.stdout.strip().splitlines()[-1] if found.stdout.strip() else ""
        if not os.path.isdir(self.drive_c):
            raise Failure("the prefix's drive C: cannot be found: %s" % found.stderr.strip())
        self.install = os.path.join(self.drive_c, "Quavera")
        self.downloads = os.path.join(self.drive_c, "Quavera Downloads")
        self.install_win = "C:\\Quavera\\"
        self.downloads_win = "C:\\Quavera Downloads\\"
        self.server_folder = os.path.join(self.artifacts, "server")
        self.access_log = os.path.join(self.server_folder, "access.log")
        self.certificates = os.path.join(os.environ.get("OV_CACHE", "/var/cache/quavera"), "testca")
        self.session = "run%d" % os.getpid()
        self.server = None
        self.ports = None
        self.program = None
        self.helper = None
        self.problems = []
        self.steps = []

    # ---- Bookkeeping ----
    def log(self, text):
        line = "%7.1f s  %s" % (time.monotonic() - self.started, text)
        self.steps.append(line)
        print(line, flush=True)

    def expect(self, condition, text):
        if not condition:
            self.problems.append(text)
            self.log("FAILED: " + text)
        return condition

    def wait_for(self, what, probe, timeout):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            result = probe()
            if result:
                return result
            time.sleep(0.1)
        raise Failure("waited %d s for %s" % (timeout, what))

    # ---- The store ----
    def start_server(self):
        os.makedirs(self.server_folder, exist_ok=True)
        state = os.path.join(self.server_folder, "state")
        if os.path.exists(state):
            os.remove(state)
        command = ["/usr/bin/python3", os.path.join(SOURCE, "testing", "server", "ov_test_server.py"),
                   "--state", state, "--root", os.path.join(self.server_folder, "files"),
                   "--cert-folder", self.certificates, "--media", os.path.join(self.build, "fixtures"),
                   "--parent", str(os.getpid()), "--lifetime", str(self.lifetime), "--access-log", self.access_log]
        if self.ports:
            command += ["--ports", ",".join(str(port) for port in self.ports)]
        self.server = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                       stderr=open(os.path.join(self.server_folder, "server.log"), "a"))
        values = self.wait_for("the test server", lambda: os.path.exists(state) and open(state).read(), 30)
        ports = dict(line.split("=") for line in values.split())
        self.ports = (int(ports["OV_TEST_HTTP_PORT"]), int(ports["OV_TEST_HTTPS_PORT"]),
                      int(ports["OV_TEST_HTTPS_UNTRUSTED_PORT"]))

    def stop_server(self):
        if self.server is not None:
            self.server.kill()
            self.server.wait()
            self.server = None

    def store_base(self):
        return "https://127.0.0.1:%d/store/%s/%s//scripts/" % (self.ports[1], self.scenario, self.session)

    def store_answer(self, script, **query):
        context = ssl.create_default_context(cafile=os.path.join(self.certificates, "ca.pem"))
        url = self.store_base() + script + "?" + urllib.parse.urlencode(query)
        with urllib.request.urlopen(url, context=context, timeout=30) as reply:
            return reply.read().decode("utf-8")

    def ranged_requests(self, since):
        """The store file requests with a Range header in the access log after since lines."""
        return [line for line in self.file_requests(since) if not line.endswith(" -")]

    def file_requests(self, since):
        """The store file requests in the access log after since lines."""
        with open(self.access_log, encoding="utf-8") as log:
            return [line for line in log.read().splitlines()[since:] if line.startswith("GET /store-files/")]

    def access_lines(self):
        if not os.path.exists(self.access_log):
            return 0
        with open(self.access_log, encoding="utf-8") as log:
            return len(log.read().splitlines())

    def start_helper(self):
        return Helper(self.wine_run, os.path.join(self.bin, "OVDownloaderRunHelper.exe"), self.artifacts)

    # ---- The installation ----
    def install_program(self, fresh):
        """The program, its modules and settings; with fresh, no download folder left from before."""
        shutil.rmtree(self.install, ignore_errors=True)
        if fresh:
            shutil.rmtree(self.downloads, ignore_errors=True)
        os.makedirs(self.install)
        for name in INSTALLED + ["ProductData.ini"]:
            shutil.copy2(os.path.join(self.bin, name), self.install)
        self.write_override()
        media = os.path.join(self.build, "fixtures", "media")
        answer = self.helper.ask("setup " + "\t".join([
            self.install_win, self.downloads_win, windows_path(os.path.join(media, "uits_key.der")),
            windows_path(os.path.join(media, "uits_key_id.txt"))]))
        if answer != "ok":
            raise Failure("the settings could not be set up: " + answer)

    def write_override(self):
        """The override file naming the store (its session included)."""
        shipped = configparser.RawConfigParser(strict=False)
        shipped.read(os.path.join(SOURCE, "modules", "tools", "ProductData.ini"), encoding="utf-8")
        token = shipped.get("Store", "OverrideToken")
        with open(os.path.join(self.install, "Quavera.xml"), "w", encoding="utf-8") as override:
            override.write('<?xml version="1.0" encoding="UTF-8"?>\n<Quavera>\n  <Token>%s</Token>\n'
                           '  <WebServiceURL>%s</WebServiceURL>\n</Quavera>\n' % (token, self.store_base()))

    # ---- The program's windows ----
    def start_program(self, *arguments):
        return subprocess.Popen([self.wine_run, self.install_win + "QuaveraDownloader.exe"] + list(arguments),
                                stdin=subprocess.DEVNULL, env=dict(os.environ, OV_TEST_TIMEOUT=str(self.lifetime)))

    def program_windows(self):
        return [w for w in self.helper.windows() if w["exe"].lower() == "quaveradownloader.exe"]

    def program_window(self, matches):
        """The first of the program's windows that matches, or None."""
        return next((window for window in self.program_windows() if matches(window)), None)

    def main_window(self):
        return self.program_window(lambda w: w["sizable"] and w["title"] == "Quavera Downloader")

    def credentials_dialog(self):
        return self.program_window(lambda w: not w["sizable"] and w["title"] == "Quavera Downloader" and
                                   w["cls"] not in ("#32770", "OVToolsProgressWindow"))

    def progress_box(self):
        return self.program_window(lambda w: w["cls"] == "OVToolsProgressWindow")

    def window_texts(self, window):
        """The texts of the window's child windows, in their order."""
        return [line.partition(" ")[2] for line in self.helper.lines("texts " + window["hwnd"])]

    def message_box(self):
        window = self.program_window(lambda w: w["cls"] == "#32770")
        if window is not None:
            window["texts"] = self.window_texts(window)
        return window

    def explorer_windows(self):
        return [w for w in self.helper.windows()
                if w["exe"].lower() == "explorer.exe" and "Quavera Downloads" in w["title"]]

    def foreground(self):
        _, foreground, active, focus = self.helper.ask("foreground").split(" ")
        return foreground, active, focus

    def shot(self, window, name):
        answer = self.helper.ask("shot %s %s" % (window["hwnd"], name))
        self.expect(answer.startswith("ok"), "screenshot %s: %s" % (name, answer))

    def saved_settings(self):
        answer = self.helper.ask("settings")
        user, password, folder = answer[3:].split("|")
        return user, password == "yes", folder

    # ---- The download folder ----
    def files(self, pattern="**/*"):
        return sorted(path for path in glob.glob(os.path.join(self.downloads, pattern), recursive=True)
                      if os.path.isfile(path))

    def partial_files(self):
        return [path for path in self.files() if path.endswith(".ovpart")]

    def final_path(self, order_id, index):
        album, entry = ov_test_store.track_at(order_id, index)
        name = entry["file_name"]
        if entry["convert"] and entry["format"].lower() in CONVERTIBLE:
            name = name.rsplit(".", 1)[0] + "." + entry["convert"]
        return os.path.join(self.downloads, album["artist_name"], album["valbum_title"],
                            "%02d-%s" % (int(entry["track_number"]), name))

    def order_files(self, order_id):
        count = sum(len(album["tracks"]) for album in ov_test_store.ORDERS[order_id])
        return [self.final_path(order_id, index) for index in range(count)]

    def watch_downloads(self, until, timeout, most):
        """Polls the partial files until until() holds; the most at once goes into most[0]."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            most[0] = max(most[0], len(self.partial_files()))
            if until():
                return True
            time.sleep(0.05)
        raise Failure("waited %d s for the downloads" % timeout)

    # ---- The run ----
    def run(self):
        self.started = time.monotonic()
        self.start_server()
        self.log("test server on ports %s" % (self.ports,))
        self.helper = self.start_helper()
        self.install_program(True)
        self.log("installed into %s, store at %s" % (self.install_win, self.store_base()))
        most = [0]

        # 1. The first start asks for the account, in front.
        self.program = self.start_program()
        dialog = self.wait_for("the credentials dialog", self.credentials_dialog, 60)
        # The check's progress box comes up from a thread of its own, before the dialog or
        # after it: it never takes the keyboard from the dialog. The account is typed as a
        # person types it, on the keyboard, which the system sends to the foreground window:
        # keys that went to the box would leave the dialog open.
        self.wait_for("the progress box of the check", self.progress_box, 60)
        in_front = self.wait_for_front(dialog)
        self.helper.ask("screen downloader_program_screen_signin.png")
        self.shot(dialog, "downloader_program_credentials.png")
        self.expect(in_front, "the credentials dialog is not the foreground window with the focus (%s)" %
                    " ".join(self.foreground()))
        for command in ("type " + ACCOUNT[0], "key %d" % VK_TAB, "type " + ACCOUNT[1], "key %d" % VK_RETURN):
            answer = self.helper.ask(command)
            if answer != "ok":
                raise Failure("the keyboard could not type (%s): %s" % (command.split(" ")[0], answer))
        try:
            self.wait_for("the credentials dialog to close", lambda: self.credentials_dialog() is None, 20)
        except Failure:
            raise Failure("the credentials dialog did not take what was typed on the keyboard (%s)" %
                          " ".join(self.foreground()))
        self.log("signed in through the dialog, typed on the keyboard")

        # 2. The store stops in the middle of the first order.
        self.watch_downloads(lambda: any(os.path.getsize(p) > 100000 for p in self.partial_files()), 60, most)
        main = self.main_window()
        self.expect(main is not None, "no main window")
        if main:
            self.shot(main, "downloader_program_main_window.png")
        self.stop_server()
        self.log("server stopped with %d partial files" % len(self.partial_files()))
        first = self.order_files(ORDERS[0])
        time.sleep(6)  # the failures, and whatever would follow them
        self.expect(not any(os.path.exists(path) for path in first), "a track of the cut order arrived")
        self.expect(self.message_box() is None, "a message followed the failed round by itself")
        self.expect(self.credentials_dialog() is None, "the password was asked for after the failed round")
        self.expect(not self.explorer_windows(), "the download folder opened after a round in which every track failed")
        self.expect(self.saved_settings()[:2] == (ACCOUNT[0], True), "the account was not saved")

        # 3. A check while the store is down.
        self.start_program("/Protocol", "quavera://Run").wait(timeout=60)
        box = self.wait_for("the message of the check", self.message_box, 60)
        self.shot(box, "downloader_program_unreachable.png")
        self.expect(any(UNREACHABLE in text for text in box["texts"]),
                    "the check said something else: %s" % box["texts"])
        self.helper.ask("click %s %d" % (box["hwnd"], IDOK))
        time.sleep(3)
        self.expect(self.credentials_dialog() is None, "the password was asked for after the store could not be reached")
        self.expect(self.saved_settings()[:2] == (ACCOUNT[0], True), "the saved password went")

        # 4. The store back: the failed tracks are taken up again and continued.
        self.start_server()
        resumed_from = self.access_lines()
        self.start_program("/Protocol", "quavera://Run").wait(timeout=60)
        self.watch_downloads(lambda: all(os.path.exists(path) for path in first), 120, most)
        self.log("first order complete")
        ranged = self.ranged_requests(resumed_from)
        self.expect(any("/%d-" % ORDERS[0] in line for line in ranged),
                    "no track of the first order continued its partial file: %s" % ranged)
        self.expect(self.credentials_dialog() is None, "the password was asked for after the store came back")

        # 5. The window closed in the middle of the second order.
        self.watch_downloads(lambda: any(os.path.getsize(p) > 100000 for p in self.partial_files()), 60, most)
        main = self.main_window()
        self.helper.ask("close " + main["hwnd"])
        question = self.wait_for("the question before stopping", self.message_box, 30)
        self.shot(question, "downloader_program_confirm_stop.png")
        self.expect(any(CONFIRM_STOP in text for text in question["texts"]), "asked %s" % question["texts"])
        self.helper.ask("click %s %d" % (question["hwnd"], IDYES))
        self.program.wait(timeout=60)
        self.log("closed in the middle of the second order, %d partial files" % len(self.partial_files()))
        self.expect(self.partial_files(), "nothing of the second order was left to continue")
        self.expect(not self.explorer_windows(), "the download folder opened in the first run")

        # 6. The next start continues and finishes.
        second = self.order_files(ORDERS[1])
        resumed_from = self.access_lines()
        self.program = self.start_program()
        self.watch_downloads(lambda: all(os.path.exists(path) for path in second), 120, most)
        arrived = self.access_lines()
        self.expect(self.credentials_dialog() is None, "the saved account was asked for again")
        ranged = self.ranged_requests(resumed_from)
        self.expect(any("/%d-" % ORDERS[1] in line for line in ranged),
                    "no track of the second order continued its partial file: %s" % ranged)
        self.wait_for("the download folder", self.explorer_windows, 30)
        time.sleep(3)
        opened = self.explorer_windows()
        self.expect(len(opened) == 1, "the download folder opened %d times" % len(opened))
        for window in opened:
            self.helper.ask("close " + window["hwnd"])
        # The track kept as it came is done: the check after the rounds leaves it alone.
        fetched = self.file_requests(arrived)
        self.expect(not fetched, "tracks fetched again after every file was in place: %s" % fetched)
        main = self.main_window()
        self.shot(main, "downloader_program_finished.png")
        self.helper.ask("close " + main["hwnd"])
        self.program.wait(timeout=60)
        self.program = None
        self.expect(most[0] <= 2, "%d downloads ran at once, with two allowed" % most[0])
        self.log("second order complete; at most %d downloads at once" % most[0])

        # 7. The files and the store.
        self.check_files(first + second)
        reply = self.store_answer("openOrders.php", uid=ACCOUNT[0],
                                  hashid=ov_test_store.login_hash(ACCOUNT[0], ACCOUNT[1]))
        self.expect("<noorder/>" in reply, "the store still has open orders: %s" % reply.strip())

        # 8. Two orders open again, every track of them in place.
        self.start_with_everything_downloaded()

        # 9. A refused order: the box in front of the main window.
        self.refused_order()

    def start_with_everything_downloaded(self):
        """A start that finds every open order downloaded (store scenario AGAIN_SCENARIO,
        the orders' tracks in place from the run before): each round ends as soon as it
        starts, nothing is fetched or written; the folder opens once, and a later check
        that brings nothing opens nothing."""
        self.scenario = AGAIN_SCENARIO
        self.session += "-again"
        self.write_override()
        files = [path for order_id in ov_test_store.SCENARIOS[AGAIN_SCENARIO][1]
                 for path in self.order_files(order_id)]
        before = {path: (os.path.getsize(path), os.stat(path).st_mtime_ns) for path in files}
        requests_from = self.access_lines()
        launches = ExplorerLaunches(os.environ["OV_WINEPREFIX"], self.downloads_win)
        try:
            self.program = self.start_program()
            self.wait_for("the download folder", launches.count, 60)
            time.sleep(5)
            # Wine ends a desktop some seconds after its last window closed (here during the
            # checks of the files), and the next program with a window makes a new one: the
            # helper, which met the old one, would list nothing of it; one started now does.
            self.helper.close()
            self.helper = self.start_helper()
            self.expect(launches.count() == 1, "a start with every track in place opened the download folder %d times"
                        % launches.count())
            opened = self.wait_for("the download folder's window", self.explorer_windows, 30)
            self.expect(self.credentials_dialog() is None, "the saved account was asked for again")
            reply = self.store_answer("openOrders.php", uid=ACCOUNT[0],
                                      hashid=ov_test_store.login_hash(ACCOUNT[0], ACCOUNT[1]))
            self.expect("<noorder/>" in reply, "the orders found in place were not completed: %s" % reply.strip())
            after = {path: (os.path.getsize(path), os.stat(path).st_mtime_ns) for path in files}
            self.expect(after == before, "a track found in place was written again")
            fetched = self.file_requests(requests_from)
            self.expect(not fetched, "tracks found in place were fetched: %s" % fetched)
            self.log("a start with every track in place opened the download folder %d times" % launches.count())
            for window in opened:
                self.helper.ask("close " + window["hwnd"])
            self.wait_for("the download folder to close", lambda: not self.explorer_windows(), 30)
            launched = launches.count()
            self.start_program("/Protocol", "quavera://Run").wait(timeout=60)
            time.sleep(5)
            self.expect(launches.count() == launched and not self.explorer_windows(),
                        "a check that brought nothing opened the download folder again")
            self.expect(self.message_box() is None, "a check that brought nothing said something")
        finally:
            launches.stop()
        main = self.main_window()
        self.helper.ask("close " + main["hwnd"])
        self.program.wait(timeout=60)
        self.program = None

    def refused_order(self):
        """A start against a store that takes the saved account and then refuses the order
        it names: the box that says so must be owned by the main window, be the foreground
        window and stand above the main window. The check's progress box, shown from a
        thread of its own, holds the activation until it goes right before that box."""
        self.scenario = REFUSED_SCENARIO
        self.session += "-refused"
        self.write_override()
        self.program = self.start_program()
        # The desktop of the last start may have ended with it (see above): a helper
        # started once the program shows its windows meets them.
        time.sleep(3)
        self.helper.close()
        self.helper = self.start_helper()
        box = self.wait_for("the message of the refused order", self.message_box, 60)
        self.expect(any(REFUSED in text for text in box["texts"]),
                    "the refused order was said otherwise: %s" % box["texts"])
        main = self.wait_for("the main window", self.main_window, 10)
        in_front = self.wait_for_foreground(box)
        self.helper.ask("screen downloader_program_screen_refused_order.png")
        self.shot(box, "downloader_program_refused_order.png")
        owner = self.helper.ask("owner " + box["hwnd"])
        said = [self.expect(in_front, "the message of the refused order is not the foreground window (%s)" %
                            " ".join(self.foreground())),
                self.expect(owner == "ok " + main["hwnd"], "the message of the refused order is not owned by the "
                            "main window %s (%s)" % (main["hwnd"], owner)),
                self.expect(self.helper.ask("above %s %s" % (box["hwnd"], main["hwnd"])) == "ok yes",
                            "the message of the refused order stands behind the main window")]
        if all(said):
            self.log("the refused order was said in front of the main window, which owns the message")
        self.helper.ask("click %s %d" % (box["hwnd"], IDOK))
        self.wait_for("the message to close", lambda: self.message_box() is None, 20)
        self.helper.ask("close " + main["hwnd"])
        self.program.wait(timeout=60)
        self.program = None

    def try_store(self):
        """Installs the program against the scenario, starts it and waits for it to end."""
        self.started = time.monotonic()
        self.start_server()
        self.helper = self.start_helper()
        self.install_program(False)
        self.helper.close()
        self.helper = None
        user, password = ACCOUNT
        print("Quavera Downloader, installed in %s (%s)" % (self.install_win, self.install))
        print("  store:     %s" % self.store_base())
        print("  account:   %s / %s" % (user, password))
        print("  downloads: %s (%s)" % (self.downloads_win, self.downloads))
        print("  display:   %s" % os.environ.get("DISPLAY", "the virtual display of tools/wine-run"))
        print("It runs until its window is closed.", flush=True)
        self.program = self.start_program()
        self.program.wait()
        self.program = None

    def wait_for_front(self, dialog):
        """Whether the dialog becomes the foreground window and holds the focus for a
        second on end: Wine hands the activation on as the display's focus events come in,
        which on a loaded machine can be a while after the box showed."""
        def in_front():
            foreground, _, focus = self.foreground()
            return foreground == dialog["hwnd"] and focus == dialog["hwnd"]
        return self.holds_for_a_second(in_front)

    def wait_for_foreground(self, window):
        """Whether the window becomes the foreground window and stays it for a second on
        end (as wait_for_front, for a window whose focus is in a child: a message box)."""
        return self.holds_for_a_second(lambda: self.foreground()[0] == window["hwnd"])

    @staticmethod
    def holds_for_a_second(condition):
        """Whether condition() comes true within 10 seconds and stays true for a second."""
        deadline = time.monotonic() + 10
        since = None
        while time.monotonic() < deadline:
            if condition():
                since = since or time.monotonic()
                if time.monotonic() - since >= 1:
                    return True
            else:
                since = None
            time.sleep(0.1)
        return False

    # ---- The files ----
    def check_files(self, expected):
        left = sorted(set(self.files()) - set(expected))
        self.expect(not left, "files left beside the tracks: %s" % left)
        media = os.path.join(self.build, "fixtures", "media")
        key_id = open(os.path.join(media, "uits_key_id.txt"), encoding="utf-8").read().strip()
        for order_id in ORDERS:
            for index, path in enumerate(self.order_files(order_id)):
                name = os.path.relpath(path, self.downloads)
                if not self.expect(os.path.exists(path), "%s is missing" % name):
                    continue
                source = ov_test_store.track_file(order_id, index)
                self.check_file(name, path, source, ov_test_store.track_at(order_id, index), key_id)

    def check_file(self, name, path, source, album_and_entry, key_id):
        album, entry = album_and_entry
        if path.lower().endswith(".flac"):
            # No encoder of the run reads FLAC, and no input plug-in writes its record.
            with open(path, "rb") as f:
                self.expect(f.read() == source, "%s is not the FLAC file the store delivered" % name)
            return
        is_aiff = path.lower().endswith(".aiff")
        try:
            _, chunks = walk_chunks(path, is_aiff)
        except Exception as error:  # noqa: BLE001 - a reader's failure is the finding
            self.expect(False, "%s: %s" % (name, error))
            return
        samples = [data for chunk_id, data in chunks if chunk_id == ("SSND" if is_aiff else "data")]
        records = [data for chunk_id, data in chunks if chunk_id == "UITS"]
        records += [data[4:] for chunk_id, data in chunks if chunk_id == "APPL" and data[:4] == b"UITS"]
        if not self.expect(len(samples) == 1 and len(records) == 1, "%s: chunks %s" % (name, [c for c, _ in chunks])):
            return
        media = samples[0][8:] if is_aiff else samples[0]
        self.expect(decoded(path) == decoded_bytes(source, entry["format"]),
                    "%s: the samples are not the store's" % name)
        try:
            root = minidom.parseString(records[0].rstrip(b"\0")).documentElement
            hashes = [node.firstChild.data for node in root.getElementsByTagName("Media")]
            signatures = root.getElementsByTagName("signature")
            self.expect(hashes == [hashlib.sha256(media).hexdigest()], "%s: the record's media hash %s" % (name, hashes))
            self.expect(len(signatures) == 1 and signatures[0].getAttribute("keyID") == key_id,
                        "%s: the record is not signed with the tests' key" % name)
        except Exception as error:  # noqa: BLE001
            self.expect(False, "%s: the UITS record is no XML document: %s" % (name, error))
        from mutagen.aiff import AIFF
        from mutagen.wave import WAVE
        tags = (AIFF(path) if is_aiff else WAVE(path)).tags
        if not self.expect(tags is not None, "%s: no ID3 tag" % name):
            return
        wanted = {"TIT2": entry["vsong_title"], "TPE1": album["artist_name"], "TALB": album["valbum_title"],
                  "TCON": album["genre"], "TRCK": entry["track_number"]}
        for frame_id, text in wanted.items():
            frame = tags.get(frame_id)
            self.expect(frame is not None and [str(t) for t in frame.text] == [text],
                        "%s: %s is %r, not %r" % (name, frame_id, frame and frame.text, text))
        pictures = tags.getall("APIC")
        self.expect(len(pictures) == 1 and pictures[0].data == ov_test_store.png_picture(64, 64),
                    "%s: the cover picture is not the store's" % name)
        # Every frame the delivered file had, as it had it, converted or not.
        delivered = delivered_file(source, entry["format"].lower())
        try:
            for line in id3_differences(tags, audio_tags(delivered)):
                self.expect(False, "%s: tag frame %s" % (name, line))
        finally:
            os.remove(delivered)

    # ---- The end ----
    def log_windows(self):
        """What the program shows when a step failed: its windows and their texts, and the screen."""
        if self.helper is None:
            return
        try:
            for window in self.program_windows():
                self.log("window %s %r %r: %s" % (window["cls"], window["title"], "sizable" if window["sizable"]
                                                  else "fixed", " | ".join(self.window_texts(window))))
            self.helper.ask("screen downloader_program_failed_screen.png")
        except Exception as error:  # the helper itself may be what failed
            self.log("the windows could not be listed: %s" % error)

    def finish(self):
        if self.program is not None:
            stop(self.program)
        if self.helper is not None:
            self.helper.close()
        self.stop_server()
        with open(os.path.join(self.artifacts, "run.log"), "w", encoding="utf-8") as log:
            log.write("\n".join(self.steps + ["", "problems:"] + self.problems) + "\n")


def stop(process):
    """Ends a program started through tools/wine-run: asked first, so that it ends the
    Windows programs it runs, then killed."""
    if process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(timeout=30)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def decoded(path):
    """The samples as sox decodes them, as 32-bit little-endian integers."""
    return subprocess.run(["sox", path, "-t", "raw", "-e", "signed-integer", "-b", "32", "-L", "-"],
                          check=True, capture_output=True).stdout


def delivered_file(data, kind):
    """The store's bytes of a track in a file of this machine named for its kind; the
    caller removes it."""
    folder = os.environ.get("TMPDIR", "/tmp")
    path = os.path.join(folder, "ov-program-source-%d.%s" % (os.getpid(), kind))
    with open(path, "wb") as f:
        f.write(data)
    return path


def decoded_bytes(data, kind):
    path = delivered_file(data, kind)
    try:
        return decoded(path)
    finally:
        os.remove(path)


def main():
    # The file checks read the tracks with the system's mutagen.
    ov_test_store.run_with_mutagen(__file__)
    # Stopped from outside (a time-out, Ctrl-C of tools/run): what the run started goes too.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--artifacts")
    parser.add_argument("--try", dest="try_scenario")
    arguments = parser.parse_args()
    try:
        run = Run(arguments)
    except Failure as failure:
        print("problem: %s" % failure)
        return 1
    try:
        if arguments.try_scenario:
            run.try_store()
        else:
            run.run()
    except Failure as failure:
        run.problems.append(str(failure))
        run.log("FAILED: %s" % failure)
        run.log_windows()
    finally:
        run.finish()
    for problem in run.problems:
        print("problem: " + problem)
    print("%d problems" % len(run.problems))
    return 1 if run.problems else 0


if __name__ == "__main__":
    sys.exit(main())
