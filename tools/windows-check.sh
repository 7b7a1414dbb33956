#!/usr/bin/env bash
# The Windows build, checked on Linux:
#  1. cross-builds the core, the simulated devices' library, zrctl and the Windows test
#     binaries with MinGW-w64 into build-win/ (warnings are errors);
#  2. runs the Windows unit tests under Wine;
#  3. runs every case of tests/windows/cases.txt with the Linux zrctl (build/) and the
#     Windows zrctl under Wine, each in a fresh folder holding a copy of
#     tests/windows/inputs/, and compares standard output, standard error, exit code and
#     the files written, byte for byte. Two simulated devices (the Linux zrsim) answer on
#     pseudo-terminals that Wine offers the Windows program as COM10 and COM2, so the
#     Win32 serial port, the SERIALCOMM port list and the line settings are exercised too.
#     A third one sits behind Debian's ser2net (on the Linux side), which both programs
#     reach over loopback as {net} (RFC 2217) and {netraw} (raw TCP): the Windows sockets
#     under the network port are exercised as well.
# Wine runs headless in a prefix of its own (build-win/wine) under a Russian locale, as a
# Russian Windows would (ANSI code page 1251).
#   ZR_WINDOWS_CHECK_KEEP=1  keep the case folders (build-win/check) for a look
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
win=$root/build-win
linux=$root/build
cases=$root/tests/windows/cases.txt
inputs=$root/tests/windows/inputs

now() { date +%s; }
say() { echo "windows-check: $*"; }

for tool in x86_64-w64-mingw32-g++-posix wine wineserver; do
  command -v "$tool" >/dev/null || { say "$tool is missing: run tools/bootstrap.sh" >&2; exit 1; }
done

# --- builds ---------------------------------------------------------------------------
t0=$(now)
if [ ! -f "$linux/build.ninja" ]; then
  cmake -S . -B "$linux" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$linux" --target zrctl zrsim >/dev/null
if [ ! -f "$win/build.ninja" ]; then
  cmake -S . -B "$win" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/MinGW-w64.cmake \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS=-Werror \
    -DZR_BUILD_GUI=OFF -DZR_BUILD_BENCH=OFF >/dev/null
fi
cmake --build "$win"
t1=$(now)
say "cross build $((t1 - t0)) s"

# --- Wine -----------------------------------------------------------------------------
export WINEPREFIX=$win/wine WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="  # no offers to install .NET or the HTML engine
export LC_ALL=ru_RU.UTF-8
unset DISPLAY WAYLAND_DISPLAY
locale -a 2>/dev/null | grep -qi '^ru_RU\.utf-\?8$' || export LC_ALL=C.UTF-8

# One server for the whole run, its own messages kept in a log of their own.
wine_log=$win/wineserver.log
start_wineserver() { wineserver -p 2>>"$wine_log"; }
stop_wineserver() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
}

sims=()
cleanup() {
  for pid in "${sims[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  stop_wineserver
}
trap cleanup EXIT

mkdir -p "$WINEPREFIX"
: >"$wine_log"
start_wineserver
wine wineboot --init >>"$wine_log" 2>&1 || true
t2=$(now)
say "Wine prefix ready $((t2 - t1)) s"

wine "$win/tests/windows/zr_unit_tests.exe" --gtest_brief=1
t3=$(now)
say "Windows unit tests under Wine $((t3 - t2)) s"

# --- simulated devices behind COM ports -----------------------------------------------
work=$win/check
rm -rf "$work"
mkdir -p "$work"
start_sim() {  # link, then zrsim's options
  local link=$1
  shift
  "$linux/src/sim/zrsim" --link "$link" "$@" >/dev/null &
  sims+=($!)
  for _ in $(seq 100); do [ -e "$link" ] && return 0; sleep 0.05; done
  say "the simulator did not start: $*" >&2
  exit 1
}
reader_link=$work/reader.pty
fuel_link=$work/fuel.pty
start_sim "$reader_link" --type 52 --caps 5 --serial 123456 --addr F0 --baud 9600
start_sim "$fuel_link" --type 53 --serial 654321 --addr D0 --baud 19200 --format 8O1
# A line of several devices for the scan: two readers share F2.
line_link=$work/line.pty
start_sim "$line_link" --device type=52,addr=F0,baud=9600,serial=1001 \
  --device type=53,addr=D0,baud=19200,format=8O1,serial=1002 \
  --device type=63,addr=F2,baud=9600,serial=1003 --device type=52,addr=F2,baud=9600,serial=1004

