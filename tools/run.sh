#!/usr/bin/env bash
# Builds, then starts a simulated card reader on a pseudo-terminal and identifies it
# with zrctl, printing what the program learns about the device.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/build.sh >/dev/null
link="${TMPDIR:-/tmp}/zrsim-demo-$$"
build/src/sim/zrsim --type 52 --caps 5 --serial 123456 --addr F0 --link "$link" >/dev/null &
sim=$!
trap 'kill $sim 2>/dev/null; wait $sim 2>/dev/null || true' EXIT
for _ in $(seq 50); do [ -e "$link" ] && break; sleep 0.1; done
build/src/cli/zrctl --port "$link" --addr F0 --lang "${ZR_LANG:-en}" identify
