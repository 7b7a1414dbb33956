#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, and only those
# that are missing. Works as root and through sudo.
set -euo pipefail

packages=(
  # build
  g++ cmake ninja-build pkg-config
  # core: port listing and hot-plug; HTTP for the help file and production reports
  libudev-dev libcurl4-openssl-dev
  # JSON: backup manifests and zrctl --json (header-only, also for the Windows build)
  nlohmann-json3-dev
  # desktop program
  qt6-base-dev qt6-base-dev-tools libgl-dev fonts-dejavu-core
  # the event log viewer's chart
  qt6-charts-dev libqt6opengl6-dev
  # Qt's own dialogs and buttons in Russian
  qt6-translations-l10n
  # tests and benchmarks
  libgtest-dev libbenchmark-dev
  # the tests' loopback web server
  libcpp-httplib-dev
  # fuzzing (tools/fuzz.sh): clang 14 and its runtime with libFuzzer and the sanitizers
  clang libclang-rt-14-dev
  # interoperability tests: an independent Modbus slave and master, and pty pairs
  libmodbus-dev mbpoll socat
  # lines over the network: a serial device server in front of the simulator (tests of
  # label serialnet, the network port benchmark, the Windows check)
  ser2net
  # a display for the window when there is none
  xvfb xauth
  # locale sources: the tests check number fields under a comma-decimal (Russian) locale
  locales
  # the Windows build, checked under Wine (tools/windows-check.sh): the MinGW-w64 cross
  # compiler with POSIX threads (std::thread), GoogleTest's sources, 64-bit Wine
  g++-mingw-w64-x86-64-posix googletest wine wine64
  # the Debian package (tools/package.sh): dependency lookup, the desktop entry check,
  # Debian's package checker (tests/package)
  dpkg-dev desktop-file-utils lintian
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
need_locale=0
locale -a 2>/dev/null | grep -qi '^ru_RU\.utf-\?8$' || need_locale=1
if [ ${#missing[@]} -eq 0 ] && [ $need_locale -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1; then
  sudo=(sudo)
else
  echo "bootstrap: need root or sudo to install: ${missing[*]} (and the ru_RU.UTF-8 locale)" >&2
  exit 1
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "bootstrap: installing ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
if [ $need_locale -eq 1 ]; then
  echo "bootstrap: generating the ru_RU.UTF-8 locale"
  "${sudo[@]}" localedef -i ru_RU -f UTF-8 ru_RU.UTF-8
fi