# --- a serial device server in front of a third simulated device ------------------------
# A port nothing listens on yet (bash's own /dev/tcp tells), and whether one listens now.
free_port() {
  local port
  for _ in $(seq 100); do
    port=$((20000 + RANDOM % 40000))
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null || { echo "$port"; return 0; }
  done
  return 1
}
listening() {  # port
  grep -q ":$(printf '%04X' "$1") 00000000:0000 0A" /proc/net/tcp
}
net_address=""
net_raw_address=""
ser2net=$(command -v ser2net || true)
[ -n "$ser2net" ] || [ ! -x /usr/sbin/ser2net ] || ser2net=/usr/sbin/ser2net
if [ -n "$ser2net" ]; then
  net_link=$work/net.pty
  start_sim "$net_link" --type 52 --caps 5 --serial 123456 --addr F0 --baud 9600
  telnet_port=$(free_port)
  raw_port=$(free_port)
  {
    echo "%YAML 1.1"
    echo "---"
    echo "connection: &rfc2217"
    echo "  accepter: telnet(rfc2217),tcp,127.0.0.1,$telnet_port"
    echo "  connector: serialdev,$net_link,19200n81,local"
    echo "  options:"
    echo "    kickolduser: true"
    echo "connection: &raw"
    echo "  accepter: tcp,127.0.0.1,$raw_port"
    echo "  connector: serialdev,$net_link,9600n81,local"
    echo "  options:"
    echo "    kickolduser: true"
  } >"$work/ser2net.yaml"
  "$ser2net" -n -c "$work/ser2net.yaml" >>"$wine_log" 2>&1 &
  sims+=($!)
  for _ in $(seq 100); do
    listening "$telnet_port" && listening "$raw_port" && break
    sleep 0.05
  done
  if listening "$telnet_port" && listening "$raw_port"; then
    net_address=rfc2217://127.0.0.1:$telnet_port
    net_raw_address="tcp://127.0.0.1:$raw_port?baud=9600&format=8N1"
  else
    say "ser2net did not start: the cases through it are skipped" >&2
  fi
else
  say "ser2net is missing (tools/bootstrap.sh installs it): the cases through it are skipped" >&2
fi
reader_com=COM10
fuel_com=COM2
line_com=COM7
ports_key='HKEY_LOCAL_MACHINE\Software\Wine\Ports'
wine reg add "$ports_key" /v "$reader_com" /d "$reader_link" /f >>"$wine_log" 2>&1
wine reg add "$ports_key" /v "$fuel_com" /d "$fuel_link" /f >>"$wine_log" 2>&1
wine reg add "$ports_key" /v "$line_com" /d "$line_link" /f >>"$wine_log" 2>&1
# Wine's mount manager enters the ports in SERIALCOMM when its server starts.
stop_wineserver
start_wineserver

# --- the cases ------------------------------------------------------------------------
zrctl_linux=$linux/src/cli/zrctl
zrctl_windows=$win/src/cli/zrctl.exe
help=$("$zrctl_linux" --help)
passed=0
failed=0
skipped=0

# The command word of a case: the first word after the global options and their values.
command_of() {
  local words=("$@") i=0
  while [ $i -lt ${#words[@]} ]; do
    case ${words[$i]} in
      --port | --addr | --baud | --format | --lang) i=$((i + 2)) ;;
      --) echo "${words[$((i + 1))]}"; return ;;
      --*) echo "${words[$i]}"; return ;;
      *) echo "${words[$i]}"; return ;;
    esac
  done
}

