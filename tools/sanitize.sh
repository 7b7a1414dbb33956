#!/usr/bin/env bash
# Builds the core, the simulator, zrctl and their tests with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-asan/ and runs the tests labelled unit, device,
# cli and serialnet (network ports through ser2net, skipped without it). A finding fails
# its test: the sanitizers stop the program at the first one.
#   tools/sanitize.sh [ctest arguments]      e.g. tools/sanitize.sh -R Identification
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-asan
if [ ! -f "$build/build.ninja" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DZR_SANITIZE=address,undefined -DZR_BUILD_GUI=OFF -DZR_BUILD_BENCH=OFF >/dev/null
fi
cmake --build "$build" --target zr_unit_tests zr_device_tests zr_cli_tests zr_serialnet_tests
# zrctl and zrsim, which the cli tests start, run under the same options.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir "$build" --output-on-failure --timeout 600 -j2 -L 'unit|device|cli|serialnet' "$@"
