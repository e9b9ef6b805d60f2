#!/usr/bin/env bash
# The kill campaign (not part of ./test.sh): ends the launcher at random moments of an
# installation of about 300 files and of an update, and checks that the next start
# recovers every time. Needs the native host tool and the win32 tree:
#   scripts/kill-campaign.sh [--kills N] [--files N] [--seed N]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
cmake --preset native-asan >/dev/null
cmake --build --preset native-asan --target starter-host -j2 >/dev/null
cmake --preset win32 >/dev/null
cmake --build --preset win32 --target vantora_starter starter_probe -j2 >/dev/null
b="$root/build/win32"
exec python3 tests/win32/e2e/kill_campaign.py --exe "$b/shell/Tirnavel Vantora - Starter.exe" \
  --probe "$b/tests/win32/starter_probe.exe" --prefix "$b/e2e-wineprefix" \
  --wine-run "$root/scripts/wine-run.sh" --skin "$root/resources/skin" \
  --tools "$root/build/native-asan/tools" --artifacts "$b/artifacts/kill_campaign" "$@"
