#!/usr/bin/env bash
# Pobierz under Wine against a bare loop of the same WinInet reads, one file from a
# loopback nginx, and curl reading the same file natively, for scale.
#   bench/wininet_bench.sh [SIZE_MB] [RUNS]
# Needs the win32 build: cmake --build --preset win32 --target wininet_bench
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/win32"
exe="$build/tests/win32/wininet_bench.exe"
[ -x "$exe" ] || { echo "build it first: cmake --build --preset win32 --target wininet_bench" >&2; exit 2; }
size="${1:-200}"
runs="${2:-3}"
export BENCH_WINE_RUN="$root/scripts/wine-run.sh" BENCH_PREFIX="$build/wineprefix" BENCH_EXE="$exe"
export BENCH_SIZE="$size" BENCH_RUNS="$runs"
exec python3 "$root/tests/win32/http_fixture.py" bash -c '
  set -e
  "$BENCH_WINE_RUN" --prefix "$BENCH_PREFIX" "$BENCH_EXE" "$BENCH_SIZE" "$BENCH_RUNS"
  best=0
  for run in $(seq "$BENCH_RUNS"); do
    speed=$(curl -s -o /dev/null -w "%{speed_download}" "${VANTORA_NGINX_URL}wininet-bench.bin")
    best=$(python3 -c "print(max($best, $speed))")
  done
  python3 -c "print(\"curl (native, for scale):           %8.1f MB/s\" % ($best / 1e6))"
'
