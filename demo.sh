#!/usr/bin/env bash
# The launcher's main job on this machine: a demo game client published as an update host
# on loopback, the launcher (preset "demo": every address on loopback) under Wine, and the
# two demo game servers.
#
# - The demo client (build/demo/client) has a few folders, "system\tn.exe" (the demo game
#   client) and a base client ("base\...") that the player is expected to have already:
#   those files are placed in the demo's Wine prefix at C:\Program Files\Tirnavel\, the
#   folder the install dialog suggests.
# - starter-host publishes it to build/demo/host/www/starter/, and nginx serves it on
#   127.0.0.1:<port of the demo's bootstrap address> (access log: build/demo/host/access.log).
# - starter-gameserver listens on 127.0.0.1:7777 and 127.0.0.2:7777 (build/demo/gameserver-*.jsonl).
#
# With a DISPLAY the launcher opens there and this script says what to click; the demo
# ends when you close the launcher (or press Ctrl+C). Without one it runs on a private
# Xvfb, installs by itself and saves screenshots of "Starter ready for installation." and
# "All updates installed.", prints their paths and stops.
#
# Each run starts as a new player (no installation in the prefix); DEMO_KEEP=1 keeps the
# previous run's installation, so the launcher goes straight to its update search.
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)

bash scripts/setup.sh

# No desktop entries from the demo prefix's shortcuts (Wine's menu builder stays off).
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

build="$root/build/demo"
prefix="$build/wineprefix"
exe="$build/shell/Tirnavel Vantora - Starter.exe"
tn="$build/tools/demo-client/TN.exe"
screenshot="$build/screenshot.png"
native="$root/build/native"
host_tool="$native/tools/starter-host"
gameserver="$native/tools/starter-gameserver/starter-gameserver"
probe="$root/build/win32/tests/win32/starter_probe.exe"

echo "== demo: configure and build (launcher, demo game client, operator tools)"
cmake --preset demo >/dev/null
cmake --build "$build" --target vantora_starter demo_client -j "$(nproc)"
cmake --preset native >/dev/null
cmake --build "$native" --target starter-host starter-gameserver -j "$(nproc)"
port=$(sed -n 's/^VANTORA_DEMO_HTTP_PORT:STRING=//p' "$build/CMakeCache.txt")
port=${port:-8765}

. scripts/xvfb.sh
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
  stop_xvfb
}
trap cleanup EXIT

wine_prefix() { WINEPREFIX="$prefix" WINEARCH=win32 WINEDEBUG=-all wine "$@"; }

# ---- The player's machine: a prefix with the base client in the suggested folder.
prepare_player() {
  scripts/wine-run.sh --prefix "$prefix" cmd /c exit >/dev/null 2>&1 || true
  local install="$prefix/drive_c/Program Files/Tirnavel"
  if [ "${DEMO_KEEP:-0}" != 1 ]; then
    wine_prefix reg delete 'HKCU\Software\Vantora' /f >/dev/null 2>&1 || true
    rm -rf "$install"
  fi
  mkdir -p "$install"
  cp -r "$build/client/base" "$install/"
}