# Runs one side of a case in its folder; the port names become their placeholders in
# what the program says, and so does the folder of its files (named by their full paths,
# Z:\... under Wine), so that both sides can be compared.
run_side() {  # side folder words...
  local side=$1 dir=$2
  shift 2
  local args=() word program port_reader port_fuel port_line folder
  if [ "$side" = linux ]; then
    program=("$zrctl_linux") port_reader=$reader_link port_fuel=$fuel_link port_line=$line_link
    folder=$dir/files
  else
    program=(wine "$zrctl_windows") port_reader=$reader_com port_fuel=$fuel_com port_line=$line_com
    folder="Z:${dir//\//\\}\\files"
  fi
  for word in "$@"; do
    word=${word//\{reader\}/$port_reader}
    word=${word//\{line\}/$port_line}
    # Quoted: in a replacement, bash reads "&" as the text replaced.
    word=${word//\{net\}/"$net_address"}
    word=${word//\{netraw\}/"$net_raw_address"}
    args+=("${word//\{fuel\}/$port_fuel}")
  done
  mkdir -p "$dir/files"
  cp -R "$inputs/." "$dir/files/"
  local code=0
  (cd "$dir/files" && "${program[@]}" "${args[@]}" >"$dir/stdout" 2>"$dir/stderr" </dev/null) || code=$?
  echo "$code" >"$dir/exit"
  local stream text
  for stream in stdout stderr; do
    text=$(cat "$dir/$stream"; echo x)
    text=${text%x}
    [[ "$*" != *"{reader}"* ]] || text=${text//"$port_reader"/\{reader\}}
    [[ "$*" != *"{fuel}"* ]] || text=${text//"$port_fuel"/\{fuel\}}
    [[ "$*" != *"{line}"* ]] || text=${text//"$port_line"/\{line\}}
    text=${text//"$folder"\\/\{folder\}/}
    text=${text//"$folder"/\{folder\}}
    [[ "$*" != *"{net}"* ]] || text=${text//"$net_address"/\{net\}}
    [[ "$*" != *"{netraw}"* ]] || text=${text//"$net_raw_address"/\{netraw\}}
    printf '%s' "$text" >"$dir/$stream"
  done
}

n=0
while IFS= read -r line || [ -n "$line" ]; do
  case $line in '' | '#'*) continue ;; esac
  read -r -a words <<<"$line"
  if [[ -z "$net_address" && "$line" == *"{net"* ]]; then
    skipped=$((skipped + 1))
    continue
  fi
  cmd=$(command_of "${words[@]}")
  case $cmd in
    --version | --help) ;;
    *)
      if [ -n "$cmd" ] && ! grep -q "^  $cmd\( \|$\)" <<<"$help" && [ "$cmd" != nosuchcommand ]; then
        skipped=$((skipped + 1))
        continue
      fi
      ;;
  esac
  n=$((n + 1))
  dir=$work/case-$n
  run_side linux "$dir/linux" "${words[@]}"
  run_side windows "$dir/windows" "${words[@]}"
  if diff -r "$dir/linux" "$dir/windows" >"$dir/diff" 2>&1; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    say "DIFFERENT: zrctl $line"
    for f in exit stdout stderr; do
      if ! cmp -s "$dir/linux/$f" "$dir/windows/$f"; then
        echo "  $f, Linux then Windows:"
        diff <(od -c "$dir/linux/$f") <(od -c "$dir/windows/$f") | head -20 | sed 's/^/    /'
      fi
    done
    grep -v '^diff ' "$dir/diff" | grep -E '^Only in|^Binary' | sed 's/^/  /' || true
  fi
done <"$cases"

# The port list comes from SERIALCOMM, sorted as plain text (COM10 before COM2).
expected=$(wine reg query 'HKEY_LOCAL_MACHINE\HARDWARE\DEVICEMAP\SERIALCOMM' | tr -d '\r' |
  awk '$2 == "REG_SZ" { print $3 }' | LC_ALL=C sort)
listed=$(wine "$zrctl_windows" ports | tr -d '\r')
if [ "$listed" = "$expected" ] && grep -qx "$reader_com" <<<"$listed" && grep -qx "$fuel_com" <<<"$listed"; then
  passed=$((passed + 1))
else
  failed=$((failed + 1))
  say "DIFFERENT: zrctl ports listed" $listed "where SERIALCOMM holds" $expected
fi

t4=$(now)
say "zrctl cases under Wine $((t4 - t3)) s ($skipped skipped: their commands are not built yet, or ser2net is missing)"
[ -n "${ZR_WINDOWS_CHECK_KEEP:-}" ] || [ "$failed" -gt 0 ] || rm -rf "$work"
say "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
