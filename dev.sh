#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Sets up, builds, starts and tests Frostle It 2 on Debian 12.
#   ./dev.sh run    installs what building and running the programs needs,
#                   builds them and starts the window
#   ./dev.sh test   installs what the tests need too, builds (plain, and
#                   with ASan and UBSan) and runs every test
# FROSTLE_WERROR=ON makes compiler warnings errors; CC and CXX pick the
# compiler as usual.
set -euo pipefail
cd "$(dirname "$0")"

run_packages=(cmake ninja-build g++ pkg-config libgtk2.0-dev x11-utils)
test_packages=(libgtest-dev libgmock-dev libbenchmark-dev libgail-common
               libxtst-dev librsvg2-bin python3 xvfb)

# install_missing PACKAGE...: installs those that are not installed yet.
install_missing() {
  local missing=() package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null |
      grep -q 'ok installed' || missing+=("$package")
  done
  ((${#missing[@]})) || return 0
  local as_root=(env DEBIAN_FRONTEND=noninteractive)
  [ "$(id -u)" = 0 ] || as_root=(sudo "${as_root[@]}")
  "${as_root[@]}" apt-get update
  "${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
}

# build DIR [CMAKE OPTION...]: configures and builds into DIR.
build() {
  cmake -S . -B "$1" -G Ninja -DFROSTLE_WERROR="${FROSTLE_WERROR:-OFF}" \
    "${@:2}" >/dev/null
  cmake --build "$1"
}

# check DIR: runs every test of the build in DIR. The window's tests start
# virtual X servers of their own.
check() {
  # Whole stacks, so that the suppressions name GTK's own leaks only.
  ASAN_OPTIONS=fast_unwind_on_malloc=0 \
    LSAN_OPTIONS="suppressions=$PWD/ui/lsan_suppressions.txt" \
    ctest --test-dir "$1" --output-on-failure -j "$(nproc)"
}

case "${1:-}" in
  run)
    install_missing "${run_packages[@]}"
    build build -DFROSTLE_TESTS=OFF -DFROSTLE_BENCHMARKS=OFF
    if ! xdpyinfo >/dev/null 2>&1; then
      echo "No X display can be reached; without one, draw from the" \
           "command line: build/frostle-draw examples/party.txt" >&2
      exit 1
    fi
    exec build/frostle-it
    ;;
  test)
    install_missing "${run_packages[@]}" "${test_packages[@]}"
    build build -DFROSTLE_TESTS=ON -DFROSTLE_BENCHMARKS=ON
    build build-asan -DFROSTLE_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
    check build
    check build-asan
    ;;
  *)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
