#!/usr/bin/env python3
"""The launcher's main job end to end under Wine: install, update, repair, resume and
replace itself against a real update host.

The host is a client folder published with the native `starter-host publish` and served
by nginx on 127.0.0.1 at the port of the test build's bootstrap address
(http://127.0.0.1:8765/starter/host); its access log tells what the launcher fetched.
The launcher runs in a Wine prefix of this test's own (Wine's menu builder off, so its
shortcuts stay inside the prefix) and is driven with xdotool; its status and version lines
are read by comparing the screen with what the window draws for an expected text.

Scenarios, in this order (--only picks some):
  unreachable  the bootstrap address does not answer: "The update server was not found!"
  missing      a base client file is missing: "File ... is missing!", nothing deleted
  install      fresh install into the folder the dialog opens at; registry, launcher copy,
               shortcuts; the restart script starts the installed launcher, which reaches
               "All updates installed." with start and repair enabled
  update       one changed file is published; the next start fetches only that file
  repair       a damaged and a deleted file: "All files correct." and both restored
  selfupdate   a newer launcher is published; the running one is replaced and the new one
               shows its version; again from a folder named with % & ( ) ^ '
  resume       the launcher is killed during an installation; the next start asks to
               resume, and Yes completes it without fetching the files already correct

Screenshots and logs of a failed run are kept in --artifacts. Prints each scenario's time.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import (EXE_NAME, Failure, Launcher, Prefix, Screen, UpdateHost, md5, poll,  # noqa: E402
                     snapshot, start_xvfb, write_client)

REGISTRY_KEY = "HKCU\\Software\\Vantora"
INSTALL_FOLDER = "C:\\Program Files\\Tirnavel\\"  # where the folder dialog opens, plus "Tirnavel\"
DOWNLOADS = "C:\\Downloads\\"
# cmd would expand %windir% in the command line that starts the restart script (a lone "%"
# before it would pair with its first "%" and hide it, so it comes first).
AWKWARD = "C:\\Games %windir% & (new) ^x's 100%\\"
RESUME_QUESTION = "Do you want to resume the installation process?"
BASE_FILES = {"base/Base1.dat": 3000, "base/Base2.dat": 2000}
ERROR_STATUSES = ("The update server was not found!", "Checking the Starter version has failed!",
                  "File list not found!", "Starter download failed!", "Starter update failed!")


def client_files(count=24, size=30000):
    files = dict(BASE_FILES)
    files.update({"system/TN.exe": 5000, "system/Option.ini": 200, "data/a b.txt": 300, "data/x.bin": 50000,
                  "data/sub/deep.bin": 7000})
    for i in range(count):
        files[f"data/pack/f{i:03d}.bin"] = size
    return files


class MainJob:
    def __init__(self, args, work, env):
        self.args = args
        self.work = work
        self.host = UpdateHost(os.path.join(work, "host"), args.tools)
        self.client = os.path.join(work, "client")
        self.prefix = Prefix(args.prefix, args.wine_run, env)
        self.screen = Screen(work, self.prefix.env)
        self.launcher = Launcher(self.prefix, args.probe, args.skin, self.screen, work)
        self.install_unix = self.prefix.unix(INSTALL_FOLDER)
        self.downloads_unix = self.prefix.unix(DOWNLOADS)
        self.installed = False

    # -- set-up
    def prepare(self):
        os.makedirs(self.host.work, exist_ok=True)
        files = client_files()
        write_client(self.client, files)
        if self.args.tn and os.path.isfile(self.args.tn):
            shutil.copy(self.args.tn, os.path.join(self.client, "system", "TN.exe"))
        self.publish()
        self.host.start()
        self.prefix.ensure()
        self.forget_player()

    def publish(self, *options):
        if not any(o == "--starter" for o in options):
            options = (*options, "--starter", self.args.exe)
        self.host.publish(self.client, "--required", "base", "--website", "http://127.0.0.1:8765/site",
                          "--further-url", "http://127.0.0.1:8765/further", *options)

    def forget_player(self):
        self.launcher.stop()
        self.prefix.reset_player(self.install_unix)
        for folder in (self.downloads_unix, self.prefix.unix(AWKWARD)):
            shutil.rmtree(folder, ignore_errors=True)
        self.installed = False

    def place_base_client(self, skip=()):
        for relative in BASE_FILES:
            if relative in skip:
                continue
            target = os.path.join(self.install_unix, *relative.split("/"))
            os.makedirs(os.path.dirname(target), exist_ok=True)
            shutil.copy(os.path.join(self.client, *relative.split("/")), target)

    def downloaded_launcher(self, exe=None, folder=DOWNLOADS):
        folder_unix = self.prefix.unix(folder)
        os.makedirs(folder_unix, exist_ok=True)
        target = os.path.join(folder_unix, EXE_NAME)
        shutil.copy(exe or self.args.exe, target)
        return target

    # -- checks
    def client_status(self):
        """({correct files}, {wrong or missing files}) of the downloadable client files."""
        correct, wrong = set(), set()
        for relative, digest in snapshot(self.client).items():
            if relative.startswith("base" + os.sep):
                continue
            path = os.path.join(self.install_unix, relative)
            (correct if os.path.isfile(path) and md5(path) == digest else wrong).add(relative)
        return correct, wrong

    def check_client_installed(self):
        _, wrong = self.client_status()
        if wrong:
            raise Failure(f"files not installed or different: {sorted(wrong)[:10]}")

    def archive_of(self, relative):
        """The archive name the published list gives the file."""
        wanted = relative.replace("/", "\\").replace(os.sep, "\\")
        for entry in self.host.list_entries(os.path.join(self.host.tree, "files")):
            if entry.get("sciezka", "").lower() == wanted.lower():
                return entry.get("nazwa")
        raise Failure(f"{relative} is not in the published list")

    def wait_launcher_at(self, path_windows, timeout=180):
        """Waits until the launcher's window belongs to the program at `path_windows` (the
        one a restart script starts), then looks its window up again."""
        def there():
            path = self.launcher.program_path()
            return path is not None and path.lower() == path_windows.lower()
        poll(f"the launcher from {path_windows}", there, timeout=timeout, interval=0.5)
        self.launcher.window = None
        self.launcher.find_window()

    def wait_version(self, version, timeout=180):
        """Waits until a launcher window shows `version` on its version line."""
        def shown():
            if not self.launcher.exists():
                return False
            try:
                self.launcher.find_window(timeout=10)
                return self.launcher.shows(version, kind="version")
            except Failure:
                return False
        poll(f"a window with the version line of {version}", shown, timeout=timeout, interval=0.5)

    def install_through_window(self, exe_unix):
        self.launcher.start(exe_unix)
        self.launcher.find_window()
        self.launcher.wait_status("Starter ready for installation.", timeout=120, fail_on=ERROR_STATUSES)
        if self.launcher.picture("start") not in ("install", "install_Over"):
            raise Failure(f"the main button shows '{self.launcher.picture('start')}', not the install picture")
        self.launcher.click("start")
        self.launcher.accept_folder_dialog()

    # -- scenarios
    def unreachable(self):
        self.forget_player()
        self.host.stop()
        try:
            self.launcher.start(self.downloaded_launcher())
            self.launcher.find_window()
            self.launcher.wait_status("The update server was not found!", timeout=120)
            if self.launcher.picture("start") != "disabled":
                raise Failure("the main button is enabled without an update host")
        finally:
            self.launcher.stop()
            self.host.start()

    def missing(self):
        self.forget_player()
        self.place_base_client(skip=("base/Base2.dat",))
        # Something of another program in "system": it must survive the refusal.
        for relative in ("system/keep.dll", "system/sub/keep.txt", "other.txt"):
            path = os.path.join(self.install_unix, *relative.split("/"))
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as out:
                out.write("belongs to something else\n")
        before = snapshot(self.install_unix)
        self.install_through_window(self.downloaded_launcher())
        self.launcher.wait_status("File base\\Base2.dat is missing!", timeout=60, fail_on=ERROR_STATUSES)
        after = snapshot(self.install_unix)
        if after != before:
            raise Failure(f"the folder changed: before {sorted(before)}, after {sorted(after)}")
        if self.prefix.reg_query(REGISTRY_KEY, "Location") is not None:
            raise Failure("the refused installation wrote the registry")
        self.launcher.stop()

    def install(self):
        self.forget_player()
        self.place_base_client()
        downloaded = self.downloaded_launcher()
        self.install_through_window(downloaded)
        self.wait_launcher_at(INSTALL_FOLDER + EXE_NAME)
        self.launcher.wait_status("All updates installed.", timeout=120, fail_on=ERROR_STATUSES)
        self.launcher.wait_picture("start", ("start", "start_Over"))
        self.launcher.wait_picture("repair", ("check", "check_Over"))
        self.check_client_installed()
        location = self.prefix.reg_query(REGISTRY_KEY, "Location")
        installed = self.prefix.reg_query(REGISTRY_KEY, "Installed")
        if location != INSTALL_FOLDER or installed not in ("0x1", "1"):
            raise Failure(f"registry: Location={location!r} Installed={installed!r}")
        copied = os.path.join(self.install_unix, EXE_NAME)
        if not os.path.isfile(copied) or md5(copied) != md5(self.args.exe):
            raise Failure("the launcher was not copied into the install folder")
        for shortcut in self.prefix.shortcuts():
            if not os.path.isfile(shortcut):
                raise Failure(f"no shortcut {shortcut}")
        if os.path.exists(downloaded):
            raise Failure("the downloaded launcher was not removed by the restart script")
        for folder in (self.install_unix, self.downloads_unix):
            if os.path.exists(os.path.join(folder, "del.bat")):
                raise Failure(f"del.bat left in {folder}")
        self.installed = True
        self.launcher.stop()

    def needs_install(self):
        if not self.installed:
            raise Failure("needs the installation of the scenario 'install'")

    def installed_launcher(self):
        return os.path.join(self.install_unix, EXE_NAME)

    def update(self):
        self.needs_install()
        changed = "data/x.bin"
        with open(os.path.join(self.client, changed), "r+b") as f:
            f.seek(100)
            f.write(b"a new build of this file")
        time.sleep(1.1)  # a new build number is the publish time in seconds
        self.publish()
        archive = self.archive_of(changed)
        self.host.mark()
        self.launcher.start(self.installed_launcher())
        self.launcher.find_window()
        self.launcher.wait_status("All updates installed.", timeout=120, fail_on=ERROR_STATUSES)
        fetched = self.host.archive_requests()
        if fetched != [archive]:
            raise Failure(f"the update fetched {fetched}, expected only {archive}")
        self.check_client_installed()
        self.launcher.stop()

    def repair(self):
        self.needs_install()
        damaged, deleted = "data/a b.txt", "data/sub/deep.bin"
        with open(os.path.join(self.install_unix, *damaged.split("/")), "wb") as out:
            out.write(b"damaged")
        os.remove(os.path.join(self.install_unix, *deleted.split("/")))
        self.launcher.start(self.installed_launcher())
        self.launcher.find_window()
        self.launcher.wait_status("All updates installed.", timeout=120, fail_on=ERROR_STATUSES)
        self.host.mark()
        self.launcher.click("repair")
        self.launcher.wait_status("All files correct.", timeout=120, fail_on=ERROR_STATUSES)
        self.launcher.wait_picture("start", ("start", "start_Over"))
        self.launcher.wait_picture("repair", ("check", "check_Over"))
        fetched = sorted(self.host.archive_requests())
        expected = sorted([self.archive_of(damaged), self.archive_of(deleted)])
        if fetched != expected:
            raise Failure(f"the repair fetched {fetched}, expected {expected}")
        self.check_client_installed()
        self.launcher.stop()

    def self_update_from(self, exe_unix, folder_windows):
        self.launcher.start(exe_unix)
        try:
            self.wait_version(self.args.next_version)
        except Failure as error:
            self.screen.shot("self-update-not-seen")
            folder = os.path.dirname(exe_unix)
            listing = {name: md5(os.path.join(folder, name)) for name in sorted(os.listdir(folder))
                       if os.path.isfile(os.path.join(folder, name))}
            script = os.path.join(folder, "del.bat")
            text = open(script, "rb").read().decode("latin-1") if os.path.exists(script) else "(none)"
            raise Failure(f"{error}; {folder_windows} holds {listing} (this build {md5(self.args.exe)}, "
                          f"the new one {md5(self.args.next_exe)}); del.bat: {text!r}") from None
        path = self.launcher.program_path()
        expected = folder_windows + EXE_NAME
        if path is None or path.lower() != expected.lower():
            raise Failure(f"the new launcher runs from {path}, expected {expected}")
        if md5(exe_unix) != md5(self.args.next_exe):
            raise Failure(f"{exe_unix} is not the new launcher")
        for leftover in ("starter", "del.bat"):
            if os.path.exists(os.path.join(os.path.dirname(exe_unix), leftover)):
                raise Failure(f"'{leftover}' left in {folder_windows}")

    def selfupdate(self):
        self.needs_install()
        if not self.args.next_exe or not os.path.isfile(self.args.next_exe):
            raise Failure(f"no second launcher build at {self.args.next_exe}")
        self.publish("--launcher-version", self.args.next_version, "--starter", self.args.next_exe)
        try:
            # The installed launcher replaces itself and goes on to the update search.
            self.self_update_from(self.installed_launcher(), INSTALL_FOLDER)
            self.launcher.wait_status("All updates installed.", timeout=120, fail_on=ERROR_STATUSES)
            self.launcher.stop()
            # Again from a folder whose name the restart script must quote and escape.
            self.self_update_from(self.downloaded_launcher(folder=AWKWARD), AWKWARD)
            self.launcher.stop()
        finally:
            self.launcher.stop()
            self.publish("--launcher-version", self.args.version)
            # The installed launcher is the new one now: put this build's back.
            if os.path.isdir(self.install_unix):
                shutil.copy(self.args.exe, self.installed_launcher())

    def resume(self):
        self.forget_player()
        self.place_base_client()
        downloaded = self.downloaded_launcher()
        # Slow archives, so that the installation is stopped in its middle.
        self.host.start(rate="40k")
        total = len(self.client_status()[1])
        self.install_through_window(downloaded)
        correct = poll("a few installed files", lambda: (c := self.client_status()[0]) and len(c) >= 4 and c,
                       timeout=180, interval=0.2)
        self.launcher.kill()
        correct, _ = self.client_status()
        local_list = os.path.join(self.install_unix, "files")
        if not self.host.unpacks(local_list):
            raise Failure("the local list does not unpack after the kill")
        if len(correct) >= total:
            raise Failure("the installation ended before the kill; nothing left to resume")
        print(f"   killed with {len(correct)} of {total} files installed")
        self.prefix.kill_all()
        self.host.start()
        self.host.mark()
        self.launcher.start(downloaded)
        caption, text = self.launcher.wait_dialog("Vantora Starter", timeout=120)
        if text.strip() != RESUME_QUESTION:
            raise Failure(f"the start asked '{text}'")
        self.launcher.answer("Vantora Starter", "yes")
        self.wait_launcher_at(INSTALL_FOLDER + EXE_NAME)
        self.launcher.wait_status("All updates installed.", timeout=180, fail_on=ERROR_STATUSES)
        self.check_client_installed()
        fetched = set(self.host.archive_requests())
        again = sorted(fetched & {self.archive_of(relative) for relative in correct})
        if again:
            raise Failure(f"the resumed installation fetched again files that were correct: {again}")
        if self.prefix.reg_query(REGISTRY_KEY, "Installed") not in ("0x1", "1"):
            raise Failure("the resumed installation did not set Installed")
        self.launcher.stop()
        self.installed = True


SCENARIOS = ("unreachable", "missing", "install", "update", "repair", "selfupdate", "resume")


def main():
    parser = argparse.ArgumentParser()
    for option in ("--exe", "--probe", "--prefix", "--wine-run", "--skin", "--artifacts", "--tools"):
        parser.add_argument(option, required=True)
    parser.add_argument("--version", default="1.2.0.1", help="the version of --exe")
    parser.add_argument("--next-exe", help="a launcher of another version (scripts/build-next-launcher.sh)")
    parser.add_argument("--next-version", default="1.3.0.0")
    parser.add_argument("--build-next", help="script that builds --next-exe when it is missing or stale")
    parser.add_argument("--tn", help="the demo game client to publish as system\\TN.exe")
    parser.add_argument("--only", help="comma-separated scenarios")
    args = parser.parse_args()
    chosen = args.only.split(",") if args.only else list(SCENARIOS)

    if args.build_next and "selfupdate" in chosen:
        built = subprocess.run([args.build_next, args.next_version], capture_output=True, text=True)
        if built.returncode != 0:
            print(f"FAILED: building the second launcher:\n{built.stderr[-3000:]}")
            return 1
        args.next_exe = built.stdout.strip().splitlines()[-1]

    xvfb = None
    if not os.environ.get("DISPLAY"):
        xvfb, os.environ["DISPLAY"] = start_xvfb()
    work = tempfile.mkdtemp(prefix="main-job-e2e-")
    job = MainJob(args, work, dict(os.environ))
    failures = []
    try:
        job.prepare()
        for name in SCENARIOS:
            if name not in chosen:
                continue
            started = time.monotonic()
            try:
                getattr(job, name)()
                print(f"ok: {name} ({time.monotonic() - started:.1f} s)", flush=True)
            except Exception as error:  # every scenario runs; each failure keeps its screenshot
                detail = str(error) if isinstance(error, Failure) else traceback.format_exc()
                print(f"FAILED: {name} ({time.monotonic() - started:.1f} s): {detail}", flush=True)
                failures.append(name)
                try:
                    job.screen.shot(f"failure-{name}")
                except Exception:
                    pass
                job.launcher.stop()
    except Exception as error:
        detail = str(error) if isinstance(error, Failure) else traceback.format_exc()
        print(f"FAILED: set-up: {detail}")
        failures.append("set-up")
    finally:
        job.launcher.stop()
        job.host.stop()
        if xvfb is not None:
            xvfb.terminate()

    if failures:
        shutil.rmtree(args.artifacts, ignore_errors=True)
        shutil.copytree(work, args.artifacts, ignore=shutil.ignore_patterns("www", "client", "*.rgb"))
        print(f"FAILED: {', '.join(failures)}\nscreenshots and logs: {args.artifacts}")
        shutil.rmtree(work, ignore_errors=True)
        return 1
    shutil.rmtree(work, ignore_errors=True)
    print("all scenarios passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
