#!/usr/bin/env bash
# Builds the core, the simulator, zrctl and their tests with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-asan/ and runs the tests labelled unit, device,
# cli and serialnet (network ports through ser2net, skipped without it). A finding fails
# its test: the sanitizers stop the program at the first one.
#   tools/sanitize.sh [ctest arguments]      e.g. tools/sanitize.sh -R Identification
#
# `tools/sanitize.sh thread [ctest arguments]` does the same with ThreadSanitizer into
# build-tsan/, the net tests (the HTTP clients and the report queue's thread) included.
# It is slow (the device tests take several times their usual time), so CI does not
# run it: run it by hand after changing threads, locks or what they share, e.g.
#   tools/sanitize.sh thread -L 'unit|net'
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = thread ]; then
    shift
    build=build-tsan
    sanitizers=thread
    targets=(zr_unit_tests zr_device_tests zr_cli_tests zr_net_tests)
    labels='unit|device|cli|net'
else
    build=build-asan
    sanitizers=address,undefined
    targets=(zr_unit_tests zr_device_tests zr_cli_tests zr_serialnet_tests)
    labels='unit|device|cli|serialnet'
fi
if [ ! -f "$build/build.ninja" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DZR_SANITIZE="$sanitizers" -DZR_BUILD_GUI=OFF -DZR_BUILD_BENCH=OFF >/dev/null
fi
cmake --build "$build" --target "${targets[@]}"
# zrctl and zrsim, which the cli tests start, run under the same options.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
ctest --test-dir "$build" --output-on-failure --timeout 600 -j2 -L "$labels" "$@"
