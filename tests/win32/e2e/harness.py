"""Pieces shared by the launcher's end-to-end runs under Wine (tests, kill campaign, demo).

- UpdateHost: a client folder published with the native `starter-host publish` and served
  by the system nginx on loopback at the address the launcher's bootstrap uses
  (http://127.0.0.1:PORT/starter/host), with an access log to see what was fetched.
- Prefix: a Wine prefix of the run's own (Wine's menu builder off), its registry and paths.
- Launcher: the launcher's window on the X display, read through screenshots and the probe
  program (starter_probe.exe): the status and version lines are compared with what the
  window's own label drawing gives for an expected text, the buttons with their pictures.

Everything runs on loopback and in folders of the run; nothing is left running.
"""
import functools
import hashlib
import os
import random
import shutil
import signal
import socket
import subprocess
import tempfile
import time

WINDOW_NAME = "^Vantora Starter$"
WIDTH, HEIGHT = 970, 780
PANEL = (134, 606)
# Window-relative rectangles (left, top, width, height) of the design.
LABEL_STATUS = (PANEL[0] + 146, PANEL[1] + 35, 411, 14)
LABEL_VERSION = (PANEL[0] + 146, PANEL[1] + 62, 411, 14)
# The part of a label that nothing else covers: the gauge's top rows lie under the status
# line's last two, the step count (right-aligned, growing to the left) over its right end,
# the vote and web-site pictures over the version line's ends.
STATUS_CLEAR = (0, 0, 380, 12)
VERSION_CLEAR = (30, 0, 356, 14)
BUTTON_START = (406, 686, 160, 36)
BUTTON_REPAIR = (PANEL[0] + 17, PANEL[1] + 62, 98, 29)
START_PICTURES = ("start", "start_Over", "start_Down", "install", "install_Over", "install_Down", "disabled")
REPAIR_PICTURES = ("check", "check_Over", "check_Down", "check_Disabled")
# Shortcuts the program saves must stay inside the prefix: Wine's menu builder is off.
MENU_BUILDER_OFF = "mscoree,mshtml=;winemenubuilder.exe=d"
NGINX_CANDIDATES = ("/usr/sbin/nginx", "/usr/local/sbin/nginx", "/usr/bin/nginx")
EXE_NAME = "Tirnavel Vantora - Starter.exe"
SHORTCUT = "Tirnavel Orvandale.lnk"


class Failure(Exception):
    pass


def run(args, **kwargs):
    return subprocess.run([str(a) for a in args], capture_output=True, text=True, **kwargs)


def poll(what, check, timeout=10.0, interval=0.2):
    deadline = time.monotonic() + timeout
    while True:
        result = check()
        if result:
            return result
        if time.monotonic() > deadline:
            raise Failure(f"timed out after {timeout:.0f} s waiting for {what}")
        time.sleep(interval)


def md5(path):
    with open(path, "rb") as f:
        return hashlib.md5(f.read()).hexdigest()


def snapshot(folder):
    """{relative path: md5} of every file under folder."""
    result = {}
    for base, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(base, name)
            result[os.path.relpath(path, folder)] = md5(path)
    return result


def accepts(port, host="127.0.0.1"):
    try:
        with socket.create_connection((host, port), timeout=0.3):
            return True
    except OSError:
        return False


# ---- the client and its host ---------------------------------------------------------

def write_client(folder, files, seed=1):
    """Writes {relative path: size or bytes} under folder; sizes get random bytes."""
    rng = random.Random(seed)
    for relative, content in files.items():
        path = os.path.join(folder, *relative.split("/"))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if isinstance(content, int):
            content = rng.randbytes(content)
        with open(path, "wb") as out:
            out.write(content)


