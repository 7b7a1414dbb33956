#!/usr/bin/env bash
# Builds the fuzz targets into build-fuzz/ (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for SECONDS, as many at a time as there are
# cores (ZR_FUZZ_JOBS to choose), then prints a table of target, executions and
# findings. Exits non-zero on any finding.
#
#   tools/fuzz.sh SECONDS [NAME...]     NAME: run only these targets (e.g. SimDevice)
#
# Every fuzz/<Name>Fuzz.cpp is a target, seeded from fuzz/corpus/<Name>/. A run keeps
# fuzzing after a finding, so that one fault does not hide the next; the inputs that
# found something are kept in build-fuzz/findings/<Name>/ and the corpus a run grew in
# build-fuzz/corpus/<Name>/. To see a finding again:
#   build-fuzz/fuzz/<Name>Fuzz build-fuzz/findings/<Name>/crash-...
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
    echo "usage: tools/fuzz.sh SECONDS [NAME...]" >&2
    exit 2
}
[ $# -ge 1 ] || usage
seconds=$1
shift
[[ $seconds =~ ^[0-9]+$ ]] && [ "$seconds" -gt 0 ] || usage

build=build-fuzz
if ! command -v clang++ >/dev/null; then
    echo "fuzz: clang++ is missing; tools/bootstrap.sh installs it" >&2
    exit 1
fi
if [ ! -f "$build/build.ninja" ]; then
    CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DZR_FUZZ=ON >/dev/null
fi
cmake --build "$build" --target zr_fuzz

if [ $# -gt 0 ]; then
    names=("$@")
else
    names=()
    for source in fuzz/*Fuzz.cpp; do
        name=$(basename "$source" .cpp)
        names+=("${name%Fuzz}")
    done
fi

# What an input does to its target, as "place<TAB>what": the property that does not
# hold, or the sanitizer's summary or what ended the program with the first place in our
# code on its stack (function, file and line). Paths from src/ or fuzz/ on, no addresses.
describe_finding() {
    local binary=$1 input=$2 out what place
    out=$("$binary" -timeout=10 -rss_limit_mb=2048 "$input" 2>&1 || true)
    what=$(grep -m1 -oE "[^ ]+:[0-9]+: property does not hold: .*|SUMMARY: [A-Za-z]+Sanitizer: [^ ]+|ERROR: libFuzzer: [a-z -]+|terminate called after throwing an instance of '[^']+'" <<<"$out" || true)
    if [[ $what == *"property does not hold"* ]]; then
        place=${what%%: property does not hold*}
    else
        place=$(grep -E '^ +#[0-9]+ 0x[0-9a-f]+ in .* [^ ]*/(src|fuzz)/[^ ]+$' <<<"$out" | head -1 |
            sed -E 's/^ +#[0-9]+ 0x[0-9a-f]+ in ([^(]+)\(.* ([^ ]+):[0-9]+$/\1 \2/' || true)
    fi
    printf '%s\t%s\n' "$place" "$what" | sed -E 's#[^ \t]*/((src|fuzz|tests)/[^ \t]+)#\1#g; s/0x[0-9a-f]+/0x.../g'
}

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# One target: its run, then its row of the table in $build/results/<Name>.
fuzz_one() {
    local name=$1 binary seeds corpus findings log executions inputs distinct
    binary="$build/fuzz/${name}Fuzz"
    seeds="fuzz/corpus/$name"
    corpus="$build/corpus/$name"
    findings="$build/findings/$name"
    log="$build/logs/$name.log"
    mkdir -p "$corpus"
    rm -rf "$findings"
    mkdir -p "$findings"
    local dirs=("$corpus")
    if [ -d "$seeds" ]; then dirs+=("$seeds"); else echo "fuzz: $name has no seeds in $seeds" >&2; fi
    echo "fuzz: $name for ${seconds}s"
    # Seeds are read, never written: what the run learns goes to build-fuzz/corpus.
    "$binary" -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
        -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$findings/" "${dirs[@]}" >"$log" 2>&1 || true
    executions=$(grep -oE '^#[0-9]+:' "$log" | tail -1 | tr -dc '0-9' || true)
    executions=${executions:-0}
    inputs=$(find "$findings" -type f | wc -l)
    distinct=0
    if [ "$inputs" -gt 0 ]; then
        # One finding per place in our code; the count is how many inputs reached it.
        for input in "$findings"/*; do describe_finding "$binary" "$input"; done |
            awk -F'\t' '{ n[$1]++; if (!($1 in w)) w[$1] = $2 }
                        END { for (p in n) printf "%7d  %s: %s\n", n[p], (p == "" ? "?" : p), w[p] }' |
            sort -rn >"$findings/summary.txt"
        distinct=$(wc -l <"$findings/summary.txt")
    fi
    if ! grep -qE '^INFO: exiting: [0-9]+ time' "$log"; then
        echo "fuzz: $name did not run to its end; see $log" >&2
        distinct=$((distinct + 1))
    fi
    printf '%-20s %14s %9s\n' "$name" "$executions" "$distinct" >"$build/results/$name"
}

for name in "${names[@]}"; do
    if [ ! -x "$build/fuzz/${name}Fuzz" ]; then
        echo "fuzz: no target $name (fuzz/${name}Fuzz.cpp)" >&2
        exit 2
    fi
done
# As many targets at a time as there are cores (ZR_FUZZ_JOBS to choose): each run is
# one process fuzzing for its SECONDS.
jobs=${ZR_FUZZ_JOBS:-$(nproc)}
mkdir -p "$build/logs"
rm -rf "$build/results"
mkdir -p "$build/results"
running=0
for name in "${names[@]}"; do
    if [ "$running" -ge "$jobs" ]; then
        wait -n || true
        running=$((running - 1))
    fi
    fuzz_one "$name" &
    running=$((running + 1))
done
wait

declare -a rows=()
total_findings=0
for name in "${names[@]}"; do
    row=$(cat "$build/results/$name" 2>/dev/null || printf '%-20s %14s %9s' "$name" "?" 1)
    rows+=("$row")
    total_findings=$((total_findings + $(awk '{ print $3 }' <<<"$row")))
done

echo
printf '%-20s %14s %9s\n' target executions findings
for row in "${rows[@]}"; do echo "$row"; done
for name in "${names[@]}"; do
    summary="$build/findings/$name/summary.txt"
    if [ -s "$summary" ]; then
        echo
        echo "$name (inputs per finding; inputs in $build/findings/$name/):"
        cat "$summary"
    fi
done
[ "$total_findings" -eq 0 ]
