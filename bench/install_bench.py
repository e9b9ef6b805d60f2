#!/usr/bin/env python3
"""The launcher's installation and start-up check under Wine, against their floors.

    install_bench.py --build BUILD_WIN32 --tools NATIVE_TOOLS_DIR [--runs N] [--work DIR]

Run through bench/install_bench.sh, which builds what is needed. In one run it measures:

1. Installation: 2,000 files / 200 MB published with `starter-host publish`, served by
   nginx on loopback, installed by the launcher. The registry holds "Location" = an empty
   folder and "Installed" = 1, and the folder holds an empty local list, so the start-up
   check installs every file as an update (the same fetch, extract, check and list flushes
   as an installation, without the folder dialog). Timed from the process's start to the
   launcher's first game-server connection, which it opens right after showing "All updates
   installed." (the game servers point at a listener of this script). The floor: a bare
   loop of 1 KB InternetReadFile calls over every archive in the same prefix (one Wine
   process, timed from its start to its end), plus `unzip -P` of every archive natively.
   Native curl plus the same unzip, for scale.
2. Peak working set of the launcher during that installation: VmHWM of its Wine process
   (sampled VmRSS too), against the largest archive + 32 MB. The base working set is shown
   apart: a blank Wine window's peak, and the launcher's RSS when idle after the check.
3. Start-up check with a 10,000-entry list, all current (the local list is the published
   one): from the process's start to "All updates installed." (the game-server connection,
   as above), against the time a blank Win32 window takes to appear (xdotool sees it
   mapped). Also shown: the launcher's own window, and its first fetch of "files" from
   nginx's access log.

The best of --runs runs counts for each figure (the machine is shared). Everything runs on
loopback, on ports of its own, in a Wine prefix and an X display of its own; every process
this script starts is stopped by its id.
"""
import argparse
import glob
import hashlib
import os
import random
import shutil
import socket
import subprocess
import sys
import threading
import time

PASSWORD = "K3Vmq#52R"  # the archives' password (tools/hostlib/HostLayout.h)
EXE_NAME = "Tirnavel Vantora - Starter.exe"
HTTP_PORT = 8791  # the bench build's bootstrap: http://127.0.0.1:8791/starter/host
LINK_PORT = 8792  # the bench build's game servers: 127.0.0.1 and 127.0.0.2
NGINX_CANDIDATES = ("/usr/sbin/nginx", "/usr/local/sbin/nginx", "/usr/bin/nginx")
MENU_BUILDER_OFF = "mscoree,mshtml=;winemenubuilder.exe=d"


def log(text):
    print(text, flush=True)


def run(args, **kwargs):
    return subprocess.run([str(a) for a in args], capture_output=True, text=True, **kwargs)


def run_wine(args, env):
    """A Windows program to its end, its output through a file: a Wine server it starts
    would otherwise hold a pipe of ours open."""
    import tempfile
    with tempfile.TemporaryFile("w+") as out:
        code = subprocess.run([str(a) for a in args], env=env, stdin=subprocess.DEVNULL, stdout=out,
                              stderr=subprocess.STDOUT).returncode
        out.seek(0)
        return subprocess.CompletedProcess(args, code, out.read(), "")