class UpdateHost:
    """nginx on 127.0.0.1:port serving www/; the published tree is www/starter/, so the
    bootstrap file "host" of the tree is at /starter/host, where the launcher looks."""

    def __init__(self, work, tools_dir, port=8765):
        self.work = work
        self.port = port
        self.www = os.path.join(work, "www")
        self.tree = os.path.join(self.www, "starter")
        self.url = f"http://127.0.0.1:{port}/starter/"
        self.access_log = os.path.join(work, "access.log")
        self.tool = os.path.join(tools_dir, "starter-host")
        if not os.access(self.tool, os.X_OK):
            raise Failure(f"the native host tool {self.tool} is missing: build it with "
                          "'cmake --build --preset native-asan --target starter-host' "
                          "(./test.sh builds native-asan first), or pass --tools")
        os.makedirs(self.www, exist_ok=True)
        os.chmod(work, 0o755)
        self.nginx = None
        self.rate = None
        self.mark_at = 0

    def host_tool(self, *args, check=True):
        env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0")
        result = run([self.tool, *map(str, args)], env=env)
        if check and result.returncode != 0:
            raise Failure(f"starter-host {' '.join(map(str, args))}: exit {result.returncode}\n"
                          f"{result.stdout}{result.stderr}")
        return result

    def publish(self, client, *options):
        self.host_tool("publish", client, "--out", self.tree, "--host-url", self.url,
                       "--bootstrap-url", self.url + "host", *options)
        if not os.path.isfile(os.path.join(self.tree, "host")):
            raise Failure("the published tree has no bootstrap file 'host'")
        for base, dirs, names in os.walk(self.www):
            for name in dirs + names:
                os.chmod(os.path.join(base, name), 0o755 if name in dirs else 0o644)

    def list_entries(self, packed_list):
        """The sections of a packed file list as [{key: value}], in section order."""
        unpacked = packed_list + ".ini"
        self.host_tool("unpack", packed_list, unpacked)
        sections = {}
        current = None
        with open(unpacked, encoding="latin-1") as text:
            for line in text:
                line = line.strip()
                if line.startswith("[") and line.endswith("]"):
                    current = sections.setdefault(line[1:-1], {})
                elif "=" in line and current is not None:
                    key, value = line.split("=", 1)
                    current[key.lower()] = value
        os.remove(unpacked)
        return [sections[str(i)] for i in range(len(sections)) if str(i) in sections]

    def unpacks(self, packed_list):
        """True when a packed list unpacks completely (the native tool's own check)."""
        out = packed_list + ".check"
        result = self.host_tool("unpack", packed_list, out, check=False)
        if os.path.exists(out):
            os.remove(out)
        return result.returncode == 0

    def _config(self):
        rate = f"limit_rate {self.rate};" if self.rate else ""
        return f"""daemon off;
master_process off;
worker_processes 1;
pid {self.work}/nginx.pid;
error_log {self.work}/error.log warn;
events {{ worker_connections 256; }}
http {{
  log_format plain '$request_uri $status $body_bytes_sent';
  access_log {self.access_log} plain flush=100ms buffer=4k;
  client_body_temp_path {self.work}/client_body;
  proxy_temp_path {self.work}/proxy;
  fastcgi_temp_path {self.work}/fastcgi;
  uwsgi_temp_path {self.work}/uwsgi;
  scgi_temp_path {self.work}/scgi;
  default_type application/octet-stream;
  server {{
    listen 127.0.0.1:{self.port};
    server_name localhost;
    root "{self.www}";
    # Archives may be slowed down, so that a run can be stopped in the middle.
    location /starter/ {{ {rate} }}
    location = /starter/host {{ }}
    location = /starter/info {{ }}
    location = /starter/files {{ }}
  }}
}}
"""

    def start(self, rate=None):
        """Starts nginx; `rate` (e.g. "200k") slows down every archive download."""
        self.stop()
        self.rate = rate
        binary = next((c for c in NGINX_CANDIDATES if os.access(c, os.X_OK)), None)
        if binary is None:
            raise Failure("nginx is not installed")
        deadline = time.monotonic() + 60
        while accepts(self.port):
            if time.monotonic() > deadline:
                raise Failure(f"127.0.0.1:{self.port}, the test build's update host port, is taken by another "
                              "program (a demo or another test run?)")
            time.sleep(1)
        conf = os.path.join(self.work, "nginx.conf")
        with open(conf, "w") as out:
            out.write(self._config())
        self.nginx = subprocess.Popen([binary, "-p", self.work + "/", "-c", conf, "-e", f"{self.work}/error.log"],
                                      stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                      stderr=subprocess.DEVNULL)
        try:
            poll("nginx to listen", lambda: self.nginx.poll() is not None or accepts(self.port), timeout=10,
                 interval=0.05)
        except Failure:
            pass
        if self.nginx.poll() is not None or not accepts(self.port):
            log = open(os.path.join(self.work, "error.log")).read() if os.path.exists(
                os.path.join(self.work, "error.log")) else ""
            self.stop()
            raise Failure("nginx did not start:\n" + log)

    def stop(self):
        if self.nginx is not None and self.nginx.poll() is None:
            self.nginx.terminate()
            try:
                self.nginx.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.nginx.kill()
                self.nginx.wait()
        self.nginx = None

    def mark(self):
        """Later calls of `requests` see only what was fetched after this point."""
        time.sleep(0.3)  # the log is flushed every 100 ms
        self.mark_at = os.path.getsize(self.access_log) if os.path.exists(self.access_log) else 0

    def requests(self):
        """[(path, status)] fetched since the last mark."""
        time.sleep(0.3)
        if not os.path.exists(self.access_log):
            return []
        with open(self.access_log, "rb") as log:
            log.seek(self.mark_at)
            lines = log.read().decode(errors="replace").splitlines()
        result = []
        for line in lines:
            parts = line.split()
            if len(parts) >= 2:
                result.append((parts[0], parts[1]))
        return result

    def archive_requests(self):
        """Archive names fetched since the last mark (the list, version and host files left out)."""
        prefix = "/starter/"
        return [path[len(prefix):] for path, _ in self.requests()
                if path.startswith(prefix) and path[len(prefix):] not in ("host", "info", "files", "starter")]


