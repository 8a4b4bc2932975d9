#!/usr/bin/env bash
# One step for a fresh Debian 12 machine: install what is missing, build,
# then either run the emulator ("run") or every test ("test"); "console"
# cross-builds the programs for the ARMv5TE console into build-console/.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl1.2-compat-dev libpng-dev libminizip-dev zlib1g-dev libtinyxml-dev
  pasmo opense-basic clang-14 libclang-rt-14-dev
  libspectrum-dev zip python3
  retroarch-dev retroarch xvfb xauth
  pulseaudio pulseaudio-utils   # a real-time output to measure the sound's gaps on
)

# The console build: the cross compilers, qemu-user to run the result here,
# and the armel builds of the libraries (unpacked, see console_libs).
CONSOLE_PACKAGES=(crossbuild-essential-armel qemu-user)
ARMEL_LIBS=(
  libpng-dev zlib1g-dev libminizip-dev libtinyxml-dev
  libsdl1.2-compat-dev libsdl1.2-compat-shim libsdl1.2-compat
)

install_missing() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# The armel libraries go into build-console/armel-libs, unpacked from the
# packages rather than installed through multiarch: an installed armel -dev
# package needs the host's libc6-dev, linux-libc-dev, libssl3 ... at exactly
# the armel version, which breaks whenever the host has a security update the
# armel archive does not carry yet. Unpacked, the host's packages stay as
# they are and the toolchain file finds the libraries in that folder.
console_libs() {
  local dir=$1 debs=$1.debs stamp=$1/.packages
  [ -f "$stamp" ] && [ "$(cat "$stamp")" = "${ARMEL_LIBS[*]}" ] && return 0
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  if ! dpkg --print-foreign-architectures | grep -qx armel; then
    "${sudo[@]}" dpkg --add-architecture armel
    "${sudo[@]}" apt-get update -qq
  fi
  apt-cache show "${ARMEL_LIBS[0]}:armel" >/dev/null 2>&1 || "${sudo[@]}" apt-get update -qq
  rm -rf "$dir" "$debs"
  mkdir -p "$dir" "$debs"
  (cd "$debs" && apt-get download -qq "${ARMEL_LIBS[@]/%/:armel}")
  local d
  for d in "$debs"/*.deb; do dpkg-deb -x "$d" "$dir"; done
  rm -rf "$debs"
  echo "${ARMEL_LIBS[*]}" > "$stamp"
}

build_console() {
  local out=build-console
  console_libs "$PWD/$out/armel-libs"
  cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/console-armv5te.cmake" -DVANTOR_ARMEL_LIBS="$PWD/$out/armel-libs" \
    -DVANTOR_TESTS=OFF -DVANTOR_BENCH=OFF -DVANTOR_STATIC_HEADLESS=ON >/dev/null
  cmake --build "$out" -j "$(nproc)" --target vantor vantor-headless vantor-headless16
  echo "Built for the console: $out/host/vantor and $out/tools/vantor-headless"
}

build() {
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build -j "$(nproc)"
}

case "${1:-}" in
  run)
    install_missing "${PACKAGES[@]}"
    build
    shift
    exec build/host/vantor "$@"
    ;;
  test)
    install_missing "${PACKAGES[@]}"
    build
    ctest --test-dir build --output-on-failure -j "$(nproc)"
    ;;
  install)
    install_missing "${PACKAGES[@]}"
    ;;
  console)
    install_missing "${CONSOLE_PACKAGES[@]}"
    build_console
    ;;
  *)
    echo "usage: tools/setup.sh run|test|install|console" >&2
    exit 2
    ;;
esac
