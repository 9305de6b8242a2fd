#!/usr/bin/env bash
# Sets up, builds, starts and tests Frostle It 2 on Debian 12.
#   ./dev.sh run    installs what is missing, builds and starts the program
#   ./dev.sh test   installs what is missing, builds (plain and with ASan and
#                   UBSan) and runs every test
set -euo pipefail
cd "$(dirname "$0")"

packages=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev
          libbenchmark-dev libgtk2.0-dev librsvg2-bin python3)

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

# check DIR: runs every test of the build in DIR.
check() {
  ctest --test-dir "$1" --output-on-failure -j "$(nproc)"
}

case "${1:-}" in
  run)
    install_missing
    build build
    exec build/frostle-draw examples/party.txt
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
