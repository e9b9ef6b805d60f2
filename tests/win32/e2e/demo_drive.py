#!/usr/bin/env python3
"""The demo's run without a display: the launcher installs the demo client by itself.

Starts the launcher in the demo prefix (the demo's update host must be serving), waits for
"Starter ready for installation.", saves OUT/ready.png, clicks install, accepts the folder
dialog where it opens, waits for the installed launcher to report "All updates installed."
and saves OUT/installed.png. Exits non-zero, with OUT/demo-failure.png, when a step fails.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import EXE_NAME, HEIGHT, WIDTH, Failure, Launcher, Prefix, Screen, poll  # noqa: E402

ERRORS = ("The update server was not found!", "Checking the Starter version has failed!", "File list not found!")


def window_shot(launcher, screen, target):
    x, y = launcher.origin()
    shot = screen.shot("window")
    subprocess.run(["convert", shot, "-crop", f"{WIDTH}x{HEIGHT}+{x}+{y}", "+repage", target], check=True)


def main():
    parser = argparse.ArgumentParser()
    for option in ("--exe", "--prefix", "--probe", "--wine-run", "--skin", "--out"):
        parser.add_argument(option, required=True)
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix="demo-drive-")
    prefix = Prefix(args.prefix, args.wine_run, dict(os.environ))
    screen = Screen(work, prefix.env)
    launcher = Launcher(prefix, args.probe, args.skin, screen, work)
    status = 0
    try:
        launcher.start(args.exe)
        launcher.find_window()
        launcher.wait_status("Starter ready for installation.", timeout=120, fail_on=ERRORS)
        window_shot(launcher, screen, os.path.join(args.out, "ready.png"))
        print("demo: 'Starter ready for installation.': clicking INSTALL, then OK in the folder dialog")
        launcher.click("start")
        launcher.accept_folder_dialog()
        installed = "C:\\Program Files\\Tirnavel\\" + EXE_NAME
        poll("the launcher to restart from the install folder",
             lambda: (p := launcher.program_path()) is not None and p.lower() == installed.lower(),
             timeout=300, interval=0.5)
        print(f"demo: installed; the launcher restarted from {installed}")
        launcher.window = None
        launcher.find_window()
        launcher.wait_status("All updates installed.", timeout=120, fail_on=ERRORS)
        window_shot(launcher, screen, os.path.join(args.out, "installed.png"))
    except Failure as error:
        print(f"demo: {error}", file=sys.stderr)
        try:
            shutil.copy(screen.shot("failure"), os.path.join(args.out, "demo-failure.png"))
            print(f"demo: the screen at that moment: {os.path.join(args.out, 'demo-failure.png')}", file=sys.stderr)
        except Failure:
            pass
        status = 1
    finally:
        launcher.stop()
        shutil.rmtree(work, ignore_errors=True)
    return status


if __name__ == "__main__":
    sys.exit(main())
