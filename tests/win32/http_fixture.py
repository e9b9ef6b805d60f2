#!/usr/bin/env python3
"""Runs one command with two HTTP servers on loopback, then stops them.

    http_fixture.py COMMAND [ARGS...]

- nginx (the system binary, one foreground process) serves an empty scratch folder; the
  command puts into it what it wants served. /moved/NAME redirects to /NAME.
- A small fault server answers what nginx cannot: a body shorter than its
  Content-Length (the connection closed or reset early) and a body without one.

The command gets VANTORA_NGINX_URL, VANTORA_NGINX_ROOT (the folder, as a Wine path on
drive Z:), VANTORA_NGINX_ROOT_UNIX and VANTORA_FAULT_URL. The exit status is the command's.
"""
import http.server
import os
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time

NGINX_CANDIDATES = ("/usr/sbin/nginx", "/usr/local/sbin/nginx", "/usr/bin/nginx")


def free_loopback_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def accepts(port):
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=0.2):
            return True
    except OSError:
        return False


def start_nginx(work, root):
    binary = next((c for c in NGINX_CANDIDATES if os.access(c, os.X_OK)), None)
    if binary is None:
        sys.exit("http_fixture: nginx is not installed")
    for _ in range(5):
        port = free_loopback_port()
        conf = os.path.join(work, "nginx.conf")
        with open(conf, "w") as out:
            out.write(f"""daemon off;
master_process off;
worker_processes 1;
pid {work}/nginx.pid;
error_log {work}/error.log warn;
events {{ worker_connections 64; }}
http {{
  access_log off;
  client_body_temp_path {work}/client_body;
  proxy_temp_path {work}/proxy;
  fastcgi_temp_path {work}/fastcgi;
  uwsgi_temp_path {work}/uwsgi;
  scgi_temp_path {work}/scgi;
  default_type application/octet-stream;
  server {{
    listen 127.0.0.1:{port};
    server_name localhost;
    root "{root}";
    # /moved/NAME answers with a redirect to /NAME.
    location /moved/ {{ rewrite ^/moved/(.*)$ /$1 redirect; }}
  }}
}}
""")
        process = subprocess.Popen([binary, "-p", work + "/", "-c", conf, "-e", f"{work}/error.log"],
                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):
            if process.poll() is not None:
                break
            if accepts(port):
                return process, port
            time.sleep(0.05)
        if process.poll() is None:
            process.kill()
            process.wait()
    with open(os.path.join(work, "error.log")) as log:
        sys.exit("http_fixture: nginx did not start:\n" + log.read())


class FaultHandler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def head(self, length=None):
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        if length is not None:
            self.send_header("Content-Length", str(length))
        self.send_header("Connection", "close")
        self.end_headers()

    def do_GET(self):
        body = bytes(range(256)) * 200  # 51,200 bytes
        if self.path == "/truncated":
            # Declares the whole body, sends 2,000 bytes and closes cleanly.
            self.head(len(body))
            self.wfile.write(body[:2000])
        elif self.path == "/reset":
            # Declares the whole body, sends 30,000 bytes and resets the connection.
            self.head(len(body))
            self.wfile.write(body[:30000])
            self.wfile.flush()
            self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        elif self.path == "/huge":
            # Declares the largest body a download accepts and sends a little of it.
            self.head(1 << 30)
            self.wfile.write(body[:1000])
        elif self.path == "/nolength":
            self.head(None)
            self.wfile.write(body[:1000])
        else:
            self.send_error(404)
        self.close_connection = True


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    # A stopped test (CTest's time-out) still stops the servers and removes the folder.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    work = tempfile.mkdtemp(prefix="vantora-http-fixture-")
    root = os.path.join(work, "www")
    os.mkdir(root)
    os.chmod(work, 0o755)
    nginx = None
    fault = None
    try:
        nginx, nginx_port = start_nginx(work, root)
        fault = http.server.ThreadingHTTPServer(("127.0.0.1", 0), FaultHandler)
        fault.daemon_threads = True
        threading.Thread(target=fault.serve_forever, daemon=True).start()
        env = dict(os.environ)
        env["VANTORA_NGINX_URL"] = f"http://127.0.0.1:{nginx_port}/"
        env["VANTORA_NGINX_ROOT"] = "Z:" + root.replace("/", "\\")
        env["VANTORA_NGINX_ROOT_UNIX"] = root
        env["VANTORA_FAULT_URL"] = f"http://127.0.0.1:{fault.server_address[1]}/"
        command = subprocess.Popen(sys.argv[1:], env=env)
        try:
            return command.wait()
        finally:
            if command.poll() is None:
                command.terminate()
                command.wait()
    finally:
        if fault is not None:
            fault.shutdown()
            fault.server_close()
        if nginx is not None:
            nginx.terminate()
            try:
                nginx.wait(timeout=10)
            except subprocess.TimeoutExpired:
                nginx.kill()
                nginx.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
