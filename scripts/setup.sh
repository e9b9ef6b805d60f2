#!/usr/bin/env bash
# Installs everything the build, the tests and the demo need on a Debian 12 machine,
# and builds the MinGW libpng into .cache/. Idempotent; quiet when nothing is missing.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cache="$root/.cache"

packages=(
  build-essential cmake ninja-build pkg-config git dpkg-dev python3
  clang libclang-rt-14-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  zlib1g-dev libpng-dev libzip-dev libcurl4-openssl-dev
  zip unzip p7zip-full nginx curl
  gcc-mingw-w64-i686-posix g++-mingw-w64-i686-posix mingw-w64-i686-dev libz-mingw-w64-dev
  wine wine32:i386 xvfb xauth xdotool imagemagick
)

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    as_root dpkg --add-architecture i386
  fi
  export DEBIAN_FRONTEND=noninteractive
  as_root apt-get update -qq
  as_root apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The MinGW toolchain must use POSIX threads for std::thread and std::mutex.
for tool in gcc g++; do
  want=/usr/bin/i686-w64-mingw32-$tool-posix
  if [ -x "$want" ] && [ "$(readlink -f /usr/bin/i686-w64-mingw32-$tool)" != "$want" ]; then
    as_root update-alternatives --set i686-w64-mingw32-$tool "$want" >/dev/null
  fi
done

# libpng for MinGW: Debian ships none, so build it from Debian's source package.
png_prefix="$cache/mingw-libpng"
if [ ! -f "$png_prefix/lib/libpng.a" ]; then
  echo "setup: building libpng for i686-w64-mingw32"
  if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && ! grep -rqs '^deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    # Mirror the configured binary sources as source entries (deb822 or one-line style).
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
      as_root sh -c "sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources \
        > /etc/apt/sources.list.d/vantora-src.sources"
    else
      as_root sh -c "grep -h '^deb ' /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null \
        | sed 's/^deb /deb-src /' > /etc/apt/sources.list.d/vantora-src.list"
    fi
    as_root apt-get update -qq
  fi
  work="$cache/libpng-src"
  rm -rf "$work" && mkdir -p "$work"
  # Only the upstream tarball is needed; the Debian patch files may be missing
  # from a mirror without that failing the build.
  (cd "$work" && { apt-get source -qq --download-only libpng1.6 >/dev/null 2>&1 || true; } && \
     tar xf libpng1.6_*.orig.tar.* ) || { echo "setup: could not fetch libpng1.6's source" >&2; exit 1; }
  src=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'libpng-*' | head -n 1)
  cmake -S "$src" -B "$work/build" -G Ninja \
    -DCMAKE_SYSTEM_NAME=Windows \
    -DCMAKE_C_COMPILER=i686-w64-mingw32-gcc \
    -DCMAKE_RC_COMPILER=i686-w64-mingw32-windres \
    -DCMAKE_FIND_ROOT_PATH=/usr/i686-w64-mingw32 \
    -DCMAKE_FIND_ROOT_PATH_MODE_LIBRARY=ONLY -DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=ONLY \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$png_prefix" \
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DPNG_TOOLS=OFF \
    -DZLIB_INCLUDE_DIR=/usr/i686-w64-mingw32/include \
    -DZLIB_LIBRARY=/usr/i686-w64-mingw32/lib/libz.a >/dev/null
  cmake --build "$work/build" >/dev/null
  cmake --install "$work/build" >/dev/null
  [ -f "$png_prefix/lib/libpng.a" ] || cp "$png_prefix"/lib/libpng16.a "$png_prefix/lib/libpng.a"
  rm -rf "$work"
fi
