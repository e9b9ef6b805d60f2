#!/usr/bin/env python3
"""The launcher end to end under Wine on an X display.

Starts the program, then drives it with xdotool and judges it from screenshots
(ImageMagick) and from a probe program that looks at the window through Win32:
the window is centred at 970x780, see-through where the frame is transparent and
opaque over the bar, shows the version line and the status that the start-up check
leaves (--expect-status), swaps the close and
minimise pictures on hover, moves on a left drag but not on a right drag, minimises,
is brought back by a second start (which exits 0 at once), answers WM_COPYDATA with
2006 and closes with its close button.

Uses the DISPLAY it is given, or starts its own Xvfb. Screenshots of a failed run are
kept in --artifacts. Prints the time per composition the program logged.
"""
import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import HEIGHT, MENU_BUILDER_OFF, PANEL, WIDTH, WINDOW_NAME, Failure, poll, run, start_xvfb  # noqa: E402

# Window-relative rectangles (left, top, width, height).
CLOSE = (836, 268, 15, 14)
MINIMISE = (816, 264, 20, 19)
# The middle of the two centred labels, clear of the picture buttons beside them.
LABEL_STATUS = (PANEL[0] + 180, PANEL[1] + 35, 345, 12)
LABEL_VERSION = (PANEL[0] + 180, PANEL[1] + 62, 345, 14)
BAR_SAMPLE = (PANEL[0] + 300, PANEL[1] + 8)  # bar background, under no label
DRAG_POINT = (PANEL[0] + 5, PANEL[1] + 40)   # Image_Tlo and nothing above it
BACKDROPS = ("#20C040", "#C04020")
# The status line's text is judged by the width of its ink (the label is centred): the
# shortest and longest ink, in pixels, of each status the start-up check can leave.
#   loading:     "Loading..." (about 50 px)
#   unreachable: "The update server was not found!" (about 175 px), the bootstrap address
#                of the test build is on loopback, where nothing listens
STATUS_INK = {"loading": (20, 90), "unreachable": (130, 345)}


class Screen(harness.Screen):
    """The shared screen, with single pixels and a one-colour desktop behind the window."""

    def pixel(self, path, x, y):
        return tuple(self.region(path, x, y, 1, 1))

    def backdrop(self, colour):
        """Paints the root window one colour (no xsetroot on Debian's Xvfb setup)."""
        image = os.path.join(self.shots_dir, "backdrop.png")
        run(["convert", "-size", "16x16", f"xc:{colour}", image], env=self.env)
        run(["display", "-window", "root", image], env=self.env, timeout=20)
        want = tuple(int(colour[i:i + 2], 16) for i in (1, 3, 5))
        poll(f"backdrop {colour}", lambda: self.pixel(self.shot("backdrop"), 0, 0) == want, timeout=10)


def picture_alpha(skin, name):
    """Alpha plane of a skin picture as (width, bytes)."""
    path = os.path.join(skin, name + ".png")
    size = run(["identify", "-format", "%w %h", path]).stdout.split()
    result = subprocess.run(["convert", path, "-alpha", "extract", "-depth", "8", "gray:-"], capture_output=True)
    if len(size) != 2 or result.returncode != 0 or len(result.stdout) != int(size[0]) * int(size[1]):
        raise Failure(f"could not read the alpha plane of {path} (exit {result.returncode})")
    return int(size[0]), result.stdout


def picture_rgb(skin, name, left, top, width, height):
    path = os.path.join(skin, name + ".png")
    result = subprocess.run(
        ["convert", path, "-background", "black", "-alpha", "remove", "-crop", f"{width}x{height}+{left}+{top}",
         "+repage", "-depth", "8", "rgb:-"], capture_output=True)
    if result.returncode != 0 or len(result.stdout) != width * height * 3:
        raise Failure(f"could not read {width}x{height}+{left}+{top} of {path} (exit {result.returncode}, "
                      f"{len(result.stdout)} bytes): {result.stderr.decode(errors='replace').strip()}")
    return result.stdout


def differing_pixels(a, b, threshold=40):
    """Pixels of two equally sized RGB regions that differ by more than `threshold`."""
    if len(a) != len(b) or len(a) == 0 or len(a) % 3 != 0:
        raise Failure(f"cannot compare regions of {len(a)} and {len(b)} bytes")
    count = 0
    for i in range(0, len(a), 3):
        if max(abs(a[i] - b[i]), abs(a[i + 1] - b[i + 1]), abs(a[i + 2] - b[i + 2])) > threshold:
            count += 1
    return count


