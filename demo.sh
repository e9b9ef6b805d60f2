#!/usr/bin/env bash
# Builds the Windows launcher (preset "demo": every address on loopback) and runs it
# under Wine. With a DISPLAY it opens on that display and runs until you close it.
# Without one it runs on a private Xvfb, waits until the window is drawn, saves a
# screenshot, prints its path and stops.
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)

bash scripts/setup.sh

# No desktop entries from the demo prefix's shortcuts (Wine's menu builder stays off).
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

build="$root/build/demo"
prefix="$build/wineprefix"
exe="$build/shell/Tirnavel Vantora - Starter.exe"
screenshot="$build/screenshot.png"

echo "== demo: configure and build"
cmake --preset demo >/dev/null
cmake --build "$build" --target vantora_starter -j "$(nproc)"

. scripts/xvfb.sh
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
  stop_xvfb
}
trap cleanup EXIT

# ---- Local servers the launcher talks to (all on loopback).
# The update engine adds the demo update host here (bootstrap address
# http://127.0.0.1:<VANTORA_DEMO_HTTP_PORT>/starter/host); the game-server link adds the
# demo game servers on 127.0.0.1:7777 and 127.0.0.2:7777. Each starts in the background
# and appends its pid to "pids" so that it stops with the demo.
start_demo_update_host() { :; }
. scripts/demo-gameservers.sh
start_demo_update_host
start_demo_game_servers

if [ -n "${DISPLAY:-}" ]; then
  echo "== demo: starting the launcher on $DISPLAY (close it to end the demo)"
  scripts/wine-run.sh --prefix "$prefix" "$exe" || true
  show_demo_game_servers
  exit 0
fi

# ---- No display: a private Xvfb, one screenshot, then stop.
start_xvfb 100 139 || { echo "demo: no free display for Xvfb" >&2; exit 1; }

echo "== demo: starting the launcher on the virtual display $DISPLAY"
scripts/wine-run.sh --prefix "$prefix" "$exe" >"$build/demo-wine.log" 2>&1 &
pids+=($!)

# Wait for the window, then until its lower bar is painted (no longer the black desktop).
window=""
for _ in $(seq 600); do
  window=$(xdotool search --name '^Vantora Starter$' 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] && break
  sleep 0.25
done
[ -n "$window" ] || { echo "demo: the launcher's window did not appear (see $build/demo-wine.log)" >&2; exit 1; }
drawn=""
for _ in $(seq 100); do
  eval "$(xdotool getwindowgeometry --shell "$window")"
  import -window root "$screenshot"
  pixel=$(convert "$screenshot" -format "%[pixel:p{$((X + 434)),$((Y + 614))}]" info:)
  if [ "$pixel" != "srgb(0,0,0)" ] && [ "$pixel" != "black" ]; then drawn=1; break; fi
  sleep 0.2
done
[ -n "$drawn" ] || { echo "demo: the window was not drawn (see $screenshot)" >&2; exit 1; }
sleep 1  # let the start-up status settle before the picture is taken
import -window root "$screenshot"
convert "$screenshot" -crop "970x780+$X+$Y" +repage "$screenshot"
echo "== demo: the launcher's window: $screenshot"
show_demo_game_servers