# ---- the Wine prefix -----------------------------------------------------------------

class Prefix:
    def __init__(self, path, wine_run, env):
        self.path = path
        self.wine_run = wine_run
        self.env = dict(env, WINEPREFIX=path, WINEARCH="win32", WINEDEBUG="-all",
                        WINEDLLOVERRIDES=MENU_BUILDER_OFF)
        self.drive_c = os.path.join(path, "drive_c")

    def ensure(self):
        """Creates the prefix once (wine-run.sh does it under its lock)."""
        result = subprocess.run([self.wine_run, "--prefix", self.path, "cmd", "/c", "exit"], env=self.env,
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                                timeout=600)
        if not os.path.isfile(os.path.join(self.path, "system.reg")):
            raise Failure(f"the Wine prefix {self.path} could not be made: {result.stderr.strip()}")

    def wine(self, *args, timeout=60, check=False):
        # Output goes through files, not pipes: a Wine server that this call starts keeps
        # its inherited descriptors open for as long as it runs.
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            code = subprocess.run(["wine", *map(str, args)], env=self.env, stdin=subprocess.DEVNULL, stdout=out,
                                  stderr=err, timeout=timeout).returncode
            out.seek(0)
            err.seek(0)
            result = subprocess.CompletedProcess(args, code, out.read().decode(errors="replace"),
                                                 err.read().decode(errors="replace"))
        if check and result.returncode != 0:
            raise Failure(f"wine {' '.join(map(str, args))}: exit {result.returncode}: {result.stdout}{result.stderr}")
        return result

    def kill_all(self):
        """Ends every program of this prefix (the launcher and whatever its script started)."""
        subprocess.run(["wineserver", "-k"], env=self.env, capture_output=True, timeout=60)
        subprocess.run(["wineserver", "-w"], env=self.env, capture_output=True, timeout=60)

    def unix(self, windows_path):
        """C:\\a\\b -> the file in this prefix (drive C only)."""
        if not windows_path[:2].upper() == "C:":
            raise Failure(f"{windows_path} is not on drive C")
        parts = [p for p in windows_path[2:].split("\\") if p]
        return os.path.join(self.drive_c, *parts)

    def reg_query(self, key, value):
        """The value's data as text, or None when the key or value is missing."""
        result = self.wine("reg", "query", key, "/v", value)
        if result.returncode != 0:
            return None
        for line in result.stdout.splitlines():
            parts = line.strip().split(None, 2)
            if len(parts) >= 2 and parts[0].lower() == value.lower() and parts[1].startswith("REG_"):
                return parts[2] if len(parts) > 2 else ""
        return None

    def reg_delete(self, key):
        self.wine("reg", "delete", key, "/f")

    def shell_folder(self, name):
        value = self.reg_query("HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", name)
        if not value:
            raise Failure(f"the prefix has no shell folder {name}")
        return self.unix(value)

    def shortcuts(self):
        """The two shortcut files the installation makes (desktop, programs menu)."""
        return (os.path.join(self.shell_folder("Desktop"), SHORTCUT),
                os.path.join(self.shell_folder("Programs"), "Tirnavel Orvandale", SHORTCUT))

    def reset_player(self, install_folder_unix):
        """Forgets an installation: registry key, shortcuts and the install folder."""
        self.kill_all()
        self.reg_delete("HKCU\\Software\\Vantora")
        for shortcut in self.shortcuts():
            if os.path.exists(shortcut):
                os.remove(shortcut)
        shutil.rmtree(install_folder_unix, ignore_errors=True)