class Starter:
    def __init__(self, args, env, log_dir):
        self.args = args
        self.env = env
        self.log = open(os.path.join(log_dir, "starter.log"), "w")
        self.process = subprocess.Popen([args.wine_run, "--prefix", args.prefix, args.exe], env=env,
                                        stdout=self.log, stderr=subprocess.STDOUT, start_new_session=True)
        self.window = None

    def find_window(self, timeout=300):
        def found():
            result = run(["xdotool", "search", "--name", WINDOW_NAME], env=self.env)
            ids = result.stdout.split()
            return ids[0] if ids else None
        self.window = poll("the launcher's window", found, timeout=timeout, interval=0.25)
        return self.window

    def geometry(self):
        last_error = []

        def ask():
            result = run(["xdotool", "getwindowgeometry", "--shell", self.window], env=self.env)
            values = dict(line.split("=", 1) for line in result.stdout.split() if "=" in line)
            if not all(key in values for key in ("X", "Y", "WIDTH", "HEIGHT")):
                last_error[:] = [result.stderr.strip()]
                # Wine may replace the X window behind the same Windows window (the id
                # then answers BadWindow): look it up again by its name.
                found = run(["xdotool", "search", "--onlyvisible", "--name", WINDOW_NAME],
                            env=self.env).stdout.split()
                if found:
                    self.window = found[-1]
                return None
            return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])
        try:
            # xdotool now and then misses a window that is being moved, or the window was
            # replaced; ask again.
            return poll("the window's geometry", ask, timeout=5)
        except Failure as error:
            raise Failure(f"{error}: {' '.join(last_error)}") from None

    def wine(self, *args, timeout=20):
        env = dict(self.env, WINEPREFIX=self.args.prefix, WINEARCH="win32", WINEDEBUG="-all",
                   WINEDLLOVERRIDES=MENU_BUILDER_OFF)
        return subprocess.run(["wine", *args], env=env, capture_output=True, text=True, timeout=timeout)

    def state(self):
        result = self.wine(self.args.probe, "state")
        return dict(item.split("=") for item in result.stdout.split() if "=" in item)

    def stop(self):
        if self.process.poll() is None:
            try:
                os.killpg(self.process.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, signal.SIGKILL)
        self.log.close()


def xdo(env, *args):
    result = run(["xdotool", *map(str, args)], env=env)
    if result.returncode != 0:
        raise Failure(f"xdotool {' '.join(map(str, args))}: {result.stderr.strip()}")


def ink_span(seen, bare, width, height, threshold=24):
    """Columns from the first to the last one where `seen` differs from `bare`."""
    columns = [x for x in range(width)
               if any(max(abs(seen[i] - bare[i]) for i in range(p, p + 3)) > threshold
                      for p in ((y * width + x) * 3 for y in range(height)))]
    return columns[-1] - columns[0] + 1 if columns else 0


def check_status(starter, screen, skin, expected):
    """Waits until the status line settles on text of the expected width."""
    lx, ly, lw, lh = LABEL_STATUS
    bare = picture_rgb(skin, "bar", lx - PANEL[0], ly - PANEL[1], lw, lh)
    low, high = STATUS_INK[expected]
    spans = []

    def settled():
        x, y = starter.geometry()[:2]
        seen = screen.region(screen.shot("status"), x + lx, y + ly, lw, lh)
        spans.append(ink_span(seen, bare, lw, lh))
        return len(spans) >= 2 and spans[-1] == spans[-2] and low <= spans[-1] <= high
    try:
        poll(f"the status line to show its {expected} text", settled, timeout=30, interval=0.5)
    except Failure as error:
        raise Failure(f"{error}: its ink was {spans[-3:]} px wide, expected {low} to {high}") from None
    print(f"ok: the status line shows the {expected} text ({spans[-1]} px of ink)")