def run_detached(args, env):
    """For commands that may leave a server behind (wineserver, wineboot): no pipe of ours
    is inherited, so nothing waits for the server to close it."""
    subprocess.run(args, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


# ---- clients and their hosts ------------------------------------------------------------

def write_big_client(folder):
    """2,000 files, 200 MB (200 * 2**20 bytes): ten of 8 MiB, the rest between 1 KB and
    about 120 KB; a third of the small files compress well, the rest are random."""
    rng = random.Random(9)
    sizes = [8 << 20] * 10
    rest = (200 << 20) - sum(sizes)
    small = [rng.randint(1024, 120 * 1024) for _ in range(1990)]
    scale = rest / sum(small)
    small = [max(1, int(s * scale)) for s in small]
    small[-1] += rest - sum(small)
    sizes += small
    for index, size in enumerate(sizes):
        path = os.path.join(folder, f"data{index % 20:02d}", f"file{index:04d}.bin")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if index >= 10 and index % 3 == 0:
            line = f"entry {index} value {rng.random():.6f}\n".encode()
            content = (line * (size // len(line) + 1))[:size]
        else:
            content = rng.randbytes(size)
        with open(path, "wb") as out:
            out.write(content)


def write_list_client(folder):
    """10,000 small files in 100 folders."""
    rng = random.Random(10)
    for index in range(10000):
        path = os.path.join(folder, f"dir{index % 100:03d}", f"item{index:05d}.dat")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as out:
            out.write(rng.randbytes(rng.randint(16, 256)))


def publish(tool, client, tree, url):
    result = run([tool, "publish", client, "--out", tree, "--host-url", url])
    if result.returncode != 0:
        sys.exit(f"starter-host publish failed:\n{result.stdout}{result.stderr}")


def installed_list(tool, published, out):
    """The local list a finished installation leaves: the published entries, each marked
    installed, packed as the launcher packs it."""
    def host(*args):
        result = run([tool, *args])
        if result.returncode != 0:
            sys.exit(f"starter-host {args[0]} failed:\n{result.stdout}{result.stderr}")

    text = out + ".txt"
    host("unpack", published, text)
    with open(text, "rb") as source:
        sections = source.read().split(b"\r\n\r\n")
    with open(text, "wb") as target:
        target.write(b"\r\n\r\n".join(s + b"\r\nZainstalowany=1" if s.startswith(b"[") else s for s in sections))
    host("pack", "--mode", "good", text, out)
    os.remove(text)


def prepare_host(work, tool, name, writer):
    """www/NAME: the published tree of client NAME, made once and kept in the work folder."""
    client = os.path.join(work, "client-" + name)
    tree = os.path.join(work, "www", name)
    if not os.path.isfile(os.path.join(tree, "files")):
        shutil.rmtree(client, ignore_errors=True)
        log(f"writing client '{name}' and publishing it ...")
        writer(client)
        start = time.monotonic()
        publish(tool, client, tree, f"http://127.0.0.1:{HTTP_PORT}/{name}/")
        log(f"  published in {time.monotonic() - start:.1f} s")
    return client, tree


def archives(tree):
    return sorted(glob.glob(os.path.join(tree, "*.zip")))


def select_host(work, name):
    """Points the bootstrap address (/starter/host) at the tree of client NAME."""
    starter = os.path.join(work, "www", "starter")
    os.makedirs(starter, exist_ok=True)
    shutil.copyfile(os.path.join(work, "www", name, "host"), os.path.join(starter, "host"))


# ---- servers ------------------------------------------------------------------------------

class Nginx:
    def __init__(self, work):
        binary = next((c for c in NGINX_CANDIDATES if os.access(c, os.X_OK)), None)
        if binary is None:
            sys.exit("nginx is not installed")
        self.dir = os.path.join(work, "nginx")
        os.makedirs(self.dir, exist_ok=True)
        self.access_log = os.path.join(self.dir, "access.log")
        conf = os.path.join(self.dir, "nginx.conf")
        with open(conf, "w") as out:
            out.write(f"""daemon off;
master_process off;
worker_processes 1;
pid {self.dir}/nginx.pid;
error_log {self.dir}/error.log warn;
events {{ worker_connections 256; }}
http {{
  log_format bench '$msec $request_uri $status $body_bytes_sent';
  access_log {self.access_log} bench;
  client_body_temp_path {self.dir}/client_body;
  proxy_temp_path {self.dir}/proxy;
  fastcgi_temp_path {self.dir}/fastcgi;
  uwsgi_temp_path {self.dir}/uwsgi;
  scgi_temp_path {self.dir}/scgi;
  default_type application/octet-stream;
  sendfile on;
  server {{
    listen 127.0.0.1:{HTTP_PORT};
    root "{os.path.join(work, 'www')}";
  }}
}}
""")
        self.process = subprocess.Popen([binary, "-p", self.dir + "/", "-c", conf, "-e", f"{self.dir}/error.log"],
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        for _ in range(100):
            if self.process.poll() is not None:
                break
            try:
                with socket.create_connection(("127.0.0.1", HTTP_PORT), timeout=0.2):
                    return
            except OSError:
                time.sleep(0.05)
        self.stop()
        sys.exit(f"nginx did not start on port {HTTP_PORT} (in use?)")

    def requests_since(self, since):
        """[(time, uri)] logged at or after the wall-clock time `since`."""
        result = []
        with open(self.access_log) as lines:
            for line in lines:
                parts = line.split()
                if len(parts) >= 2 and float(parts[0]) >= since:
                    result.append((float(parts[0]), parts[1]))
        return result

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


class LinkListener:
    """Stands for both game servers: records when a connection arrives and reads what comes."""

    def __init__(self):
        self.connects = []
        self.sockets = []
        self.lock = threading.Lock()
        for address in ("127.0.0.1", "127.0.0.2"):
            listener = socket.socket()
            listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
            listener.bind((address, LINK_PORT))
            listener.listen(16)
            self.sockets.append(listener)
            threading.Thread(target=self.serve, args=(listener,), daemon=True).start()

    def serve(self, listener):
        while True:
            try:
                connection, _ = listener.accept()
            except OSError:
                return
            with self.lock:
                self.connects.append(time.monotonic())
            threading.Thread(target=self.drain, args=(connection,), daemon=True).start()

    @staticmethod
    def drain(connection):
        with connection:
            try:
                while connection.recv(65536):
                    pass
            except OSError:
                pass

    def first_after(self, since):
        with self.lock:
            later = [t for t in self.connects if t >= since]
        return min(later) if later else None

    def stop(self):
        for listener in self.sockets:
            listener.close()


# ---- Wine -------------------------------------------------------------------------------

class Wine:
    def __init__(self, work, root):
        self.prefix = os.path.join(work, "wineprefix")
        self.env = dict(os.environ, WINEPREFIX=self.prefix, WINEARCH="win32", WINEDEBUG="-all",
                        WINEDLLOVERRIDES=MENU_BUILDER_OFF)
        self.xvfb = None
        for number in range(91, 140):
            if os.path.exists(f"/tmp/.X11-unix/X{number}") or os.path.exists(f"/tmp/.X{number}-lock"):
                continue
            self.xvfb = subprocess.Popen(["Xvfb", f":{number}", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                                         stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                         stderr=subprocess.DEVNULL)
            for _ in range(50):
                if os.path.exists(f"/tmp/.X11-unix/X{number}"):
                    break
                time.sleep(0.1)
            if self.xvfb.poll() is None:
                self.env["DISPLAY"] = f":{number}"
                break
            self.xvfb = None
        if self.xvfb is None:
            sys.exit("no Xvfb display could start")
        if not os.path.isfile(os.path.join(self.prefix, "system.reg")):
            log("creating the Wine prefix ...")
            run_detached(["wineboot", "-i"], env=self.env)
            run_detached(["wineserver", "-w"], env=self.env)
        # Keep the prefix's server up between runs, so no run pays for its start.
        run_detached(["wineserver", "-p60"], env=self.env)
        run_detached(["wineboot"], env=self.env)

    def unix(self, windows_path):
        assert windows_path[:3].upper() == "C:\\"
        return os.path.join(self.prefix, "drive_c", *windows_path[3:].rstrip("\\").split("\\"))

    def reg(self, *args):
        result = run_wine(["wine", "reg", *args], env=self.env)
        if result.returncode != 0:
            sys.exit(f"wine reg {' '.join(args)} failed: {result.stdout}{result.stderr}")

    def set_installed(self, folder):
        self.reg("add", "HKCU\\Software\\Vantora", "/v", "Location", "/t", "REG_SZ", "/d", folder, "/f")
        self.reg("add", "HKCU\\Software\\Vantora", "/v", "Installed", "/t", "REG_DWORD", "/d", "1", "/f")

    def start(self, exe, *args):
        return subprocess.Popen(["wine", exe, *args], env=self.env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def window_visible(self, name):
        result = run(["xdotool", "search", "--onlyvisible", "--name", name], env=self.env)
        return result.returncode == 0 and result.stdout.strip() != ""

    def stop(self, process):
        if process.poll() is None:
            process.kill()
            process.wait()
        # Whatever the stopped process left in this prefix (the prefix is this script's own).
        run_detached(["wineserver", "-k"], env=self.env)
        run_detached(["wineserver", "-w"], env=self.env)
        run_detached(["wineserver", "-p60"], env=self.env)

    def close(self):
        run_detached(["wineserver", "-k"], env=self.env)
        if self.xvfb is not None and self.xvfb.poll() is None:
            self.xvfb.terminate()
            self.xvfb.wait()


def memory_kb(pid):
    """(VmRSS, VmHWM) in kB of a process, or None once it is gone."""
    try:
        with open(f"/proc/{pid}/status") as status:
            fields = dict(line.split(":", 1) for line in status if ":" in line)
        return int(fields["VmRSS"].split()[0]), int(fields["VmHWM"].split()[0])
    except (OSError, KeyError, ValueError):
        return None


def cpu_seconds(pid):
    """User plus system CPU seconds of a process so far (all its threads), or 0 once gone."""
    try:
        with open(f"/proc/{pid}/stat") as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
    except (OSError, IndexError, ValueError):
        return 0.0


def context_switches(pid):
    """Voluntary and involuntary context switches summed over a process's threads."""
    total = 0
    for status in glob.glob(f"/proc/{pid}/task/*/status"):
        try:
            with open(status) as lines:
                for line in lines:
                    if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        total += int(line.split()[1])
        except OSError:
            pass
    return total


def wait_for(what, check, timeout, interval=0.01):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = check()
        if value:
            return value
        time.sleep(interval)
    raise TimeoutError(f"timed out after {timeout:.0f} s waiting for {what}")


def md5(path):
    with open(path, "rb") as f:
        return hashlib.md5(f.read()).digest()


def same_tree(client, installed):
    for base, _, names in os.walk(client):
        for name in names:
            source = os.path.join(base, name)
            target = os.path.join(installed, os.path.relpath(source, client))
            if not os.path.isfile(target) or md5(source) != md5(target):
                return False
    return True


# ---- the measures -----------------------------------------------------------------------

class Profile:
    """perf record of one process, when asked for (--perf): where its time goes, by library."""

    def __init__(self, enabled, pid, path):
        self.path = path
        self.process = None
        if enabled:
            self.process = subprocess.Popen(["perf", "record", "-q", "-F", "499", "-p", str(pid), "-o", path],
                                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                            stderr=subprocess.DEVNULL)

    def stop(self):
        if self.process is None:
            return
        self.process.send_signal(2)
        self.process.wait()
        self.process = None
        for sort in ("dso", "dso,sym"):
            report = run(["perf", "report", "-i", self.path, "--sort", sort, "--stdio"])
            lines = [l for l in report.stdout.splitlines() if l.strip() and not l.startswith("#")]
            log(f"   perf ({sort}) of {os.path.basename(self.path)}:")
            for line in lines[:12]:
                log("     " + line.strip()[:150])


PERF = False


def launcher_install(wine, link, exe, client, folder):
    """One installation as an update; returns (seconds, peak VmHWM kB, max sampled RSS kB,
    idle RSS kB)."""
    target = wine.unix(folder)
    shutil.rmtree(target, ignore_errors=True)
    os.makedirs(target)
    open(os.path.join(target, "files"), "wb").close()  # an empty local list: nothing installed
    wine.set_installed(folder)
    display_cpu = cpu_seconds(wine.xvfb.pid)
    start = time.monotonic()
    process = wine.start(exe)
    profile = Profile(PERF, process.pid, os.path.join(os.path.dirname(target), "..", "perf-install.data"))
    peak = rss_max = 0
    try:
        while True:
            done = link.first_after(start)
            memory = memory_kb(process.pid)
            if memory:
                rss_max = max(rss_max, memory[0])
                peak = max(peak, memory[1])
            if done:
                break
            if process.poll() is not None:
                raise RuntimeError("the launcher ended before finishing the installation")
            if time.monotonic() - start > 1200:
                raise TimeoutError("the installation took over 20 minutes")
            time.sleep(0.05)
        seconds = done - start
        load = (cpu_seconds(process.pid), cpu_seconds(wine.xvfb.pid) - display_cpu, context_switches(process.pid))
        profile.stop()
        time.sleep(2)
        idle = memory_kb(process.pid)
        memory = memory_kb(process.pid)
        if memory:
            peak = max(peak, memory[1])
    finally:
        wine.stop(process)
    if not same_tree(client, target):
        raise RuntimeError("the installed files differ from the client")
    return seconds, peak, rss_max, idle[0] if idle else 0, load


def floor_install(wine, floor_exe, tree, work):
    """The bare WinInet loop over every archive under Wine plus unzip -P natively."""
    urls = os.path.join(work, "archive-urls.txt")
    name = os.path.basename(tree)
    with open(urls, "w") as out:
        for archive in archives(tree):
            out.write(f"http://127.0.0.1:{HTTP_PORT}/{name}/{os.path.basename(archive)}\n")
    start = time.monotonic()
    result = run_wine(["wine", floor_exe, "Z:" + urls.replace("/", "\\")], env=wine.env)
    loop = time.monotonic() - start
    if result.returncode != 0:
        raise RuntimeError(f"install_floor.exe failed: {result.stdout}{result.stderr}")
    # The program times its loop itself: the process start and the cache clean-up around
    # the loop are not part of the reads.
    fields = result.stdout.split()
    inside = float(fields[fields.index("seconds") + 1])
    return inside, f"{result.stdout.strip()}; whole process {loop:.2f} s", unzip_all(tree, work)


def unzip_all(tree, work):
    out = os.path.join(work, "unzip-out")
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    start = time.monotonic()
    # unzip expands the quoted wildcard itself: one process for every archive.
    result = run(["unzip", "-qq", "-o", "-P", PASSWORD, os.path.join(tree, "*.zip"), "-d", out])
    seconds = time.monotonic() - start
    if result.returncode != 0:
        raise RuntimeError(f"unzip failed: {result.stdout}{result.stderr}")
    shutil.rmtree(out, ignore_errors=True)
    return seconds


def curl_all(tree, work):
    config = os.path.join(work, "curl.conf")
    name = os.path.basename(tree)
    with open(config, "w") as out:
        for archive in archives(tree):
            out.write(f'url = "http://127.0.0.1:{HTTP_PORT}/{name}/{os.path.basename(archive)}"\n'
                      'output = "/dev/null"\n')
    start = time.monotonic()
    result = run(["curl", "-s", "-f", "-K", config])
    if result.returncode != 0:
        raise RuntimeError(f"curl failed: {result.stderr}")
    return time.monotonic() - start


def blank_window(wine, exe):
    """Seconds from the start of a blank Win32 window program to its window mapped, and
    its peak working set in kB."""
    start = time.monotonic()
    process = wine.start(exe)
    try:
        wait_for("the blank window", lambda: wine.window_visible("^Blank Window$"), 60)
        seconds = time.monotonic() - start
        time.sleep(0.5)
        memory = memory_kb(process.pid)
    finally:
        wine.stop(process)
    return seconds, memory[1] if memory else 0


def launcher_check(wine, link, nginx, tool, exe, client, tree, folder):
    """Start-up check with every entry current; returns (done, window, first files fetch,
    idle RSS kB), times in seconds from the start."""
    target = wine.unix(folder)
    if not os.path.isdir(os.path.join(target, "dir000")):
        shutil.rmtree(target, ignore_errors=True)
        shutil.copytree(client, target)
    # All current: the published entries, every one marked installed, as an installation
    # leaves them (an entry without the mark is checked on disk and fetched again).
    installed_list(tool, os.path.join(tree, "files"), os.path.join(target, "files"))
    wine.set_installed(folder)
    wall = time.time()
    start = time.monotonic()
    process = wine.start(exe)
    profile = Profile(PERF, process.pid, os.path.join(os.path.dirname(target), "..", "perf-check.data"))
    try:
        window = None
        while True:
            if window is None and wine.window_visible("^Vantora Starter$"):
                window = time.monotonic() - start
            done = link.first_after(start)
            if done:
                break
            if process.poll() is not None:
                raise RuntimeError("the launcher ended during the start-up check")
            if time.monotonic() - start > 300:
                raise TimeoutError("the start-up check took over 5 minutes")
            time.sleep(0.01)
        done -= start
        profile.stop()
        time.sleep(1)
        idle = memory_kb(process.pid)
    finally:
        wine.stop(process)
    name = os.path.basename(tree)
    fetches = [t - wall for t, uri in nginx.requests_since(wall) if uri == f"/{name}/files"]
    archives_fetched = [uri for t, uri in nginx.requests_since(wall) if uri.endswith(".zip")]
    if archives_fetched:
        raise RuntimeError(f"the check fetched {len(archives_fetched)} archives; the list was not current")
    return done, window, fetches[0] if fetches else None, idle[0] if idle else 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True, help="the win32 build folder of the bench (port 8791)")
    parser.add_argument("--tools", required=True, help="folder of the native starter-host")
    parser.add_argument("--work", default=None, help="work folder (kept between runs; default under the build)")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--perf", action="store_true", help="profile the launcher's runs with perf, by library")
    args = parser.parse_args()
    global PERF
    PERF = args.perf
    build = os.path.abspath(args.build)
    work = os.path.abspath(args.work or os.path.join(build, "install-bench"))
    os.makedirs(work, exist_ok=True)
    os.chmod(work, 0o755)
    exe = os.path.join(build, "shell", EXE_NAME)
    floor_exe = os.path.join(build, "bench", "install_floor.exe")
    blank_exe = os.path.join(build, "bench", "blank_window.exe")
    tool = os.path.join(os.path.abspath(args.tools), "starter-host")
    for needed in (exe, floor_exe, blank_exe, tool):
        if not os.path.isfile(needed):
            sys.exit(f"missing {needed}: run bench/install_bench.sh")

    big_client, big_tree = prepare_host(work, tool, "big", write_big_client)
    list_client, list_tree = prepare_host(work, tool, "list", write_list_client)
    big_archives = archives(big_tree)
    largest = max(os.path.getsize(a) for a in big_archives)
    total = sum(os.path.getsize(a) for a in big_archives)

    nginx = Nginx(work)
    link = None
    wine = None
    try:
        link = LinkListener()
        wine = Wine(work, build)
        results = {k: [] for k in ("install", "peak", "rssmax", "idle_install", "floor_loop", "unzip", "curl",
                                   "blank", "blank_peak", "check", "window", "files", "idle")}
        for number in range(1, args.runs + 1):
            log(f"--- run {number} of {args.runs}")
            select_host(work, "big")
            seconds, peak, rss_max, idle, load = launcher_install(wine, link, exe, big_client, "C:\\vbench\\big\\")
            log(f"launcher installation: {seconds:.2f} s, VmHWM {peak / 1024:.1f} MiB, idle RSS {idle / 1024:.1f} MiB; "
                f"CPU: launcher {load[0]:.1f} s, X server {load[1]:.1f} s; launcher context switches {load[2]}")
            results["install"].append(seconds)
            results["peak"].append(peak)
            results["rssmax"].append(rss_max)
            results["idle_install"].append(idle)
            loop, detail, unzip = floor_install(wine, floor_exe, big_tree, work)
            log(f"floor: WinInet loop {loop:.2f} s ({detail}), unzip -P {unzip:.2f} s")
            results["floor_loop"].append(loop)
            results["unzip"].append(unzip)
            results["curl"].append(curl_all(big_tree, work))
            blank, blank_peak = blank_window(wine, blank_exe)
            results["blank"].append(blank)
            results["blank_peak"].append(blank_peak)
            select_host(work, "list")
            done, window, files, idle = launcher_check(wine, link, nginx, tool, exe, list_client, list_tree,
                                                       "C:\\vbench\\list\\")
            log(f"check of 10,000 entries: done {done:.2f} s, window {window}, first 'files' fetch {files}; "
                f"blank window {blank:.2f} s")
            results["check"].append(done)
            results["window"].append(window if window is not None else float("nan"))
            results["files"].append(files if files is not None else float("nan"))
            results["idle"].append(idle)

        best = lambda key: min(results[key])
        mib = 1 << 20
        floor_loop, floor_unzip = min(zip(results["floor_loop"], results["unzip"]), key=sum)
        floor = floor_loop + floor_unzip
        install = best("install")
        curl = min(c + u for c, u in zip(results["curl"], results["unzip"]))
        log("")
        log(f"==== results, best of {args.runs} runs each (2 shared cores) ====")
        log(f"client: 2,000 files, 200 MiB; {len(big_archives)} archives, {total / mib:.1f} MiB, "
            f"largest {largest / mib:.2f} MiB")
        log("1. installation under Wine (registry Installed=1, empty local list: installed as an update)")
        log(f"   launcher, start to 'All updates installed.': {install:8.2f} s")
        log(f"   floor: WinInet 1 KB loop {floor_loop:.2f} s + unzip -P {floor_unzip:.2f} s = {floor:8.2f} s")
        log(f"   native curl + unzip -P (for scale):        {curl:8.2f} s")
        log(f"   launcher / floor: {install / floor:.2f}x (goal <= 1.3x)")
        peak = min(results["peak"])
        goal = largest + 32 * mib
        log("2. peak working set during the installation")
        log(f"   launcher VmHWM {peak / 1024:.1f} MiB (largest sampled RSS {min(results['rssmax']) / 1024:.1f} MiB)")
        log(f"   goal: largest archive + 32 MiB = {goal / mib:.1f} MiB; ratio {peak * 1024 / goal:.2f}x")
        log(f"   base: blank Wine window VmHWM {min(results['blank_peak']) / 1024:.1f} MiB; launcher idle RSS "
            f"{min(results['idle']) / 1024:.1f} MiB after the 10,000-entry check, "
            f"{min(results['idle_install']) / 1024:.1f} MiB after the installation")
        check = best("check")
        blank = best("blank")
        log("3. start-up check, 10,000 entries all current")
        log(f"   launcher start to 'All updates installed.': {check:.2f} s (window shown at {best('window'):.2f} s, "
            f"first 'files' fetch at {best('files'):.2f} s)")
        log(f"   blank window: {blank:.2f} s; beyond: {check - blank:+.2f} s (goal <= +1.00 s); "
            f"ratio {check / blank:.2f}x")
    finally:
        if wine is not None:
            wine.close()
        if link is not None:
            link.stop()
        nginx.stop()


if __name__ == "__main__":
    main()
