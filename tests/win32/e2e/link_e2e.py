#!/usr/bin/env python3
"""The launcher's game-server links end to end under Wine, with the native reference peer.

An installed launcher (registry "Location"/"Installed", the client files and the host's
file list in the install folder, the host served by nginx on the test build's bootstrap
port) reaches "All updates installed." and then talks to two `starter-gameserver`
processes on 127.0.0.1:7777 and 127.0.0.2:7777, whose JSON lines are the evidence:

  greetings      both links connect and greet plainly (04 00 AA 00: a "data" greeting)
  no-client      request 5 with no game client running brings no status report
  web-links      the web-site, Discord and vote buttons open the addresses of "info" in
                 list order (a stand-in browser registered in the prefix records them)
  start          Start runs the demo client system\\TN.exe and minimises the window; the
                 next request 5 brings a status report with `Nasze` 1, TN.exe in the
                 process list and an identifier other than "ERROR"
  history        the demo client's "Write log.ini" arrives as a history report and the
                 file is gone
  reconnect      a stopped and restarted server is greeted again, plainly, within ~5 s
  flood          1,000 requests a second for 10 s: the window still answers WM_COPYDATA
                 and the launcher's thread count stays bounded
  option-ini     Start writes "UseWindowFrame" into a missing Option.ini and leaves tn.ini
                 alone; with the key it saves the "tn_frame" or "tn_noframe" resource as
                 system\\tn.ini and turns "StartupFullScreen" off for the window without frame
  close-query    closing while TN.exe runs asks; No keeps the window, Yes closes it

Every scenario is reported with its time; a failed one does not stop the others unless
they need what it should have left behind. Logs and screenshots of a failed run are kept
in --artifacts.
"""
import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import Failure, poll  # noqa: E402

ADDRESSES = ("127.0.0.1", "127.0.0.2")
GAME_PORT = 7777  # the build's game-server port (--game-port)
INSTALL = "C:\\Vantora\\"
CLOSE_TEXT = ("Close Tirnavel before you turn off the Starter, otherwise the server may kick you out! "
              "Do you want to quit anyway?")
# Window-relative centres of the picture buttons (panel at 134,606).
WEBSITE = (134 + 533 + 40, 606 + 61 + 15)
DISCORD = (134 + 610 + 41, 606 + 61 + 15)
VOTE = (134 + 112 + 31, 606 + 61 + 15)
CLOSE = (836 + 7, 268 + 7)
LINKS = {"website": "http://127.0.0.1:1/web-site", "discord": "https://127.0.0.1:1/discord",
         "votes": ["http://127.0.0.1:1/vote-one", "http://127.0.0.1:1/vote-two"]}
DEMO_TITLE = "Tirnavel (demo client)"
WINE_BROWSER = '"C:\\windows\\system32\\winebrowser.exe" "%1"'  # the prefix's own handler, put back
CHARACTERS = ["Aldric", "Brenna", "Corvin"]


class GameServer:
    """One starter-gameserver: its JSON lines, with the time each arrived, and its stdin."""

    def __init__(self, tool, address, log_dir):
        self.tool = tool
        self.address = address
        self.log_path = os.path.join(log_dir, f"gameserver-{address}.jsonl")
        self.events = []
        self.lock = threading.Lock()
        self.process = None

    def start(self):
        if harness.accepts(GAME_PORT, self.address):
            raise Failure(f"{self.address}:{GAME_PORT} is taken by another program (a demo or another run?)")
        log = open(self.log_path, "a")
        env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0")
        self.process = subprocess.Popen(
            [self.tool, "--address", self.address, "--port", str(GAME_PORT), "--status-every", "0",
             "--history-every", "0"], stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
            text=True, env=env, bufsize=1)

        def read(process=self.process):
            for line in process.stdout:
                log.write(line)
                log.flush()
                try:
                    event = json.loads(line)
                except ValueError:
                    event = {"type": "text", "text": line.strip()}
                event["at"] = time.monotonic()
                with self.lock:
                    self.events.append(event)
            log.close()
        threading.Thread(target=read, daemon=True).start()
        poll(f"the game server on {self.address} to listen", lambda: self.find(lambda e: e.get("type") == "listening"),
             timeout=10, interval=0.05)

    def mark(self):
        with self.lock:
            return len(self.events)

    def since(self, mark=0):
        with self.lock:
            return list(self.events[mark:])

    def find(self, match, mark=0):
        return next((e for e in self.since(mark) if match(e)), None)

    def wait(self, what, match, mark=0, timeout=30):
        return poll(f"{what} on {self.address}", lambda: self.find(match, mark), timeout=timeout, interval=0.1)

    def send(self, command):
        self.process.stdin.write(command + "\n")
        self.process.stdin.flush()

    def stop(self):
        if self.process is None:
            return
        if self.process.poll() is None:
            try:
                self.send("quit")
                self.process.wait(timeout=5)
            except (OSError, subprocess.TimeoutExpired):
                self.process.terminate()
                try:
                    self.process.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    self.process.kill()
                    self.process.wait()
        self.process = None


