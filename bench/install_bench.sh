#!/usr/bin/env bash
# The launcher's installation (2,000 files / 200 MB) and its start-up check (10,000 entries)
# under Wine against their floors, and its peak working set; see bench/install_bench.py.
#   bench/install_bench.sh [RUNS [--perf]]   (--perf: where the launcher's time goes, by library)
# Builds what it needs: a win32 launcher of its own (build/win32-bench) whose bootstrap and
# game servers are on loopback ports no test uses (8791, 8792), the two small Windows
# helpers, and a release starter-host (build/bench). Needs nginx, Xvfb, xdotool, unzip, curl.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
runs="${1:-3}"
win="$root/build/win32-bench"
cmake -S "$root" -B "$win" --preset win32 -DBUILD_TESTING=OFF \
  -DVANTORA_BOOTSTRAP_URL=http://127.0.0.1:8791/starter/host \
  -DVANTORA_GAME_SERVER=127.0.0.1 -DVANTORA_TEST_SERVER=127.0.0.2 -DVANTORA_SERVER_PORT=8792 >/dev/null
cmake --build "$win" -j2 --target vantora_starter >/dev/null
mkdir -p "$win/bench"
cxx=i686-w64-mingw32-g++-posix
"$cxx" -O2 -std=c++20 -static -o "$win/bench/install_floor.exe" "$root/bench/install_floor.cpp" -lwininet
"$cxx" -O2 -std=c++20 -static -mwindows -o "$win/bench/blank_window.exe" "$root/bench/blank_window.cpp"
cmake --preset bench >/dev/null
cmake --build --preset bench -j2 --target starter-host >/dev/null
shift || true
exec python3 "$root/bench/install_bench.py" --build "$win" --tools "$root/build/bench/tools" --runs "$runs" "$@"
