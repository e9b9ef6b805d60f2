#!/usr/bin/env python3
"""Kill campaign: the launcher is ended at random moments of its work and must recover.

Alternates two kinds of round (--kills rounds in all, 20 by default):
  install  a fresh installation of about 300 files is started through the window, and the
           launcher is killed at a random moment of it;
  update   about 100 of the installed files are published anew, the installed launcher is
           started, and it is killed at a random moment of its update.
After each kill the local list must unpack (checked with the native `starter-host unpack`),
and the next starts, doing what a player would (resume: Yes; install: the same folder),
must end with "All updates installed." and every file correct.

Not part of ./test.sh (it takes a quarter of an hour). Run it on the win32 tree:
  python3 tests/win32/e2e/kill_campaign.py --exe ... (same options as main_job_e2e.py)
or through scripts/kill-campaign.sh. Prints one line per round and the count that ended
correct; screenshots and logs of failed rounds are kept in --artifacts.
"""
import argparse
import os
import random
import shutil
import sys
import tempfile
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import EXE_NAME, Failure, poll, start_xvfb  # noqa: E402
from main_job_e2e import (ERROR_STATUSES, INSTALL_FOLDER, REGISTRY_KEY, RESUME_QUESTION, MainJob,  # noqa: E402
                          client_files)


class Campaign(MainJob):
    def __init__(self, args, work, env):
        super().__init__(args, work, env)
        self.rng = random.Random(args.seed)
        self.update_round = 0

    def prepare(self):
        os.makedirs(self.host.work, exist_ok=True)
        from harness import write_client
        files = client_files(count=self.args.files, size=0)
        rng = random.Random(7)
        for relative in list(files):
            if relative.startswith("data/pack/"):
                files[relative] = rng.randint(2000, 24000)
        write_client(self.client, files)
        self.publish()
        self.host.start()
        self.prefix.ensure()
        self.forget_player()

    def drive_to_completion(self, first_exe, timeout=300):
        """Starts the launcher and answers what it asks until it reports every update installed."""
        exe = first_exe if os.path.exists(first_exe) else os.path.join(self.install_unix, EXE_NAME)
        self.launcher.start(exe)
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            for caption, text in self.launcher.dialogs():
                if text.strip() == RESUME_QUESTION:
                    self.launcher.answer(caption, "yes")
                    time.sleep(1)
                    break
            try:
                self.launcher.find_window(timeout=5)
            except Failure:
                time.sleep(0.5)
                continue
            shot = self.screen.shot("drive")
            self.screen.keep_last()
            try:
                if self.launcher.shows("All updates installed.", shot=shot):
                    return
                if self.launcher.shows("Starter ready for installation.", shot=shot):
                    self.launcher.click("start")
                    self.launcher.accept_folder_dialog()
                    continue
                for status in ERROR_STATUSES:
                    if self.launcher.shows(status, shot=shot):
                        raise Failure(f"the launcher stopped at '{status}'")
            except Failure as error:
                if "went away" not in str(error):
                    raise
            time.sleep(0.5)
        raise Failure("no 'All updates installed.' in time")

    def check_after(self):
        self.check_client_installed()
        if not self.host.unpacks(os.path.join(self.install_unix, "files")):
            raise Failure("the local list does not unpack at the end")
        if self.prefix.reg_query(REGISTRY_KEY, "Installed") not in ("0x1", "1"):
            raise Failure("Installed is not set at the end")

    def kill_at(self, delay):
        """Kills the launcher `delay` seconds from now; False when it had already finished."""
        time.sleep(delay)
        state = (len(self.client_status()[0]), os.path.exists(os.path.join(self.install_unix, "files")))
        killed = self.launcher.exists() and self.launcher.probe_run("kill").returncode == 0
        self.prefix.kill_all()
        local_list = os.path.join(self.install_unix, "files")
        if os.path.exists(local_list) and not self.host.unpacks(local_list):
            raise Failure(f"the local list does not unpack after a kill at {delay:.2f} s")
        return killed, state

    def install_round(self, span):
        self.forget_player()
        self.place_base_client()
        downloaded = self.downloaded_launcher()
        self.install_through_window(downloaded)
        delay = self.rng.uniform(0.0, span)
        killed, (correct, has_list) = self.kill_at(delay)
        self.launcher.stop()
        self.drive_to_completion(downloaded)
        self.check_after()
        self.launcher.stop()
        return f"killed {delay:5.2f} s after the folder was chosen ({correct} files, list {'yes' if has_list else 'no'})" \
            + ("" if killed else ", already ended")

    def update_round_(self, span):
        self.update_round += 1
        rng = random.Random(1000 + self.update_round)
        names = sorted(n for n in os.listdir(os.path.join(self.client, "data", "pack")))
        for name in rng.sample(names, min(100, len(names))):
            with open(os.path.join(self.client, "data", "pack", name), "wb") as out:
                out.write(rng.randbytes(rng.randint(2000, 24000)))
        time.sleep(1.1)  # a new build number is the publish time in seconds
        self.publish()
        self.launcher.start(os.path.join(self.install_unix, EXE_NAME))
        self.launcher.find_window()
        delay = self.rng.uniform(0.0, span)
        killed, (correct, _) = self.kill_at(delay)
        self.launcher.stop()
        self.drive_to_completion(os.path.join(self.install_unix, EXE_NAME))
        self.check_after()
        self.launcher.stop()
        return f"killed {delay:5.2f} s after the window showed ({correct} files correct)" + \
            ("" if killed else ", already ended")

    def calibrate(self):
        """One whole installation and one update without a kill: how long each takes."""
        self.forget_player()
        self.place_base_client()
        downloaded = self.downloaded_launcher()
        self.install_through_window(downloaded)
        started = time.monotonic()
        self.wait_launcher_at(INSTALL_FOLDER + EXE_NAME, timeout=600)
        install = time.monotonic() - started
        self.launcher.wait_status("All updates installed.", timeout=300, fail_on=ERROR_STATUSES)
        self.check_after()
        self.launcher.stop()
        return install