def xdo(env, *args):
    return harness.run(["xdotool", *map(str, args)], env=env)


def typed(kind):
    return lambda e: e.get("type") == kind


def launcher_pid(prefix_path):
    """The Linux pid of the launcher's Wine process in this prefix (its tasks are its threads)."""
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open(f"/proc/{name}/cmdline", "rb") as f:
                argv0 = f.read().split(b"\0")[0].decode(errors="replace").strip('"')
            if not argv0.endswith(harness.EXE_NAME):  # a Windows or, as started here, a Unix path
                continue
            with open(f"/proc/{name}/environ", "rb") as f:
                environ = f.read().split(b"\0")
            if f"WINEPREFIX={prefix_path}".encode() in environ:
                return int(name)
        except OSError:
            continue
    return None


def thread_count(pid):
    try:
        return len(os.listdir(f"/proc/{pid}/task"))
    except OSError:
        return None


class Run:
    def __init__(self, args, work):
        self.args = args
        self.work = work
        self.results = []
        self.env = dict(os.environ, WINEDLLOVERRIDES=harness.MENU_BUILDER_OFF)
        self.prefix = harness.Prefix(args.prefix, args.wine_run, self.env)
        self.screen = harness.Screen(work, self.prefix.env)
        self.launcher = harness.Launcher(self.prefix, args.probe, args.skin, self.screen, work)
        self.host = harness.UpdateHost(os.path.join(work, "host"), args.tools, port=args.http_port)
        tool = args.gameserver
        if not (os.path.isfile(tool) and os.access(tool, os.X_OK)):
            raise Failure(f"the native game server {tool} is missing: build it with 'cmake --build --preset "
                          "native-asan --target starter-gameserver' (./test.sh builds native-asan first)")
        self.servers = [GameServer(tool, address, work) for address in ADDRESSES]
        self.install_unix = None
        self.exe_unix = None
        self.urls_file = None
        self.demo = None

    def scenario(self, name, body, needs=()):
        missing = [n for n in needs if not any(r[0] == n and r[1] == "PASS" for r in self.results)]
        if missing:
            self.results.append((name, "SKIP", 0.0, "needs " + ", ".join(missing)))
            print(f"SKIP {name}: needs {', '.join(missing)}", flush=True)
            return
        started = time.monotonic()
        try:
            detail = body() or ""
            outcome = "PASS"
        except (Failure, subprocess.TimeoutExpired) as error:
            detail, outcome = str(error), "FAIL"
        except Exception as error:  # a broken check still reports and lets the others run
            detail, outcome = f"{type(error).__name__}: {error}", "FAIL"
        elapsed = time.monotonic() - started
        self.results.append((name, outcome, elapsed, detail))
        print(f"{outcome} {name} ({elapsed:.1f} s){': ' + detail if detail else ''}", flush=True)
        if outcome == "FAIL":
            try:
                self.screen.shot("failed-" + name)
            except Failure:
                pass

    # ---- set-up: an installed client, its host, a stand-in browser, two game servers
    def prepare(self):
        self.prefix.ensure()
        self.prefix.kill_all()
        client = os.path.join(self.work, "client")
        harness.write_client(client, {"data/world.dat": 300_000, "data/sounds.pak": 80_000, "readme.txt": b"demo\n"})
        os.makedirs(os.path.join(client, "system"), exist_ok=True)
        shutil.copy(self.args.demo_client, os.path.join(client, "system", self.args.client_name))
        votes = [arg for vote in LINKS["votes"] for arg in ("--vote", vote)]
        self.host.publish(client, "--website", LINKS["website"], "--discord", LINKS["discord"], *votes)
        self.host.start()

        # The installed state the installation would leave: the client's files, the host's
        # list as the local one, and the registry values.
        self.install_unix = self.prefix.unix(INSTALL)
        shutil.rmtree(self.install_unix, ignore_errors=True)
        shutil.copytree(client, self.install_unix)
        shutil.copy(os.path.join(self.host.tree, "files"), os.path.join(self.install_unix, "files"))
        self.exe_unix = os.path.join(self.install_unix, harness.EXE_NAME)
        shutil.copy(self.args.exe, self.exe_unix)
        self.prefix.reg_delete("HKCU\\Software\\Vantora")
        self.prefix.wine("reg", "add", "HKCU\\Software\\Vantora", "/v", "Location", "/t", "REG_SZ", "/d", INSTALL,
                         "/f", check=True)
        self.prefix.wine("reg", "add", "HKCU\\Software\\Vantora", "/v", "Installed", "/t", "REG_DWORD", "/d", "1",
                         "/f", check=True)

        # A stand-in browser: a shell script (Wine starts Unix programs too) that records each
        # address with its pid. Pids are handed out in the order the launcher's ShellExecute
        # calls fork, so they give the opening order even when two scripts race to the file.
        browser = os.path.join(self.work, "linkbrowser.sh")
        self.urls_file = os.path.join(self.work, "opened-urls.txt")
        with open(browser, "w") as out:
            out.write(f'#!/bin/sh\necho "$$ $1" >> "{self.urls_file}"\n')
        os.chmod(browser, 0o755)
        # Wine's HKEY_CLASSES_ROOT does not see HKCU\\Software\\Classes: the handler goes to HKLM.
        self.set_browser("Z:" + browser.replace("/", "\\") + ' "%1"')

        for server in self.servers:
            server.start()

    def set_browser(self, command):
        for scheme in ("http", "https"):
            key = f"HKLM\\Software\\Classes\\{scheme}\\shell\\open\\command"
            self.prefix.wine("reg", "add", key, "/ve", "/t", "REG_SZ", "/d", command, "/f", check=True)

    def cleanup(self):
        for server in self.servers:
            server.stop()
        if self.demo is not None and self.demo.poll() is None:
            self.demo.kill()
        self.launcher.stop()
        self.host.stop()
        self.set_browser(WINE_BROWSER)
        self.prefix.reg_delete("HKCU\\Software\\Vantora")

    # ---- scenarios
    def greetings(self):
        marks = [s.mark() for s in self.servers]
        started = time.monotonic()
        self.launcher.start(self.exe_unix)
        self.launcher.find_window()
        self.launcher.wait_status("All updates installed.", timeout=180,
                                  fail_on=("Starter ready for installation.", "File list not found!"))
        shown = time.monotonic()
        lines = []
        for server, mark in zip(self.servers, marks):
            server.wait("a connection", typed("connected"), mark, timeout=15)
            greeting = server.wait("a data greeting", lambda e: e.get("type") in ("greeting", "malformed"), mark,
                                   timeout=15)
            if greeting.get("type") != "greeting" or greeting.get("greeting") != "data":
                raise Failure(f"{server.address}: the first packet was {greeting}, not the plain data greeting "
                              "04 00 AA 00")
            request = server.wait("the answer to the greeting", typed("request"), mark, timeout=5)
            if request.get("code") != 5 or not request.get("plain"):
                raise Failure(f"{server.address}: the server's answer was {request}")
            lines.append(f"{server.address} greeted {greeting['at'] - shown:+.1f} s after the status")
        return f"'All updates installed.' after {shown - started:.1f} s; " + "; ".join(lines)

    def no_client(self):
        marks = [s.mark() for s in self.servers]
        for server in self.servers:
            server.send("5")
        for server, mark in zip(self.servers, marks):
            server.wait("request 5 to go out", lambda e: e.get("type") == "request" and e.get("code") == 5, mark)
        time.sleep(4)
        for server, mark in zip(self.servers, marks):
            report = server.find(lambda e: e.get("type") in ("status", "malformed"), mark)
            if report:
                raise Failure(f"{server.address}: with no game client running the launcher sent {report}")
        return "no status report within 4 s on either link (and none since the greeting)"

    def click_at(self, point):
        x, y = self.launcher.origin()
        env = self.prefix.env
        xdo(env, "mousemove", x + 300, y + 450)
        time.sleep(0.3)
        xdo(env, "mousemove", x + point[0], y + point[1])
        time.sleep(0.5)
        xdo(env, "click", 1)
        time.sleep(0.3)
        xdo(env, "mousemove", x + 300, y + 450)

    def opened(self):
        if not os.path.exists(self.urls_file):
            return []
        with open(self.urls_file, encoding="latin-1") as f:
            entries = [line.split(None, 1) for line in f if line.strip()]
        return [url.strip() for _, url in sorted(entries, key=lambda e: int(e[0]))]

    def web_links(self):
        expected = []
        for name, point, urls in (("web site", WEBSITE, [LINKS["website"]]), ("Discord", DISCORD, [LINKS["discord"]]),
                                  ("vote", VOTE, LINKS["votes"])):
            expected += urls
            self.click_at(point)
            try:
                poll(f"the {name} button's addresses", lambda: len(self.opened()) >= len(expected), timeout=20)
            except Failure:
                raise Failure(f"after the {name} button the stand-in browser got {self.opened()}, "
                              f"expected {expected}") from None
        time.sleep(1)
        if self.opened() != expected:
            raise Failure(f"opened {self.opened()}, expected {expected}")
        return "opened in order: " + ", ".join(expected)

    def start(self):
        rect = harness.BUTTON_START
        self.click_at((rect[0] + rect[2] // 2, rect[1] + rect[3] // 2))
        poll("the window to minimise", lambda: "iconic=1" in self.launcher.probe_run("state").stdout, timeout=20)
        poll("the demo client's window", lambda: xdo(self.prefix.env, "search", "--onlyvisible", "--name",
                                                     "^" + re.escape(DEMO_TITLE)).stdout.split(), timeout=30)
        time.sleep(1)
        details = []
        for server in self.servers:
            mark = server.mark()
            server.send("5")
            report = server.wait("a status report", lambda e: e.get("type") in ("status", "malformed"), mark,
                                 timeout=30)
            if report.get("type") != "status":
                raise Failure(f"{server.address}: {report}")
            processes = report.get("processes", [])
            tn = [p for p in processes if p.lower().endswith("\\system\\tn.exe")]
            problems = []
            if report.get("nasze") != 1:
                problems.append(f"nasze={report.get('nasze')} obce={report.get('obce')}")
            if not tn:
                problems.append("no ...\\system\\TN.exe in the process list")
            if report.get("id") in ("ERROR", "", None):
                problems.append(f"identifier {report.get('id')!r}")
            if problems:
                raise Failure(f"{server.address}: " + "; ".join(problems) + f"; report {json.dumps(report)[:1500]}")
            details.append(f"{server.address}: nasze 1 obce {report.get('obce')}, {tn[0]}, id {report.get('id')}, "
                           f"problems {report.get('problem_count')} {report.get('problems')!r}, "
                           f"{report['at'] - server.since(mark)[0]['at']:.2f} s after the request")
        return "; ".join(details)

    def history(self):
        log_ini = os.path.join(self.install_unix, "system", "log.ini")
        marks = [s.mark() for s in self.servers]
        window = harness.run(["xdotool", "search", "--onlyvisible", "--name", "^" + re.escape(DEMO_TITLE) + "$"],
                             env=self.prefix.env).stdout.split()
        how = None
        started = time.monotonic()
        if window:
            # The button lies at 20,20 (160x30) of the client area; with no window manager the
            # X window is the client area.
            xdo(self.prefix.env, "mousemove", "--window", window[0], 100, 35)
            time.sleep(0.3)
            xdo(self.prefix.env, "click", 1)
            try:
                poll("the demo client's title to say log.ini was written", lambda: harness.run(
                    ["xdotool", "search", "--name", "log.ini written"], env=self.prefix.env).stdout.split(),
                     timeout=5)
                how = "its button"
            except Failure:
                how = None
        if how is None:  # the click missed: a second demo client writes it from its command line
            self.demo = subprocess.Popen(["wine", self.prefix.unix(INSTALL + "system\\" + self.args.client_name),
                                          "--write-log"],
                                         env=self.prefix.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            how = "TN.exe --write-log"
        # The first link's worker reads and deletes the record, so exactly one link reports it.
        def reported():
            return [(server, e) for server, mark in zip(self.servers, marks) for e in server.since(mark)
                    if e.get("type") in ("history", "malformed")]
        poll("a history report", reported, timeout=20)
        poll("log.ini to be deleted", lambda: not os.path.exists(log_ini), timeout=5)
        if self.demo is not None:
            self.demo.kill()
            self.demo.wait()
            self.demo = None
        time.sleep(1)
        reports = reported()
        server, report = reports[0]
        if len(reports) != 1 or report.get("type") != "history" or report.get("characters") != CHARACTERS:
            raise Failure(f"one record gave {[(s.address, e) for s, e in reports]}")
        details = [f"{server.address} {report['characters']} after {report['at'] - started:.2f} s, the other link "
                   "none"]
        return f"written by {how}; " + "; ".join(details) + "; log.ini gone"

    def reconnect(self):
        server = self.servers[0]
        server.stop()
        time.sleep(2)  # the launcher notices the close and retries every 5 s
        mark = server.mark()
        restarted = time.monotonic()
        server.start()
        greeting = server.wait("the launcher to come back", lambda e: e.get("type") in ("greeting", "malformed"),
                               mark, timeout=20)
        took = greeting["at"] - restarted
        if greeting.get("type") != "greeting" or greeting.get("greeting") != "data":
            raise Failure(f"the first packet after the restart was {greeting}, not a plain data greeting")
        if took > 8:
            raise Failure(f"the launcher came back only after {took:.1f} s")
        request = server.wait("the answer", typed("request"), mark, timeout=5)
        if not request.get("plain"):
            raise Failure(f"the server's answer was {request}")
        # The link works scrambled again: TN.exe still runs, so request 5 brings a report.
        mark = server.mark()
        server.send("5")
        report = server.wait("a status report after reconnecting", lambda e: e.get("type") in ("status", "malformed"),
                             mark, timeout=30)
        if report.get("type") != "status":
            raise Failure(f"after reconnecting: {report}")
        return f"plain data greeting {took:.1f} s after the restart (server down for ~2 s); status report decoded"

    def flood(self):
        pid = launcher_pid(self.prefix.path)
        if pid is None:
            seen = []
            for name in filter(str.isdigit, os.listdir("/proc")):
                try:
                    with open(f"/proc/{name}/cmdline", "rb") as f:
                        cmdline = f.read().replace(b"\0", b"|").decode(errors="replace")
                except OSError:
                    continue
                if "Starter" in cmdline:
                    seen.append(f"{name}: {cmdline}")
            raise Failure("the launcher's Wine process was not found in /proc; candidates: " + "; ".join(seen))
        baseline = thread_count(pid)
        server = self.servers[0]
        mark = server.mark()
        counts, answers, slowest = [], 0, 0.0
        stop = threading.Event()

        def feed():
            # 1,000 requests a second for 10 s, in 100 batches of 100 lines (10 ms apart).
            started = time.monotonic()
            for batch in range(1000):
                if stop.is_set():
                    return
                server.send("\n".join(["5"] * 10))
                delay = started + (batch + 1) * 0.01 - time.monotonic()
                if delay > 0:
                    time.sleep(delay)
        def sample():  # short-lived report workers are caught by sampling often
            while not stop.is_set():
                counts.append(thread_count(pid) or 0)
                time.sleep(0.005)
        feeder = threading.Thread(target=feed)
        sampler = threading.Thread(target=sample)
        flood_started = time.monotonic()
        feeder.start()
        sampler.start()
        try:
            while feeder.is_alive():
                asked = time.monotonic()
                answer = self.launcher.probe_run("copydata", "C:\\flood", timeout=30)
                took = time.monotonic() - asked
                slowest = max(slowest, took)
                if answer.returncode != 0 or "answer 2006" not in answer.stdout:
                    raise Failure(f"during the flood WM_COPYDATA answered {answer.stdout.strip()!r}")
                answers += 1
                time.sleep(0.2)
        finally:
            stop.set()
            feeder.join()
            sampler.join()
        flood_time = time.monotonic() - flood_started
        time.sleep(3)
        counts.append(thread_count(pid) or 0)
        events = server.since(mark)
        sent = len([e for e in events if e.get("type") == "request"])
        reports = len([e for e in events if e.get("type") == "status"])
        malformed = [e for e in events if e.get("type") == "malformed"]
        dropped = len([e for e in events if "dropped" in str(e.get("reason", ""))])
        detail = (f"{sent} requests sent in {flood_time:.1f} s ({dropped} dropped by the server), {reports} status "
                  f"reports decoded, threads {baseline} before, max {max(counts)} during ({len(counts)} samples), "
                  f"{counts[-1]} 3 s after; "
                  f"{answers} WM_COPYDATA probes answered, slowest {slowest:.2f} s")
        if malformed:
            raise Failure(f"{len(malformed)} malformed packets, first {malformed[0]}; {detail}")
        if max(counts) > baseline + 16:
            raise Failure(f"the thread count grew without bound: {detail}")
        if sent < 5000:
            raise Failure(f"the flood did not go out: {detail}")
        return detail

    def ini_video(self, path):
        """{key lower-cased: value} of section "Video" of an INI file, None when it is missing."""
        if not os.path.exists(path):
            return None
        values, section = {}, None
        with open(path, encoding="latin-1") as f:
            for line in f:
                line = line.strip()
                if line.startswith("[") and line.endswith("]"):
                    section = line[1:-1].lower()
                elif section == "video" and "=" in line:
                    key, value = line.split("=", 1)
                    values[key.strip().lower()] = value.strip()
        return values

    def option_ini(self):
        """The window-mode cases of Start: no key (left by the first Start), frame, no frame."""
        system = os.path.join(self.install_unix, "system")
        option, tn_ini = os.path.join(system, "Option.ini"), os.path.join(system, "tn.ini")
        # The first Start ran with no Option.ini: the key was written, tn.ini left alone.
        video = self.ini_video(option)
        if video is None or video.get("usewindowframe") != "True":
            raise Failure(f"after a Start with no Option.ini its Video section is {video}")
        if os.path.exists(tn_ini):
            raise Failure("a Start with no UseWindowFrame key wrote system\\tn.ini")
        details = ["no file: UseWindowFrame=True written, tn.ini untouched"]
        cases = (("True", "True", "tn_frame", "True"), ("False", "True", "tn_noframe", "False"),
                 ("FALSE", "false", "tn_noframe", "false"))
        for frame, full_screen, blob, full_screen_after in cases:
            with open(option, "w", newline="\r\n") as out:
                out.write(f"[Video]\nUseWindowFrame={frame}\nStartupFullScreen={full_screen}\n")
            if os.path.exists(tn_ini):
                os.remove(tn_ini)
            with open(os.path.join(self.args.skin, blob), "rb") as f:
                expected = f.read()
            self.prefix.wine(self.exe_unix, "--from-a-second-start", timeout=30)
            poll("the window to come back", lambda: "iconic=0" in self.launcher.probe_run("state").stdout, timeout=20)
            self.launcher.find_window(timeout=20)
            rect = harness.BUTTON_START
            self.click_at((rect[0] + rect[2] // 2, rect[1] + rect[3] // 2))
            poll("the window to minimise", lambda: "iconic=1" in self.launcher.probe_run("state").stdout,
                 timeout=20)
            poll("system\\tn.ini", lambda: os.path.exists(tn_ini) and os.path.getsize(tn_ini) == len(expected),
                 timeout=10)
            with open(tn_ini, "rb") as f:
                if f.read() != expected:
                    raise Failure(f"UseWindowFrame={frame}: system\\tn.ini is not the {blob} resource")
            video = self.ini_video(option)
            if video.get("usewindowframe") != frame or video.get("startupfullscreen") != full_screen_after:
                raise Failure(f"UseWindowFrame={frame}, StartupFullScreen={full_screen}: Video became {video}")
            details.append(f"UseWindowFrame={frame} StartupFullScreen={full_screen}: {blob}, "
                           f"StartupFullScreen={video.get('startupfullscreen')}")
        return "; ".join(details)

    def close_query(self):
        # A second start brings the minimised window back to the front.
        self.prefix.wine(self.exe_unix, "--from-a-second-start", timeout=30)
        poll("the window to come back", lambda: "iconic=0" in self.launcher.probe_run("state").stdout, timeout=20)
        self.launcher.find_window(timeout=20)
        process = self.launcher.processes[-1][0]
        self.click_at(CLOSE)
        caption, text = self.launcher.wait_dialog("Vantora Starter", timeout=20)
        if text != CLOSE_TEXT:
            raise Failure(f"the close query says {text!r}")
        self.launcher.answer("Vantora Starter", "no")
        poll("the query to go", lambda: not self.launcher.dialogs(), timeout=10)
        time.sleep(1)
        if process.poll() is not None or not self.launcher.exists():
            raise Failure("No closed the launcher")
        self.click_at(CLOSE)
        self.launcher.wait_dialog("Vantora Starter", timeout=20)
        marks = [s.mark() for s in self.servers]
        self.launcher.answer("Vantora Starter", "yes")
        poll("the launcher to end after Yes", lambda: process.poll() is not None, timeout=30)
        closed = [s.address for s, mark in zip(self.servers, marks)
                  if s.wait("the link to close", typed("closed"), mark, timeout=10)]
        return f"asked with the exact text; No kept the window; Yes ended it (exit {process.returncode}); " \
               f"links closed on {', '.join(closed)}"

    def run_all(self):
        self.scenario("greetings", self.greetings)
        self.scenario("no-client", self.no_client, needs=("greetings",))
        self.scenario("web-links", self.web_links, needs=("greetings",))
        self.scenario("start", self.start, needs=("greetings",))
        self.scenario("history", self.history, needs=("start",))
        self.scenario("reconnect", self.reconnect, needs=("start",))
        self.scenario("flood", self.flood, needs=("start",))
        self.scenario("option-ini", self.option_ini, needs=("start",))
        self.scenario("close-query", self.close_query, needs=("start",))


def main():
    parser = argparse.ArgumentParser()
    for option in ("--exe", "--probe", "--demo-client", "--prefix", "--wine-run", "--skin", "--tools",
                   "--gameserver", "--artifacts"):
        parser.add_argument(option, required=True)
    # The launcher starts "system\\TN.exe" but counts a client as its own only when the image
    # path equals install folder + "system\\tn.exe" exactly, case included; a client stored as
    # "TN.exe" is reported as foreign (Obce 1, Nasze 0). The file is stored in lower case here.
    parser.add_argument("--client-name", default="tn.exe", help="the demo client's file name in system\\")
    parser.add_argument("--http-port", type=int, default=8765, help="the build's bootstrap port on 127.0.0.1")
    parser.add_argument("--game-port", type=int, default=7777, help="the build's game-server port")
    args = parser.parse_args()
    global GAME_PORT
    GAME_PORT = args.game_port
    for path, what in ((args.exe, "the launcher"), (args.probe, "the probe"), (args.demo_client, "the demo client")):
        if not os.path.isfile(path):
            raise SystemExit(f"{what} {path} is missing: build the win32 preset first")

    xvfb = None
    if not os.environ.get("DISPLAY"):
        xvfb, os.environ["DISPLAY"] = harness.start_xvfb()
    work = tempfile.mkdtemp(prefix="link-e2e-")
    run = None
    try:
        run = Run(args, work)
        run.prepare()
        run.run_all()
    except (Failure, subprocess.TimeoutExpired) as error:
        print(f"FAIL set-up: {error}", flush=True)
        if run is not None:
            run.results.append(("set-up", "FAIL", 0.0, str(error)))
    finally:
        if run is not None:
            try:
                run.cleanup()
            except Exception as error:
                print(f"clean-up: {error}")
        if xvfb is not None:
            xvfb.terminate()

    results = run.results if run is not None else [("set-up", "FAIL", 0.0, "")]
    failed = [r for r in results if r[1] != "PASS"]
    print("\nsummary:")
    for name, outcome, elapsed, _ in results:
        print(f"  {outcome:4} {name:12} {elapsed:6.1f} s")
    if failed:
        shutil.rmtree(args.artifacts, ignore_errors=True)
        shutil.copytree(work, args.artifacts, ignore=shutil.ignore_patterns("host"))
        print(f"logs and screenshots: {args.artifacts}")
    shutil.rmtree(work, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
