#!/usr/bin/env bash
# Builds and runs every test. Labels: unit, device, cli, net, serialnet, gui, interop
# (tools/test.sh -L unit runs one group).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/build.sh
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure --timeout 300 -j2 "$@"
