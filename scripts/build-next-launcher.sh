#!/usr/bin/env bash
# Builds a second launcher that differs from the test build only in its version, so that
# the end-to-end tests can publish it and watch a launcher replace itself. The window shows
# only the first two numbers of a version, so the default differs in the second.
#   build-next-launcher.sh [VERSION]     (default 1.3.0.0; tree build/win32-next)
# Prints the path of the built program on its last line. Its addresses are the test
# build's (every server on loopback). A second run only rebuilds what changed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
version="${1:-1.3.0.0}"
build="$root/build/win32-next"
# The same compiler flags as the test build, when it has extra ones.
flags=""
if [ -f "$root/build/win32/CMakeCache.txt" ]; then
  flags=$(sed -n 's/^CMAKE_CXX_FLAGS:STRING=//p' "$root/build/win32/CMakeCache.txt")
fi

if [ ! -f "$build/CMakeCache.txt" ] || ! grep -qx "VANTORA_LAUNCHER_VERSION:STRING=$version" "$build/CMakeCache.txt" \
   || ! grep -qxF "CMAKE_CXX_FLAGS:STRING=$flags" "$build/CMakeCache.txt"; then
  cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-i686.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DVANTORA_WERROR=ON \
    -DBUILD_TESTING=OFF -DVANTORA_DEMO=ON \
    -DVANTORA_LAUNCHER_VERSION="$version" -DCMAKE_CXX_FLAGS="$flags" >/dev/null
fi
cmake --build "$build" --target vantora_starter -j "${VANTORA_BUILD_JOBS:-2}" >&2
echo "$build/shell/Tirnavel Vantora - Starter.exe"
