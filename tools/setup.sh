#!/usr/bin/env bash
# One step for a fresh Debian 12 machine: install what is missing, build,
# then either run the emulator ("run") or every test ("test").
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl1.2-compat-dev libpng-dev libminizip-dev zlib1g-dev libtinyxml-dev
  pasmo opense-basic clang-14 libclang-rt-14-dev
  libspectrum-dev zip
)

install_missing() {
  local missing=() p
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

build() {
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build -j "$(nproc)"
}

case "${1:-}" in
  run)
    install_missing
    build
    shift
    if [ -x build/host/vantor ]; then
      exec build/host/vantor "$@"
    elif [ -x build/tools/vantor-headless ]; then
      echo "The SDL program is not built yet; running the headless front end instead."
      exec build/tools/vantor-headless "$@"
    else
      echo "No front end is built yet: the machine core builds, but nothing can show it."
    fi
    ;;
  test)
    install_missing
    build
    ctest --test-dir build --output-on-failure -j "$(nproc)"
    ;;
  install)
    install_missing
    ;;
  *)
    echo "usage: tools/setup.sh run|test|install" >&2
    exit 2
    ;;
esac
