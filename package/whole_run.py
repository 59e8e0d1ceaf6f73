#!/usr/bin/python3
"""One whole-product run over the package, inside a disposable Wine prefix:

    whole_run.py silent|wizard|upgrade --sandbox DIR --package FOLDER --checks PROGRAM
                 --artifacts FOLDER

With --sandbox it runs itself again through tools/wine-sandbox DIR (a folder left by an
earlier run is removed first); without, it works in the prefix OV_WINEPREFIX names.

silent   the package installed with the installer's own switch (Setup.exe /Silent) into
         a custom destination whose parent does not exist yet (CUSTOM_DESTINATION), the
         installation checked (package_wholerun: every payload file, the record, the
         uninstall entry, shortcuts, associations, the downloader started from its
         shortcut and closed), then the uninstall entry's command run; the prefix's
         registry and files compared with their state before the installation: nothing
         may be left but what the product keeps on purpose (LEFT_ON_PURPOSE), not even
         an empty folder the installation made; the same once more with the
         destination spelt other ways (SPELT_DESTINATION); then installed again over
         what the uninstallation kept, and checked again.
wizard   the wizard clicked through page by page over the choice of file types an
         earlier installation left, a picture of every page kept in the artifacts
         folder; the program the run marker names started and closed.
upgrade  two silent installations into the custom destination; the person's settings
         planted between them are kept and migrated, and one uninstall entry stands; the
         AutoPlay handlers, ProgIDs and keyboard media-player entry an earlier version
         wrote naming the program are taken away, another product's stay; then the
         uninstall entry's command removes the folders the first installation made,
         which the second one, over it, kept in its record, and leaves another
         product's handler, the cancel-AutoPlay class it shares and the media-player
         entries of another product and of another installation.

The package is copied into the prefix first ("C:\\Quavera Package\\", a blank in its
name), so that nothing a run writes beside the installer reaches the build. Exits
non-zero when a step fails; every failure is printed.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import time

TOOLS = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "tools")
PACKAGE_IN_PREFIX = "Quavera Package"
# The destination the silent installations take (planted as the "Install Directory" an
# earlier installation leaves in the settings, which the Destination page proposes):
# "My apps" does not exist, so the installation makes it, and uninstalling must remove
# it again. Its parent is the 64-bit package's Program Files.
CUSTOM_DESTINATION = ("Program Files", "My apps", "Quavera Downloader")
# The same destination spelt the ways a person may type it, all at once: forward
# slashes, a doubled separator, "." and ".." parts (the install engine's tests take each
# alone). It is installed and uninstalled once and must leave nothing either.
SPELT_DESTINATION = "C:/%s//%s/./Elsewhere/../%s" % CUSTOM_DESTINATION

# What an uninstallation keeps on purpose (the README's product section names them):
# the person's settings, the product's data folder (its log), and the extensions of the
# MIME types the file types claimed (Windows' shared list of which extension a MIME
# type has, which the product cannot tell from what was there before).
LEFT_ON_PURPOSE = [
    re.compile(r"^HKEY_CURRENT_USER\\Software\\Orvane(\\Quavera Downloader(\\.*)?)?$", re.I),
    re.compile(r"^file:users/[^/]+/AppData/Roaming/Orvane(/Quavera Downloader(/.*)?)?$", re.I),
    re.compile(r"^HKEY_LOCAL_MACHINE\\Software\\Classes\\MIME\\Database\\Content Type(\\[^\\]+)?$", re.I),
]
# What Windows (here Wine) itself changes in a prefix while programs run, whatever they
# are: its own settings, the display and its devices as the first window meets them,
# the internet settings its internet functions make on first use, the shell's folder
# views; and the type libraries of MSXML 4, which the dependency step registers again
# (system components an installation renews stay: the README says so).
WINE_NOISE = [
    re.compile(r"^HKEY_CURRENT_USER\\Software\\Wine(\\.*)?$", re.I),
    re.compile(r"^HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\(Enum|Hardware Profiles|Control\\(Class|Video|"
               r"DeviceClasses|ServiceCurrent))(\\.*)?$", re.I),
    re.compile(r"^HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings(\\.*)?$",
               re.I),
    re.compile(r"^HKEY_LOCAL_MACHINE\\Software\\(Wow6432Node\\)?Classes\\(Wow6432Node\\)?(Interface|TypeLib)"
               r"(\\.*)?$", re.I),
    re.compile(r"^HKEY_LOCAL_MACHINE\\Software\\Wine(\\.*)?$", re.I),
    re.compile(r"^HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Control\\Session Manager\\Environment$", re.I),
    re.compile(r"^HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\(Shell Folders|"
               r"User Shell Folders)$", re.I),
    re.compile(r"^HKEY_LOCAL_MACHINE\\Hardware(\\.*)?$", re.I),
    re.compile(r"^file:windows/(temp|Installer|Fonts)(/.*)?$", re.I),
    re.compile(r"^file:users/[^/]+/(Temp|AppData/Local/Temp)(/.*)?$", re.I),
    re.compile(r"^file:users/[^/]+/AppData/(Local|Roaming)/Microsoft/Windows/(INetCookies|INetCache|History|"
               r"Cookies)(/.*)?$", re.I),
]
# Whole lines of the same kind: the MSXML 4 classes' server path, written again in the
# letter case of the file the dependency step registers.
WINE_NOISE_LINES = [
    re.compile(r"^HKEY_LOCAL_MACHINE\\Software\\(Wow6432Node\\)?Classes\\CLSID\\[^|]*\\InprocServer32\|"
               r"@=\"C:\\\\windows\\\\system32\\\\msxml4\.dll\"$", re.I),
]


class Run:
    def __init__(self, arguments):
        self.prefix = os.environ.get("OV_WINEPREFIX", "")
        if not self.prefix or not os.path.isdir(os.path.join(self.prefix, "drive_c")):
            raise SystemExit("whole_run: run it through tools/wine-sandbox (OV_WINEPREFIX is no Wine prefix)")
        self.checks = arguments.checks
        self.artifacts = arguments.artifacts
        self.kind = arguments.kind
        self.installs = 0
        self.failures = []
        self.package = os.path.join(self.prefix, "drive_c", PACKAGE_IN_PREFIX)
        shutil.rmtree(self.package, ignore_errors=True)
        shutil.copytree(arguments.package, self.package)
        os.makedirs(self.artifacts, exist_ok=True)

    def fail(self, text):
        print("whole_run: FAILED: " + text, flush=True)
        self.failures.append(text)

    def wine(self, program, *arguments, environment=None, output=None):
        """Runs a Windows program in the prefix (tools/wine-run); its exit code. OUTPUT: an
        open file for the program's output and error output, else ours."""
        command = [os.path.join(TOOLS, "wine-run"), program, *arguments]
        print("whole_run: " + " ".join(command), flush=True)
        return subprocess.call(command, env={**os.environ, **(environment or {})}, stdout=output,
                               stderr=subprocess.STDOUT if output else None)

    def checks_run(self, test_filter):
        code = self.wine(self.checks, "--gtest_filter=" + test_filter, "--gtest_brief=1",
                         environment={"OV_PACKAGE": "C:\\" + PACKAGE_IN_PREFIX + "\\",
                                      "OV_ARTIFACTS": self.artifacts})
        if code != 0:
            self.fail("checks %s (exit code %d)" % (test_filter, code))

    def install_silently(self):
        # The installer ends with 0, or 2 when it cannot start. Wine's own errors and its
        # traces of processes, libraries and exceptions go to a log, printed when the
        # installation fails.
        self.installs += 1
        log_path = os.path.join(self.artifacts, "setup-%s-%d.log" % (self.kind, self.installs))
        for start in range(3):
            if start:
                print("whole_run: Wine lost the start of Setup.exe before it loaded a library (%s); "
                      "trying again" % lost, flush=True)
            with open(log_path, "w") as log:
                code = self.wine(os.path.join(self.package, "Setup.exe"), "/Silent", output=log,
                                 environment={"WINEDEBUG": "err+all,+process,+loaddll,+seh"})
            if code == 0:
                os.remove(log_path)
                return
            # Wine can lose a program at its very start, before any of its code ran: the
            # address it maps the shared user data at was taken ("failed to map the shared
            # user data", then exit code 1 and no other line). Nothing was installed then,
            # so the installation is started again.
            with open(log_path, errors="replace") as log:
                text = log.read()
            if "trace:loaddll:" in text:
                break
            lost = (text.strip().splitlines() or ["no output"])[-1]
        self.fail("Setup.exe /Silent ended with %d; Wine's log (kept as %s):" % (code, log_path))
        sys.stdout.write(text)
        server_log = os.path.join(self.prefix, ".ov-server.log")
        if os.path.exists(server_log):
            with open(server_log, errors="replace") as log:
                sys.stdout.write("whole_run: the Wine server's log:\n" + log.read())
        sys.stdout.flush()

    def plant_destination(self, destination=None):
        # No trailing backslash: reg's command line would read it as escaping the quote.
        code = self.wine("reg", "add", "HKEY_CURRENT_USER\\Software\\Orvane\\Quavera Downloader\\Installer",
                         "/v", "Install Directory", "/t", "REG_SZ", "/d",
                         destination or "C:\\" + "\\".join(CUSTOM_DESTINATION), "/f")
        if code != 0:
            self.fail("reg add of the custom destination (exit code %d)" % code)

    def made_folder_left(self):
        # The uninstaller's second stage removes it right after the installation folder,
        # a moment after the check that waited for that folder ended.
        made = os.path.join(self.prefix, "drive_c", *CUSTOM_DESTINATION[:2])
        deadline = time.monotonic() + 10
        while os.path.exists(made) and time.monotonic() < deadline:
            time.sleep(0.2)
        if os.path.exists(made):
            self.fail("left behind: the folder the installation made, " + made)

    # ---- The state of the prefix ----
    def export_registry(self, root):
        """Exports ROOT into C:\\export.reg; its path here, or None when it was not written.
        Wine's reg can fail to start on a loaded machine ("Application could not be
        started"): reading the registry changes nothing, so it is tried again."""
        target = os.path.join(self.prefix, "drive_c", "export.reg")
        for attempt in range(3):
            if attempt:
                print("whole_run: reg export %s failed; trying again" % root, flush=True)
                time.sleep(1)
            if self.wine("reg", "export", root, "C:\\export.reg", "/y") == 0 and os.path.exists(target):
                return target
        return None

    def registry(self):
        """Every key and value of the two roots as lines ("KEY" and "KEY|value")."""
        lines = set()
        for root in ("HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER"):
            target = self.export_registry(root)
            if target is None:
                self.fail("reg export %s" % root)
                continue
            with open(target, "rb") as exported:
                text = exported.read().decode("utf-16")
            os.remove(target)
            key = None
            for line in re.sub(r"\\\r?\n\s*", "", text).splitlines():
                if line.startswith("[") and line.endswith("]"):
                    key = line[1:-1]
                    lines.add(key)
                elif key is not None and line.strip() and not line.startswith(";"):
                    lines.add(key + "|" + line)
        return lines

    def files(self):
        entries = set()
        drive = os.path.join(self.prefix, "drive_c")
        for folder, folders, names in os.walk(drive):
            relative = os.path.relpath(folder, drive).replace(os.sep, "/")
            if relative == PACKAGE_IN_PREFIX or relative.startswith(PACKAGE_IN_PREFIX + "/"):
                folders[:] = []
                continue
            for name in folders + names:
                path = name if relative == "." else relative + "/" + name
                size = "" if name in folders else " %d" % os.path.getsize(os.path.join(folder, name))
                entries.add("file:" + path + size)
        return entries

    def state(self):
        return self.registry() | self.files()

    def compare(self, before, after):
        def explained(line):
            name = line.split("|", 1)[0]
            name = re.sub(r" \d+$", "", name) if name.startswith("file:") else name
            return any(rule.match(name) for rule in LEFT_ON_PURPOSE + WINE_NOISE) or \
                any(rule.match(line) for rule in WINE_NOISE_LINES)
        for line in sorted(after - before):
            if not explained(line):
                self.fail("left behind: " + line)
        for line in sorted(before - after):
            if not explained(line):
                self.fail("gone or changed: " + line)

    # ---- The runs ----
    def silent(self):
        self.plant_destination()
        before = self.state()
        self.install_silently()
        self.checks_run("WholeRunInstalled.*")
        self.checks_run("WholeRun.TheUninstallEntrysCommandRemovesTheProduct")
        # The uninstaller's copy in the temporary folder ends a moment after the first stage.
        time.sleep(2)
        self.compare(before, self.state())
        # The destination spelt other ways: the installation records, registers and
        # uninstalls one form of it.
        self.plant_destination(SPELT_DESTINATION)
        self.install_silently()
        self.checks_run("WholeRun.TheUninstallEntrysCommandRemovesTheProduct")
        time.sleep(2)
        self.compare(before, self.state())
        self.plant_destination()
        # Installed again after the uninstallation: the settings it kept (the choice of
        # file types among them) serve the new installation.
        self.install_silently()
        self.checks_run("WholeRunInstalled.TheInstallation*")

    def wizard(self):
        self.checks_run("WholeRun.TheWizardIsClickedThroughPageByPage")

    def upgrade(self):
        self.plant_destination()
        self.install_silently()
        self.checks_run("WholeRun.UpgradePlants*")
        self.install_silently()
        self.checks_run("WholeRun.UpgradeKeepsAndMigratesTheSettings:WholeRun.UpgradeTakesAway*:"
                        "WholeRunInstalled.TheInstallation*")
        self.checks_run("WholeRun.UpgradePlantsAnotherInstallationsMediaPlayerEntry")
        self.checks_run("WholeRun.TheUninstallEntrysCommandRemovesTheProduct")
        self.checks_run("WholeRun.UninstallKeepsAnotherProductsShellEntries")
        self.made_folder_left()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("kind", choices=("silent", "wizard", "upgrade"))
    parser.add_argument("--sandbox", help="the prefix folder: the run starts tools/wine-sandbox on it first")
    parser.add_argument("--package", required=True)
    parser.add_argument("--checks", required=True)
    parser.add_argument("--artifacts", required=True)
    arguments = parser.parse_args()
    if arguments.sandbox:
        # A run stopped halfway leaves its prefix; the sandbox wants the folder new.
        shutil.rmtree(arguments.sandbox, ignore_errors=True)
        os.makedirs(os.path.dirname(arguments.sandbox), exist_ok=True)
        inner = [arg for arg in sys.argv[1:]]
        at = inner.index("--sandbox")
        del inner[at:at + 2]
        return subprocess.call([os.path.join(TOOLS, "wine-sandbox"), arguments.sandbox, sys.executable,
                                os.path.abspath(__file__)] + inner)
    run = Run(arguments)
    getattr(run, arguments.kind)()
    if run.failures:
        print("whole_run %s: %d failure(s)" % (arguments.kind, len(run.failures)))
        return 1
    print("whole_run %s: passed" % arguments.kind)
    return 0


if __name__ == "__main__":
    sys.exit(main())
