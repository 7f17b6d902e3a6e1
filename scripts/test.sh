#!/usr/bin/env bash
# Checks the layering and file names, then builds and runs the whole test suite: host (with the
# link check of every folder's library), AddressSanitizer, ThreadSanitizer, the PowerPC build under
# emulation, and a short run of every fuzz target; with dev also the README's run command once
# over a fresh host root. Name presets to run only those (dev, asan, tsan, ppc, fuzz).
set -euo pipefail
presets=("$@")
((${#presets[@]})) || presets=(dev asan tsan ppc fuzz)
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh" "${presets[@]}"
cd "$ZB_ROOT"
# scripts/run.sh over a fresh host root, servers on ports the system chooses:
# "zbfix sum=5050" within 120 s and a line per listening server, then
# SIGTERM and exit status 0 within 15 s (it may have quit by itself already).
check_run() {
  local dir pid i status=0
  dir=$(mktemp -d)
  scripts/run.sh --host-root "$dir/root" --port-base 0 >"$dir/out.txt" 2>&1 &
  pid=$!
  for ((i = 0; i < 1200; i++)); do
    grep -q "zbfix sum=5050" "$dir/out.txt" && grep -q "^Host-target listener on" "$dir/out.txt" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  grep -q "zbfix sum=5050" "$dir/out.txt" || { echo "run.sh printed no \"zbfix sum=5050\"" >&2; status=1; }
  for line in "VI server on 127.0.0.1:" "Web server on 127.0.0.1:" "Host-target listener on 127.0.0.1:"; do
    grep -q "^$line[1-9]" "$dir/out.txt" || { echo "run.sh printed no \"$line\" line" >&2; status=1; }
  done
  kill -TERM "$pid" 2>/dev/null || true
  for ((i = 0; i < 150; i++)); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    echo "run.sh did not stop after SIGTERM" >&2
    kill -KILL "$pid" 2>/dev/null || true
    status=1
  fi
  local exited=0
  wait "$pid" || exited=$?
  if ((exited != 0)); then
    echo "run.sh exited with status $exited" >&2
    status=1
  fi
  ((status == 0)) || cat "$dir/out.txt" >&2
  rm -rf "$dir"
  return "$status"
}
# A user's default host root as scripts/run.sh lays it out, with every debug
# and server key switched on, under a home of its own: the dev suite runs with
# HOME and XDG_STATE_HOME pointing there and must pass, and leave it as it was.
polluted_home() {
  local home=$1 fixtures=build/dev/fixtures root
  root=$home/state/zembrol
  mkdir -p "$root/c/tmp" "$root/c/ql-rt/system" "$root/c/vis" "$home/home/.local/state"
  ln -s "$root" "$home/home/.local/state/zembrol"
  cp "$fixtures/rtapp.rsc" "$root/c/ql-rt/system/rtapp.rsc"
  cp "$fixtures/sum.vi" "$root/c/vis/sum.vi"
  printf '%s\n' '[zbrt]' 'AutoLaunchVIs="/c/vis/sum.vi"' debugging=True DPrintfLogging=True \
    DWarnDialog=True DWarnDialogMultiples=True DebugServerEnabled=True DebugServerWaitOnLaunch=True \
    server.tcp.enabled=True WebServer.Enabled=True > "$root/c/ql-rt.ini"
}
snapshot() {
  (cd "$1" && find . -printf '%p %s %T@\n' | sort)
}
echo "=== layering and file names ==="
python3 scripts/check-layers.py
for preset in "${presets[@]}"; do
  echo "=== $preset ==="
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  if [ "$preset" = dev ]; then
    home=$(mktemp -d)
    polluted_home "$home"
    before=$(snapshot "$home")
    (unset ZB_HOST_ROOT; HOME=$home/home XDG_STATE_HOME=$home/state ctest --preset dev)
    [ "$(snapshot "$home")" = "$before" ] || { echo "the tests changed the user's default host root" >&2; exit 1; }
    rm -rf "$home"
  else
    ctest --preset "$preset"
  fi
  if [ "$preset" = dev ]; then
    echo "=== scripts/run.sh over a fresh host root ==="
    check_run
  fi
done
