#!/usr/bin/env bash
# Builds the three programs (zrconf, zrsim, zrctl; not the tests), then starts the
# desktop program zrconf (arguments are passed on to it).
# With no USB serial adapter present, a simulated card reader (zrsim) is started on a
# pseudo-terminal of its own and offered to the program through ZRCONF_EXTRA_PORTS, so
# that the window finds a device at once. Without a display (DISPLAY and
# WAYLAND_DISPLAY unset) it says so and runs the command-line demo instead.
#   ZR_SIM_BAUD   speed of the simulated device (default 9600, the speed of a first run)
#   ZR_LANG       language of the command-line demo (en or ru, default en)
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -x build/src/gui/zrconf ]; then
  echo "run: building zrconf, zrsim and zrctl (the first build takes a few minutes)" >&2
fi
tools/build.sh zrconf zrsim zrctl >/dev/null

sim=""
link="${TMPDIR:-/tmp}/zrsim-demo-$$"
cleanup() {
  if [ -n "$sim" ]; then
    kill "$sim" 2>/dev/null || true
    wait "$sim" 2>/dev/null || true
  fi
}
trap cleanup EXIT

start_simulator() {
  build/src/sim/zrsim --type 52 --caps 5 --serial 123456 --addr F0 \
    --baud "${ZR_SIM_BAUD:-9600}" --link "$link" >/dev/null &
  sim=$!
  for _ in $(seq 50); do [ -e "$link" ] && return 0; sleep 0.1; done
  echo "run: the simulator did not start" >&2
  exit 1
}

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run: no display (DISPLAY and WAYLAND_DISPLAY are unset), so no window;" \
       "identifying a simulated card reader from the command line instead" >&2
  start_simulator
  build/src/cli/zrctl --port "$link" --addr F0 --baud "${ZR_SIM_BAUD:-9600}" \
    --lang "${ZR_LANG:-en}" identify
  exit 0
fi

if ! compgen -G "/dev/ttyUSB*" >/dev/null && ! compgen -G "/dev/ttyACM*" >/dev/null; then
  start_simulator
  export ZRCONF_EXTRA_PORTS="$link${ZRCONF_EXTRA_PORTS:+:$ZRCONF_EXTRA_PORTS}"
  echo "run: no USB serial adapter found; a simulated card reader answers on $link" \
       "(address F0, ${ZR_SIM_BAUD:-9600} bit/s)" >&2
fi
build/src/gui/zrconf "$@"