# ---- the screen and the launcher's window --------------------------------------------

class Screen:
    def __init__(self, shots_dir, env):
        self.shots_dir = shots_dir
        self.env = env
        self.count = 0

    def shot(self, label):
        self.count += 1
        path = os.path.join(self.shots_dir, f"{self.count:03d}-{label}.png")
        result = run(["import", "-window", "root", path], env=self.env)
        if result.returncode != 0:
            raise Failure(f"screenshot failed: {result.stderr.strip()}")
        return path

    def keep_last(self, limit=60):
        """Screenshots of the polling pile up; only the latest are kept."""
        shots = sorted(n for n in os.listdir(self.shots_dir) if n.endswith(".png") and n[:3].isdigit())
        for name in shots[:-limit]:
            os.remove(os.path.join(self.shots_dir, name))

    @staticmethod
    def region(path, left, top, width, height):
        result = subprocess.run(
            ["convert", path, "-crop", f"{width}x{height}+{left}+{top}", "+repage", "-depth", "8", "rgb:-"],
            capture_output=True)
        if result.returncode != 0 or len(result.stdout) != width * height * 3:
            raise Failure(f"could not read {width}x{height}+{left}+{top} of {path}")
        return result.stdout


@functools.lru_cache(maxsize=64)
def picture_rgba(skin, name, left=0, top=0, width=None, height=None):
    path = os.path.join(skin, name + ".png")
    crop = [] if width is None else ["-crop", f"{width}x{height}+{left}+{top}", "+repage"]
    size = run(["identify", "-format", "%w %h", path]).stdout.split()
    result = subprocess.run(["convert", path, *crop, "-depth", "8", "rgba:-"], capture_output=True)
    if result.returncode != 0:
        raise Failure(f"could not read {path}")
    w = int(size[0]) if width is None else width
    return w, result.stdout


def differing(a, b, width, clear, threshold=40):
    """Pixels inside `clear` (left, top, width, height) where two RGB images of `width` differ."""
    left, top, w, h = clear
    count = 0
    for y in range(top, top + h):
        for x in range(left, left + w):
            i = (y * width + x) * 3
            if max(abs(a[i] - b[i]), abs(a[i + 1] - b[i + 1]), abs(a[i + 2] - b[i + 2])) > threshold:
                count += 1
    return count


