#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Sets up, builds, starts, tests and packages Frostle It 2 on Debian 12.
#   ./dev.sh run      installs what building and running the programs
#                     needs, builds them and starts the window
#   ./dev.sh test     installs what the tests need too; builds every test
#                     with ASan and UBSan in build-asan and runs them; then
#                     does what package does, building the benchmarks too
#   ./dev.sh package  installs what packaging needs; builds the programs
#                     with Debian's hardening flags, makes the Debian
#                     packages frostle-draw and frostle-it in build-deb and
#                     checks each with lintian; runs no test
# FROSTLE_WERROR=ON makes compiler warnings errors; CC and CXX pick the
# compiler as usual. FROSTLE_CHECK_INSTALL=yes (CI sets it) makes test also
# install the packages on this machine, one after the other, try the
# installed programs and remove them.
set -euo pipefail
cd "$(dirname "$0")"

run_packages=(cmake ninja-build g++ pkg-config libgtk2.0-dev libicu-dev
              libcairo2-dev libpango1.0-dev libpaper-dev libcurl4-openssl-dev
              libsecret-1-dev
              fonts-dejavu-core x11-utils)
package_packages=(dpkg-dev lintian bash-completion)
test_packages=(libgtest-dev libgmock-dev libbenchmark-dev libgail-common
               libxtst-dev librsvg2-bin python3 xvfb xdotool
               desktop-file-utils appstream man-db poppler-utils
               fonts-noto-cjk fonts-noto-color-emoji locales libatspi2.0-dev
               at-spi2-core libatk-adaptor dbus-daemon python3-aiosmtpd openssl)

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
  # The suppressions name GTK's, Cairo's and Pango's own leaks only.
  LSAN_OPTIONS="suppressions=$PWD/testing/lsan_suppressions.txt" \
    ctest --test-dir "$1" --output-on-failure -j "$(nproc)"
}

# package [CMAKE OPTION...]: builds the programs with Debian's hardening
# flags into build-deb (with the options, such as the benchmarks), makes a
# .deb of each there, checks them with lintian (no error, warning or info
# tag) and names them.
package() {
  local cpp
  cpp=$(debian_flags CPPFLAGS)
  CFLAGS="$(debian_flags CFLAGS) $cpp" CXXFLAGS="$(debian_flags CXXFLAGS) $cpp" \
    LDFLAGS="$(debian_flags LDFLAGS)" \
    build build-deb -DCMAKE_BUILD_TYPE=None -DFROSTLE_TESTS=OFF \
    -DFROSTLE_BENCHMARKS=OFF -DCMAKE_STRIP="$PWD/packaging/strip" "$@"
  rm -f build-deb/*.deb
  (cd build-deb && cpack -G DEB >/dev/null)
  # lintian leaves a cache file in TMPDIR: keep it in the build.
  TMPDIR="$PWD/build-deb" lintian --info --display-info \
    --fail-on error,warning,info build-deb/*.deb
  printf '%s\n' build-deb/*.deb
}

# debian_flags NAME: Debian's build flags NAME, with every hardening.
debian_flags() {
  DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"
}

# check_installed: installs frostle-draw alone and tries it, then
# frostle-it; removes both and checks that nothing of them is left. Every
# try runs, and the packages are removed, even when one fails.
check_installed() {
  local draw it files file failed=0
  draw=$(ls build-deb/frostle-draw_*.deb)
  it=$(ls build-deb/frostle-it_*.deb)
  # The command needs none of the window's libraries.
  expect "frostle-draw's dependencies without GTK" \
    no_window_libraries "$(dpkg-deb -f "$draw" Depends)"
  "${as_root[@]}" apt-get install -y "./$draw"
  expect "frostle-draw alone" draws_seed_1
  expect "frostle-draw's printed slips alone" prints_slips
  expect "bash completion of frostle-draw" bash -c \
    '. /usr/share/bash-completion/bash_completion &&
     __load_completion frostle-draw && complete -p frostle-draw >/dev/null'
  "${as_root[@]}" apt-get install -y "./$it"
  files=$(dpkg -L frostle-draw frostle-it)
  expect "frostle-draw beside frostle-it" draws_seed_1
  expect "the window" window_maps frostle-it "Frostle It 2"
  expect "the organiser's window" window_maps frostle-organiser \
    "New party - Secret Santa Organiser"
  expect "the manual pages" man -w frostle-draw frostle-it frostle-organiser \
    >/dev/null
  for id in FrostleIt2 FrostleOrganiser; do
    expect "the AppStream metadata of $id" appstreamcli validate --no-net \
      "/usr/share/metainfo/org.frostle.$id.metainfo.xml"
    expect "the desktop entry of $id" desktop-file-validate \
      "/usr/share/applications/org.frostle.$id.desktop"
  done
  expect "the Read Me's screenshot" \
    test -f /usr/share/doc/frostle-it/docs/screenshot.png
  "${as_root[@]}" apt-get remove --purge -y frostle-draw frostle-it
  # Folders others share stay; the packages' own doc folders go.
  for file in $files; do
    if [ -e "$file" ] && { [ ! -d "$file" ] || [[ $file == */doc/frostle-* ]]; }
    then
      echo "check_installed: left behind: $file" >&2
      failed=1
    fi
  done
  return $failed
}