# ---- The demo client, published and served on loopback.
start_demo_update_host() {
  local client="$build/client" work="$build/host"
  rm -rf "$client"
  mkdir -p "$client/system" "$client/data" "$client/maps/north" "$client/music" "$client/base"
  # Lower case: the launcher counts a running client as its own only at exactly
  # <install folder>system\tn.exe, and Windows reports the file's own spelling.
  cp "$tn" "$client/system/tn.exe"
  printf '[Window]\r\nMode=1\r\n' >"$client/system/Option.ini"
  head -c 300000 /dev/urandom >"$client/data/interface.pak"
  head -c 900000 /dev/urandom >"$client/data/world.pak"
  head -c 120000 /dev/urandom >"$client/maps/north/harbour.map"
  head -c 80000 /dev/urandom >"$client/maps/north/keep.map"
  head -c 400000 /dev/urandom >"$client/music/theme.ogg"
  # The base client: listed, never downloaded; the player has it already.
  head -c 200000 /dev/urandom >"$client/base/Tirnavel.dat"
  head -c 50000 /dev/urandom >"$client/base/Sound.dat"

  mkdir -p "$work/www/site"
  printf '<html><body><h1>Vantora demo web site</h1></body></html>\n' >"$work/www/site/index.html"
  "$host_tool" publish "$client" --out "$work/www/starter" \
    --host-url "http://127.0.0.1:$port/starter/" --bootstrap-url "http://127.0.0.1:$port/starter/host" \
    --required base --starter "$exe" \
    --website "http://127.0.0.1:$port/site/" --further-url "http://127.0.0.1:$port/site/" \
    --discord "http://127.0.0.1:$port/site/" --vote "http://127.0.0.1:$port/site/" >/dev/null
  prepare_player

  if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
    echo "demo: 127.0.0.1:$port (the demo's update host port) is taken by another program" >&2
    exit 1
  fi
  cat >"$work/nginx.conf" <<EOF
daemon off;
master_process off;
worker_processes 1;
pid $work/nginx.pid;
error_log $work/error.log warn;
events { worker_connections 64; }
http {
  log_format plain '\$time_local \$request_uri \$status \$body_bytes_sent';
  access_log $work/access.log plain;
  client_body_temp_path $work/client_body;
  proxy_temp_path $work/proxy;
  fastcgi_temp_path $work/fastcgi;
  uwsgi_temp_path $work/uwsgi;
  scgi_temp_path $work/scgi;
  default_type application/octet-stream;
  types { text/html html; }
  server {
    listen 127.0.0.1:$port;
    root "$work/www";
  }
}
EOF
  chmod -R a+rX "$work"
  local nginx
  nginx=$(command -v nginx || ls /usr/sbin/nginx /usr/local/sbin/nginx 2>/dev/null | head -n 1)
  [ -n "$nginx" ] || { echo "demo: nginx is not installed" >&2; exit 1; }
  "$nginx" -p "$work/" -c "$work/nginx.conf" -e "$work/error.log" </dev/null >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 50); do (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break; sleep 0.1; done
  echo "== demo: update host http://127.0.0.1:$port/starter/ (files: $client, access log: $work/access.log)"
}

# ---- The two game servers the launcher links to.
start_demo_game_servers() {
  local n=1 address
  for address in 127.0.0.1 127.0.0.2; do
    "$gameserver" --address "$address" --port 7777 --status-every 15 --history-every 5 \
      </dev/null >"$build/gameserver-$n.jsonl" 2>&1 &
    pids+=($!)
    n=$((n + 1))
  done
  echo "== demo: game servers on 127.0.0.1:7777 and 127.0.0.2:7777 (JSON lines: $build/gameserver-1.jsonl, -2.jsonl)"
}

start_demo_update_host
start_demo_game_servers

if [ -n "${DISPLAY:-}" ]; then
  cat <<EOF
== demo: starting the launcher on $DISPLAY. What to do:
   1. It checks the update host and says "Starter ready for installation.": click INSTALL.
   2. A folder dialog opens at C:\\Program Files: press OK. The launcher installs into
      C:\\Program Files\\Tirnavel\\, where the player's base client already lies.
   3. It closes and starts again from the install folder (and puts shortcuts on the
      prefix's desktop and start menu); it says "All updates installed.".
   4. Click START to run the demo game client; REPAIR checks every file and fetches
      what is damaged (try deleting a file in
      $prefix/drive_c/Program Files/Tirnavel/data first).
   5. Update: change a file in $build/client and publish again
      ("$host_tool" publish "$build/client" --out "$build/host/www/starter" --host-url http://127.0.0.1:$port/starter/);
      the next start fetches only that file (see $build/host/access.log).
   Close the launcher to end the demo.
EOF
  if [ -n "${DEMO_TAIL_GAMESERVER:-}" ]; then tail -f "$build/gameserver-1.jsonl" & pids+=($!); fi
  scripts/wine-run.sh --prefix "$prefix" "$exe" || true
  # The installation restarts the launcher from the install folder: wait for that one too.
  WINEPREFIX="$prefix" wineserver -w 2>/dev/null || true
  exit 0
fi

# ---- No display: a private Xvfb; the launcher installs by itself, with two screenshots.
start_xvfb 100 139 || { echo "demo: no free display for Xvfb" >&2; exit 1; }
echo "== demo: building the window probe the automatic run reads the window with"
cmake --preset win32 >/dev/null
cmake --build "$root/build/win32" --target starter_probe -j "$(nproc)" >/dev/null

echo "== demo: installing on the virtual display $DISPLAY"
python3 tests/win32/e2e/demo_drive.py --exe "$exe" --prefix "$prefix" --probe "$probe" \
  --wine-run "$root/scripts/wine-run.sh" --skin "$root/resources/skin" --out "$build"
cp "$build/installed.png" "$screenshot"
echo "== demo: 'Starter ready for installation.': $build/ready.png"
echo "== demo: 'All updates installed.':         $build/installed.png"
echo "== demo: what the launcher fetched:        $build/host/access.log"
echo "== demo: what the game servers decoded (last lines of $build/gameserver-1.jsonl):"
tail -n 5 "$build/gameserver-1.jsonl" || true