class Launcher:
    """The launcher's window on the display; starting it, reading and clicking it."""

    def __init__(self, prefix, probe, skin, screen, log_dir):
        self.prefix = prefix
        self.probe = probe
        self.skin = skin
        self.screen = screen
        self.log_dir = log_dir
        self.window = None
        self.processes = []
        self.rendered = {}
        self.render_dir = tempfile.mkdtemp(prefix="render-", dir=log_dir)
        self.starts = 0

    # -- running
    def start(self, exe_unix, *args):
        """Starts the launcher from its own folder, as a player does by double-clicking it."""
        self.starts += 1
        log = open(os.path.join(self.log_dir, f"starter-{self.starts}.log"), "w")
        process = subprocess.Popen([self.prefix.wine_run, "--prefix", self.prefix.path, exe_unix, *args],
                                   env=self.prefix.env, cwd=os.path.dirname(exe_unix), stdout=log,
                                   stderr=subprocess.STDOUT, start_new_session=True)
        self.processes.append((process, log))
        self.window = None
        return process

    def stop(self):
        self.prefix.kill_all()
        for process, log in self.processes:
            if process.poll() is None:
                try:
                    os.killpg(process.pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
                try:
                    process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    os.killpg(process.pid, signal.SIGKILL)
                    process.wait()
            log.close()
        self.processes = []
        self.window = None

    def probe_run(self, *args, timeout=60):
        return self.prefix.wine(self.probe, *args, timeout=timeout)

    def exists(self):
        return self.probe_run("state").returncode == 0

    def kill(self):
        """Ends the launcher's process at once, as a crash or a task manager would."""
        result = self.probe_run("kill")
        if result.returncode != 0:
            raise Failure(f"could not end the launcher: {result.stdout.strip()}")

    def program_path(self):
        result = self.probe_run("path")
        return result.stdout.strip() if result.returncode == 0 else None

    # -- the window
    def find_window(self, timeout=120):
        def found():
            ids = run(["xdotool", "search", "--onlyvisible", "--name", WINDOW_NAME], env=self.prefix.env).stdout.split()
            for window in ids:  # message boxes carry the same caption: take the 970x780 one
                geometry = self._geometry_of(window)
                if geometry and geometry[2:] == (WIDTH, HEIGHT):
                    return window
            return None
        self.window = poll("the launcher's window", found, timeout=timeout, interval=0.3)
        return self.window

    def _geometry_of(self, window):
        result = run(["xdotool", "getwindowgeometry", "--shell", window], env=self.prefix.env)
        values = dict(line.split("=", 1) for line in result.stdout.split() if "=" in line)
        if not all(key in values for key in ("X", "Y", "WIDTH", "HEIGHT")):
            return None
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    def origin(self):
        if self.window is None:
            self.find_window()
        geometry = self._geometry_of(self.window)
        if geometry is None or geometry[2:] != (WIDTH, HEIGHT):
            self.find_window(timeout=10)  # Wine may replace the X window behind it
            geometry = self._geometry_of(self.window)
        if geometry is None:
            raise Failure("the launcher's window went away")
        return geometry[:2]

    def _render(self, kind, text):
        key = (kind, text)
        if key not in self.rendered:
            label = LABEL_STATUS if kind == "status" else LABEL_VERSION
            _, rgba = picture_rgba(self.skin, "bar", label[0] - PANEL[0], label[1] - PANEL[1], label[2], label[3])
            rgb = bytes(b for i, b in enumerate(rgba) if i % 4 != 3)
            background = os.path.join(self.render_dir, "bar.rgb")
            with open(background, "wb") as out:
                out.write(rgb)
            out_path = os.path.join(self.render_dir, f"{len(self.rendered)}.rgb")
            result = self.probe_run("render", kind, "Z:" + background.replace("/", "\\"),
                                    "Z:" + out_path.replace("/", "\\"), text)
            if result.returncode != 0 or not os.path.exists(out_path):
                raise Failure(f"the probe could not draw '{text}': {result.stdout.strip()}")
            with open(out_path, "rb") as rendered:
                self.rendered[key] = (rendered.read(), rgb)
        return self.rendered[key]

    def shows(self, text, kind="status", shot=None):
        """True when the status (or version) line shows exactly what the window draws for `text`."""
        expected, bare = self._render(kind, text)
        label, clear = (LABEL_STATUS, STATUS_CLEAR) if kind == "status" else (LABEL_VERSION, VERSION_CLEAR)
        x, y = self.origin()
        shot = shot or self.screen.shot(kind)
        seen = Screen.region(shot, x + label[0], y + label[1], label[2], label[3])
        if differing(expected, bare, label[2], clear) < 10:
            raise Failure(f"'{text}' draws no ink in the label: cannot be told apart")
        return differing(seen, expected, label[2], clear) <= 2

    def wait_status(self, text, timeout=120, fail_on=()):
        """Waits until the status line shows `text`; a status in `fail_on` ends the wait at once."""
        def check():
            shot = self.screen.shot("status")
            self.screen.keep_last()
            if self.shows(text, shot=shot):
                return True
            for other in fail_on:
                if self.shows(other, shot=shot):
                    raise Failure(f"the status is '{other}', expected '{text}'")
            return False
        try:
            return poll(f"the status '{text}'", check, timeout=timeout, interval=0.5)
        except Failure:
            self.screen.shot("status-not-reached")
            raise

    def picture(self, button):
        """Which skin picture the button shows (the closest over its opaque pixels)."""
        rect, names = (BUTTON_START, START_PICTURES) if button == "start" else (BUTTON_REPAIR, REPAIR_PICTURES)
        x, y = self.origin()
        seen = Screen.region(self.screen.shot(button), x + rect[0], y + rect[1], rect[2], rect[3])
        best = None
        for name in names:
            width, rgba = picture_rgba(self.skin, name)
            if width != rect[2] or len(rgba) != rect[2] * rect[3] * 4:
                continue
            diff = opaque = 0
            for p in range(rect[2] * rect[3]):
                if rgba[p * 4 + 3] != 255:
                    continue
                opaque += 1
                if max(abs(rgba[p * 4 + c] - seen[p * 3 + c]) for c in range(3)) > 40:
                    diff += 1
            score = diff / max(opaque, 1)
            if best is None or score < best[1]:
                best = (name, score)
        return best[0] if best else None

    def wait_picture(self, button, names, timeout=30):
        return poll(f"the {button} button to show {names}",
                    lambda: (p := self.picture(button)) in names and p, timeout=timeout, interval=0.3)

    def click(self, button):
        """Clicks a picture button once it shows that it has the mouse."""
        rect = BUTTON_START if button == "start" else BUTTON_REPAIR
        x, y = self.origin()
        env = self.prefix.env
        run(["xdotool", "mousemove", x + 300, y + 450], env=env)
        time.sleep(0.3)
        run(["xdotool", "mousemove", x + rect[0] + rect[2] // 2, y + rect[1] + rect[3] // 2], env=env)
        poll(f"the {button} button's hover picture", lambda: self.picture(button).endswith("_Over"), timeout=10)
        run(["xdotool", "click", "1"], env=env)
        time.sleep(0.3)
        run(["xdotool", "mousemove", x + 300, y + 450], env=env)

    # -- dialogs of the launcher's process
    def dialogs(self):
        result = self.probe_run("dialogs")
        if result.returncode != 0:
            return []
        return [tuple(line.split("|", 1)) for line in result.stdout.splitlines() if "|" in line]

    def wait_dialog(self, caption=None, timeout=60):
        def found():
            for found_caption, text in self.dialogs():
                if caption is None or found_caption == caption:
                    return found_caption, text
            return None
        return poll(f"a dialog {caption or ''}", found, timeout=timeout, interval=0.5)

    def answer(self, caption, button):
        result = self.probe_run("answer", caption, button)
        if result.returncode != 0:
            raise Failure(f"could not press {button} in '{caption}' (exit {result.returncode})")

    def accept_folder_dialog(self, timeout=60):
        """Accepts the folder dialog with the folder it opened at: focus, then Return."""
        caption, _ = self.wait_dialog(timeout=timeout)
        env = self.prefix.env
        ids = poll("the folder dialog on the display",
                   lambda: run(["xdotool", "search", "--onlyvisible", "--name", "^" + caption + "$"],
                               env=env).stdout.split(), timeout=20)
        time.sleep(1.0)  # the dialog selects its first folder once it is shown
        self.screen.shot("folder-dialog")
        run(["xdotool", "windowfocus", "--sync", ids[-1]], env=env)
        run(["xdotool", "key", "Return"], env=env)
        poll("the folder dialog to close", lambda: not self.dialogs(), timeout=20)
        return caption


def start_xvfb():
    for number in range(140, 180):
        if os.path.exists(f"/tmp/.X11-unix/X{number}") or os.path.exists(f"/tmp/.X{number}-lock"):
            continue
        process = subprocess.Popen(["Xvfb", f":{number}", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(50):
            if os.path.exists(f"/tmp/.X11-unix/X{number}"):
                return process, f":{number}"
            time.sleep(0.1)
        process.kill()
    raise Failure("no free display for Xvfb")
