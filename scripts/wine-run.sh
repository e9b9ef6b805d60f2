#!/usr/bin/env bash
# Runs a Windows program under Wine for the tests and the demo.
#   wine-run.sh [--prefix DIR] PROGRAM.exe [ARGS...]
# The prefix is created once (32-bit, under a lock, so parallel tests share it).
# Wine's debug output is off unless WINEDEBUG is set. Without a DISPLAY a private
# Xvfb is started for this run and stopped afterwards.
set -euo pipefail

prefix="${WINEPREFIX:-}"
if [ "${1:-}" = "--prefix" ]; then prefix="$2"; shift 2; fi
[ -n "$prefix" ] || prefix="${XDG_CACHE_HOME:-$HOME/.cache}/vantora-wine"
[ $# -ge 1 ] || { echo "usage: wine-run.sh [--prefix DIR] PROGRAM [ARGS...]" >&2; exit 2; }

export WINEPREFIX="$prefix" WINEARCH=win32
export WINEDEBUG="${WINEDEBUG:--all}"
# Wine's menu builder would turn shortcuts the program saves into desktop entries in the
# Linux user's home; it stays off so nothing a run does lands outside the prefix.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=};winemenubuilder.exe=d"

. "$(dirname "$0")/xvfb.sh"
trap stop_xvfb EXIT
if [ -z "${DISPLAY:-}" ]; then start_xvfb 90 140 || true; fi

mkdir -p "$(dirname "$prefix")"
(
  flock 9
  if [ ! -f "$prefix/system.reg" ]; then
    wineboot -i >/dev/null 2>&1 || true
    wineserver -w
  fi
  # Keep the server up between the many short runs of a test session ("-p30": the time
  # must be attached to the flag). The server and the prefix's services are started here
  # with no inherited output and without the lock, so they never hold a caller's pipe
  # (ctest waits for it) nor the lock (the next run would wait for it).
  wineserver -p30 </dev/null >/dev/null 2>&1 9>&- || true
  wineboot </dev/null >/dev/null 2>&1 9>&- || true
) 9>"$prefix.lock"

status=0
wine "$@" || status=$?
exit $status
