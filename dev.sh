#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Sets up, builds, starts and tests Frostle It 2 on Debian 12.
#   ./dev.sh run    installs what building and running the programs needs,
#                   builds them and starts the window
#   ./dev.sh test   installs what the tests need too; builds (plain, and
#                   with ASan and UBSan) and runs every test; makes the
#                   Debian package and checks it with lintian
# FROSTLE_WERROR=ON makes compiler warnings errors; CC and CXX pick the
# compiler as usual. FROSTLE_CHECK_INSTALL=yes (CI sets it) also installs
# the package on this machine, tries the installed programs and removes it.
set -euo pipefail
cd "$(dirname "$0")"

run_packages=(cmake ninja-build g++ pkg-config libgtk2.0-dev x11-utils)
test_packages=(libgtest-dev libgmock-dev libbenchmark-dev libgail-common
               libxtst-dev librsvg2-bin python3 xvfb xdotool dpkg-dev lintian
               desktop-file-utils appstream man-db)

as_root=(env DEBIAN_FRONTEND=noninteractive)
[ "$(id -u)" = 0 ] || as_root=(sudo "${as_root[@]}")

# install_missing PACKAGE...: installs those that are not installed yet.
install_missing() {
  local missing=() package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null |
      grep -q 'ok installed' || missing+=("$package")
  done
  ((${#missing[@]})) || return 0
  "${as_root[@]}" apt-get update
  "${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
}

# build DIR [CMAKE OPTION...] [--target TARGET...]: configures DIR with the
# options and builds it, or only the targets.
build() {
  local dir=$1 options=() targets=()
  shift
  while (($#)) && [ "$1" != --target ]; do options+=("$1"); shift; done
  (($#)) && targets=("$@")
  cmake -S . -B "$dir" -G Ninja -DFROSTLE_WERROR="${FROSTLE_WERROR:-OFF}" \
    "${options[@]}" >/dev/null
  cmake --build "$dir" "${targets[@]}"
}

# check DIR: runs every test of the build in DIR. The window's tests start
# virtual X servers of their own.
check() {
  # Whole stacks, so that the suppressions name GTK's own leaks only.
  ASAN_OPTIONS=fast_unwind_on_malloc=0 \
    LSAN_OPTIONS="suppressions=$PWD/testing/lsan_suppressions.txt" \
    ctest --test-dir "$1" --output-on-failure -j "$(nproc)"
}

# package: builds the programs with Debian's hardening flags into
# build-deb, makes the .deb there and checks it with lintian.
package() {
  local cpp
  cpp=$(debian_flags CPPFLAGS)
  CFLAGS="$(debian_flags CFLAGS) $cpp" CXXFLAGS="$(debian_flags CXXFLAGS) $cpp" \
    LDFLAGS="$(debian_flags LDFLAGS)" \
    build build-deb -DCMAKE_BUILD_TYPE=None -DFROSTLE_TESTS=OFF \
    -DFROSTLE_BENCHMARKS=OFF -DCMAKE_STRIP="$PWD/packaging/strip"
  rm -f build-deb/frostle-it_*.deb
  (cd build-deb && cpack -G DEB >/dev/null)
  # lintian leaves a cache file in TMPDIR: keep it in the build.
  TMPDIR="$PWD/build-deb" lintian --info --display-info \
    --fail-on error,warning build-deb/frostle-it_*.deb
}

# debian_flags NAME: Debian's build flags NAME, with every hardening.
debian_flags() {
  DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"
}

# check_installed: installs the package, tries what it installed, removes
# it and checks that nothing of it is left.
check_installed() {
  local deb files file dir status=0
  deb=$(ls build-deb/frostle-it_*.deb)
  "${as_root[@]}" apt-get install -y "./$deb"
  files=$(dpkg -L frostle-it)
  dir=$(mktemp -d)
  printf 'A\nB\nC\nD\nE\n' >"$dir/party.txt"
  /usr/bin/frostle-draw --seed 1 "$dir/party.txt" >/dev/null
  printf 'Sender\tReceiver\nA\tE\nB\tC\nC\tB\nD\tA\nE\tD\n' |
    cmp - "$dir/frostled-party.txt"
  rm -r "$dir"
  # The window is mapped in a virtual X server.
  xvfb-run -a sh -c '/usr/bin/frostle-it & program=$!
    timeout 30 xdotool search --sync --onlyvisible --name "^Frostle It 2\$" >/dev/null
    found=$?; kill $program; exit $found'
  man -w frostle-draw >/dev/null
  appstreamcli validate --no-net \
    /usr/share/metainfo/org.frostle.FrostleIt2.metainfo.xml
  desktop-file-validate /usr/share/applications/org.frostle.FrostleIt2.desktop
  "${as_root[@]}" apt-get remove --purge -y frostle-it
  for file in $files; do
    if [ -e "$file" ] && [ ! -d "$file" ]; then
      echo "left behind: $file" >&2
      status=1
    fi
  done
  [ ! -e /usr/share/doc/frostle-it ] || { echo "left behind: the docs" >&2; status=1; }
  return $status
}

case "${1:-}" in
  run)
    install_missing "${run_packages[@]}"
    # A first build leaves out the tests, whose libraries run does not
    # install; a build that has them keeps them.
    [ -f build/CMakeCache.txt ] ||
      cmake -S . -B build -G Ninja -DFROSTLE_TESTS=OFF \
        -DFROSTLE_BENCHMARKS=OFF >/dev/null
    build build --target frostle-it frostle-draw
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
    package
    if [ "${FROSTLE_CHECK_INSTALL:-}" = yes ]; then check_installed; fi
    ;;
  *)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