def check_all(starter, screen, env, skin, expected_status):
    window = starter.find_window()
    screen_size = run(["xdotool", "getdisplaygeometry"], env=env).stdout.split()
    screen_w, screen_h = int(screen_size[0]), int(screen_size[1])

    # Centred at the design size.
    def sized():
        geometry = starter.geometry()
        return geometry if geometry[2:] == (WIDTH, HEIGHT) else None
    x, y, w, h = poll("the window's final geometry", sized)
    want = ((screen_w - WIDTH) // 2, (screen_h - HEIGHT) // 2)
    if abs(x - want[0]) > 1 or abs(y - want[1]) > 1:
        raise Failure(f"window at {x},{y}, expected centred at {want[0]},{want[1]}")
    print(f"ok: window {w}x{h} centred at {x},{y}")

    # See-through where the frame is transparent, opaque over the bar.
    frame_width, frame_alpha = picture_alpha(skin, "frame")
    candidates = [(10, 10), (WIDTH - 10, 10), (10, HEIGHT - 10), (WIDTH - 10, HEIGHT - 10), (WIDTH // 2, 5)]
    clear = next((p for p in candidates if frame_alpha[p[1] * frame_width + p[0]] == 0), None)
    if clear is None:
        raise Failure("the frame picture has no transparent corner to look through")
    bar_expected = picture_rgb(skin, "bar", BAR_SAMPLE[0] - PANEL[0], BAR_SAMPLE[1] - PANEL[1], 1, 1)
    bar_seen = []
    for colour in BACKDROPS:
        screen.backdrop(colour)
        want_rgb = tuple(int(colour[i:i + 2], 16) for i in (1, 3, 5))
        def over_backdrop():
            shot = screen.shot("backdrop-" + colour[1:])
            return shot if screen.pixel(shot, x + clear[0], y + clear[1]) == want_rgb else None
        shot = poll("the window over the new backdrop", over_backdrop)
        bar_seen.append(screen.pixel(shot, x + BAR_SAMPLE[0], y + BAR_SAMPLE[1]))
    if bar_seen[0] != bar_seen[1]:
        raise Failure(f"the bar shows the backdrop through it: {bar_seen}")
    if differing_pixels(bytes(bar_seen[0]), bar_expected) != 0:
        raise Failure(f"the bar shows {bar_seen[0]}, its picture has {tuple(bar_expected)}")
    print(f"ok: transparent frame at {clear} shows the desktop; the bar is opaque")

    # "Loading..." and the version line are drawn over the bar's picture.
    shot = screen.shot("labels")
    for name, (lx, ly, lw, lh) in (("Label_Status", LABEL_STATUS), ("Label_Wersja", LABEL_VERSION)):
        seen = screen.region(shot, x + lx, y + ly, lw, lh)
        bare = picture_rgb(skin, "bar", lx - PANEL[0], ly - PANEL[1], lw, lh)
        changed = differing_pixels(seen, bare, threshold=24)
        if changed < 15:
            raise Failure(f"{name} shows no text ({changed} pixels differ from the bare bar)")
        print(f"ok: {name} has text ({changed} pixels of ink)")
    check_status(starter, screen, skin, expected_status)

    # Hover pictures of close and minimise.
    xdo(env, "mousemove", x + 300, y + 450)
    for name, (bx, by, bw, bh) in (("close", CLOSE), ("minimise", MINIMISE)):
        region = (x + bx, y + by, bw, bh)
        before = screen.region(screen.shot(name + "-normal"), *region)
        xdo(env, "mousemove", x + bx + bw // 2, y + by + bh // 2)
        poll(f"the {name} hover picture",
             lambda: screen.region(screen.shot(name + "-hover"), *region) != before, timeout=5)
        xdo(env, "mousemove", x + 300, y + 450)
        poll(f"the {name} picture after leaving",
             lambda: screen.region(screen.shot(name + "-left"), *region) == before, timeout=5)
        print(f"ok: {name} changes its picture on hover and back on leave")

    # A left drag on the background moves the window; a right drag does not.
    def drag(button, dx, dy):
        px, py = starter.geometry()[:2]
        xdo(env, "mousemove", px + DRAG_POINT[0], py + DRAG_POINT[1])
        xdo(env, "mousedown", button)
        for _ in range(5):
            xdo(env, "mousemove_relative", "--", dx // 5, dy // 5)
            time.sleep(0.05)
        xdo(env, "mouseup", button)
        time.sleep(0.3)
        return px, py

    px, py = drag(1, 60, 40)
    poll("the window to follow a left drag", lambda: starter.geometry()[:2] == (px + 60, py + 40), timeout=5)
    print("ok: a left drag moves the window")
    px, py = drag(3, 60, 40)
    time.sleep(0.5)
    if starter.geometry()[:2] != (px, py):
        raise Failure(f"a right drag moved the window to {starter.geometry()[:2]}")
    print("ok: a right drag leaves it in place")

    def press(name, button):
        """Clicks a picture button once the window shows that it has the mouse."""
        bx, by, bw, bh = button
        gx, gy = starter.geometry()[:2]
        region = (gx + bx, gy + by, bw, bh)
        xdo(env, "mousemove", gx + 300, gy + 450)
        time.sleep(0.2)
        before = screen.region(screen.shot(name + "-before-press"), *region)
        xdo(env, "mousemove", gx + bx + bw // 2, gy + by + bh // 2)
        poll(f"the {name} hover picture before pressing",
             lambda: screen.region(screen.shot(name + "-hover"), *region) != before, timeout=5)
        xdo(env, "click", 1)

    # Minimise, then a second start brings it back to the front and exits at once.
    press("minimise", MINIMISE)
    poll("the window to minimise", lambda: starter.state().get("iconic") == "1", timeout=5)
    print("ok: minimise minimises")
    started = time.monotonic()
    second = starter.wine(starter.args.exe, "--from-a-second-start")
    elapsed = time.monotonic() - started
    if second.returncode != 0:
        raise Failure(f"the second start exited with {second.returncode}")
    if elapsed > 2.0:
        raise Failure(f"the second start took {elapsed:.2f} s")
    poll("the first window to come back to the front",
         lambda: (s := starter.state()).get("iconic") == "0" and s.get("foreground") == "1", timeout=5)
    print(f"ok: a second start exits 0 after {elapsed:.2f} s and brings the window to the front")

    # Any program that sends WM_COPYDATA gets 2006.
    answer = starter.wine(starter.args.probe, "copydata", "C:\\some parameter")
    if answer.returncode != 0 or "answer 2006" not in answer.stdout:
        raise Failure(f"WM_COPYDATA answered: {answer.stdout.strip()} (exit {answer.returncode})")
    print("ok: WM_COPYDATA is answered with 2006")

    # The close button closes the window and ends the program.
    press("close", CLOSE)
    code = poll("the program to end after close", lambda: starter.process.poll() is not None, timeout=15)
    if starter.process.returncode != 0:
        raise Failure(f"the program ended with {starter.process.returncode}")
    print("ok: close closes the window and the program ends with 0")
    return code


def main():
    parser = argparse.ArgumentParser()
    for option in ("--exe", "--probe", "--prefix", "--wine-run", "--skin", "--artifacts"):
        parser.add_argument(option, required=True)
    parser.add_argument("--expect-status", choices=sorted(STATUS_INK), default="unreachable")
    args = parser.parse_args()

    xvfb = None
    if not os.environ.get("DISPLAY"):
        xvfb, os.environ["DISPLAY"] = start_xvfb()
    env = dict(os.environ, WINEDLLOVERRIDES=MENU_BUILDER_OFF)
    work = tempfile.mkdtemp(prefix="starter-e2e-")
    timing_log = os.path.join(work, "timing.log")
    env["VANTORA_STARTER_TIMING_LOG"] = timing_log
    screen = Screen(work, env)
    starter = None
    failed = None
    try:
        starter = Starter(args, env, work)
        check_all(starter, screen, env, args.skin, args.expect_status)
    except (Failure, subprocess.TimeoutExpired) as error:
        failed = str(error)
    except Exception as error:  # a broken check must still leave its screenshots
        failed = f"{type(error).__name__}: {error}"
    if failed:
        try:
            screen.shot("failure")
        except Exception as error:
            print(f"no screenshot of the failure: {error}")
    if starter is not None:
        starter.stop()
    if xvfb is not None:
        xvfb.terminate()

    if os.path.exists(timing_log):
        times = [float(line.split()[1]) for line in open(timing_log) if line.startswith("compose ")]
        if times:
            print(f"composition: {len(times)} runs, median {statistics.median(times):.2f} ms, "
                  f"min {min(times):.2f} ms, max {max(times):.2f} ms")
    if failed:
        shutil.rmtree(args.artifacts, ignore_errors=True)
        shutil.copytree(work, args.artifacts)
        print(f"FAILED: {failed}\nscreenshots and logs: {args.artifacts}")
        shutil.rmtree(work, ignore_errors=True)
        return 1
    shutil.rmtree(work, ignore_errors=True)
    print("all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