def main():
    parser = argparse.ArgumentParser()
    for option in ("--exe", "--probe", "--prefix", "--wine-run", "--skin", "--artifacts", "--tools"):
        parser.add_argument(option, required=True)
    parser.add_argument("--version", default="1.2.0.1")
    parser.add_argument("--kills", type=int, default=20)
    parser.add_argument("--files", type=int, default=300)
    parser.add_argument("--seed", type=int, default=int(time.time()))
    parser.add_argument("--tn")
    args = parser.parse_args()
    args.next_exe = None

    xvfb = None
    if not os.environ.get("DISPLAY"):
        xvfb, os.environ["DISPLAY"] = start_xvfb()
    work = tempfile.mkdtemp(prefix="kill-campaign-")
    campaign = Campaign(args, work, dict(os.environ))
    correct = 0
    rounds = []
    try:
        campaign.prepare()
        install_span = campaign.calibrate()
        print(f"calibration: {args.files} files install in {install_span:.1f} s (seed {args.seed})", flush=True)
        for number in range(1, args.kills + 1):
            kind = "install" if number % 2 == 1 else "update"
            started = time.monotonic()
            try:
                if kind == "install":
                    detail = campaign.install_round(install_span)
                else:
                    detail = campaign.update_round_(install_span / 3)
                correct += 1
                rounds.append((number, kind, True))
                print(f"round {number:2d} {kind:7s} ok   ({time.monotonic() - started:5.1f} s): {detail}", flush=True)
            except Exception as error:
                detail = str(error) if isinstance(error, Failure) else traceback.format_exc()
                rounds.append((number, kind, False))
                print(f"round {number:2d} {kind:7s} FAIL ({time.monotonic() - started:5.1f} s): {detail}", flush=True)
                try:
                    campaign.screen.shot(f"failure-round-{number}")
                    shutil.copytree(work, os.path.join(args.artifacts, f"round-{number}"), dirs_exist_ok=True,
                                    ignore=shutil.ignore_patterns("www", "client", "*.rgb", "render-*"))
                except Exception:
                    pass
                campaign.launcher.stop()
                if kind == "install":
                    campaign.installed = False
    except Exception as error:
        detail = str(error) if isinstance(error, Failure) else traceback.format_exc()
        print(f"FAILED: set-up: {detail}")
    finally:
        campaign.launcher.stop()
        campaign.host.stop()
        if xvfb is not None:
            xvfb.terminate()
        shutil.rmtree(work, ignore_errors=True)
    print(f"{correct} of {args.kills} rounds ended with every file correct and 'All updates installed.'")
    return 0 if correct == args.kills and len(rounds) == args.kills else 1


if __name__ == "__main__":
    sys.exit(main())
