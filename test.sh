#!/usr/bin/env bash
# Builds everything and runs every test: the Linux build under ASan and UBSan, its threaded
# tests under ThreadSanitizer, then the Windows build with its tests under Wine. Exits
# non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)

bash scripts/setup.sh

jobs=$(nproc)
status=0

# One virtual display for every Windows test of this run.
. scripts/xvfb.sh
cleanup() {
  stop_xvfb
  WINEPREFIX="$root/build/win32/wineprefix" wineserver -k 2>/dev/null || true
}
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then start_xvfb 60 89 || true; fi

run_preset() {
  local preset=$1
  shift
  echo "== $preset: configure and build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "== $preset: tests"
  ctest --preset "$preset" -j "$jobs" "$@" || status=1
}

run_preset native-asan

# The threaded parts once more under ThreadSanitizer: receiving and both report workers on one
# link, the game-server peer against the launcher's link code, and the update worker's threads.
echo "== native-tsan: threaded tests"
cmake --preset native-tsan >/dev/null
cmake --build --preset native-tsan -j "$jobs" --target link_tests gameserver_tests update_worker_tests
for program in link/link_tests link/gameserver_tests update/update_worker_tests; do
  TSAN_OPTIONS="halt_on_error=1" "build/native-tsan/tests/$program" --gtest_brief=1 --gtest_repeat=3 || status=1
done

# A Windows program that fails under Wine is run once more (the window tests drive a real
# display on a loaded machine); CTest's summary still lists a program that needed it.
run_preset win32 --repeat until-pass:2

exit $status