# expect WHAT COMMAND...: runs COMMAND; when it fails, says so and makes
# check_installed fail.
expect() {
  local what=$1
  shift
  "$@" || { echo "check_installed: $what failed" >&2; failed=1; }
}

# no_window_libraries DEPENDS: DEPENDS names none of the window's libraries
# (GTK, GDK, ATK, X11); Cairo, Pango and GLib, which print the slips, may be
# there.
no_window_libraries() {
  if grep -Eq 'gtk|gdk|atk|x11' <<<"$1"; then
    echo "frostle-draw depends on: $1" >&2
    return 1
  fi
}

# draws_seed_1: the installed frostle-draw draws five names with seed 1 as
# it always has.
draws_seed_1() {
  local dir status=0
  dir=$(mktemp -d)
  printf 'A\nB\nC\nD\nE\n' >"$dir/party.txt"
  /usr/bin/frostle-draw --seed 1 "$dir/party.txt" >/dev/null &&
    printf 'Sender\tReceiver\nA\tE\nB\tC\nC\tB\nD\tA\nE\tD\n' |
    cmp - "$dir/frostled-party.txt" || status=1
  rm -r "$dir"
  return $status
}

# prints_slips: the installed frostle-draw writes printed slips, with the
# fonts that its package brings.
prints_slips() {
  local dir status=0
  dir=$(mktemp -d)
  printf 'A\nB\n' >"$dir/party.txt"
  /usr/bin/frostle-draw --print "$dir/slips.pdf" "$dir/party.txt" >/dev/null &&
    [ "$(head -c 5 "$dir/slips.pdf")" = %PDF- ] || status=1
  rm -r "$dir"
  return $status
}

# window_maps PROGRAM TITLE: the installed PROGRAM maps its window, titled
# TITLE, in a virtual X server.
window_maps() {
  xvfb-run -a sh -c '"/usr/bin/$1" & program=$!
    timeout 30 xdotool search --sync --onlyvisible --name "^$2\$" >/dev/null
    found=$?; kill $program; exit $found' sh "$1" "$2"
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
    install_missing "${run_packages[@]}" "${test_packages[@]}" \
      "${package_packages[@]}"
    # Every test runs once, built with ASan and UBSan, which catch what
    # could crash; the programs are then built as Debian builds them, with
    # the benchmarks beside them, and packaged.
    build build-asan -DFROSTLE_TESTS=ON -DFROSTLE_SANITIZE=ON \
      -DCMAKE_BUILD_TYPE=Debug -DFROSTLE_BENCHMARKS=OFF
    check build-asan
    package -DFROSTLE_BENCHMARKS=ON
    if [ "${FROSTLE_CHECK_INSTALL:-}" = yes ]; then check_installed; fi
    ;;
  package)
    install_missing "${run_packages[@]}" "${package_packages[@]}"
    package
    ;;
  *)
    echo "usage: $0 run|test|package" >&2
    exit 2
    ;;
esac
