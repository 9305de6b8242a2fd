#!/usr/bin/env bash
# Sets up, builds, starts and tests Frostle It 2 on Debian 12.
#   ./dev.sh run    installs what is missing, builds and starts the program
#   ./dev.sh test   installs what is missing, builds (plain and with ASan and
#                   UBSan) and runs every test
set -euo pipefail
cd "$(dirname "$0")"

packages=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev
          libbenchmark-dev libgtk2.0-dev libgail-common libxtst-dev
          librsvg2-bin python3 xvfb xauth x11-utils)

install_missing() {
  local missing=() package sudo=""
  for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null |
      grep -q 'ok installed' || missing+=("$package")
  done
  ((${#missing[@]})) || return 0
  [ "$(id -u)" = 0 ] || sudo=sudo
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "${missing[@]}"
}

# build DIR [CMAKE OPTION...]
build() {
  cmake -S . -B "$1" -G Ninja "${@:2}" >/dev/null
  cmake --build "$1"
}

# check DIR: runs every test of the build in DIR, the window's tests in
# a virtual X server when there is no display.
check() {
  local x=()
  [ -n "${DISPLAY:-}" ] || x=(xvfb-run -a -s "-screen 0 1280x1024x24")
  # Whole stacks, so that the suppressions name GTK's own leaks only.
  ASAN_OPTIONS=fast_unwind_on_malloc=0 \
    LSAN_OPTIONS="suppressions=$PWD/ui/lsan_suppressions.txt" \
    "${x[@]}" ctest --test-dir "$1" --output-on-failure -j "$(nproc)"
}

case "${1:-}" in
  run)
    install_missing
    build build
    if ! xdpyinfo >/dev/null 2>&1; then
      echo "No X display can be reached; without one, draw from the" \
           "command line: build/frostle-draw examples/party.txt" >&2
      exit 1
    fi
    exec build/frostle-it
    ;;
  test)
    install_missing
    build build
    build build-asan -DFROSTLE_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
    check build
    check build-asan
    ;;
  *)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
