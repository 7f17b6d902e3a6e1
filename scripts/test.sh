#!/usr/bin/env bash
# Checks the layering, the file names and that every fuzz target names its modules for the
# coverage script, then builds and runs the whole test suite: host (with the
# link check of every folder's library), AddressSanitizer, ThreadSanitizer, the PowerPC build under
# emulation, and a short run of every fuzz target; with dev also every test binary run whole, shuffled
# and twice (scripts/run-whole-binaries.sh), the README's commands, over a fresh default host root
# (scripts/check-readme.sh), and every benchmark once, briefly, judging only its own checks
# (scripts/bench.sh --smoke). Name presets to run only those (dev, asan, tsan, ppc, fuzz).
# With ZB_PRUNE_BUILDS=1 each preset's build folder is removed once it has passed, so that a
# whole run needs the room of one or two builds, not of five.
set -euo pipefail
presets=("$@")
((${#presets[@]})) || presets=(dev asan tsan ppc fuzz)
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh" "${presets[@]}"
cd "$ZB_ROOT"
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
# The processor seconds of this script's finished children so far.
cpu_seconds() {
  awk -v tick="$(getconf CLK_TCK)" '{ sub(/^.*\) /, ""); printf "%d", ($14 + $15) / tick }' "/proc/$$/stat"
}
echo "=== layering, file names and the fuzz targets' coverage rows ==="
python3 scripts/check-layers.py
python3 scripts/check-fuzz-rows.py
for preset in "${presets[@]}"; do
  echo "=== $preset ==="
  started=$SECONDS
  cpu_started=$(cpu_seconds)
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  built=$SECONDS
  cpu_built=$(cpu_seconds)
  if [ "$preset" = dev ]; then
    home=$(mktemp -d)
    polluted_home "$home"
    before=$(snapshot "$home")
    (unset ZB_HOST_ROOT; HOME=$home/home XDG_STATE_HOME=$home/state ctest --preset dev)
    [ "$(snapshot "$home")" = "$before" ] || { echo "the tests changed the user's default host root" >&2; exit 1; }
    rm -rf "$home"
    whole=$SECONDS
    cpu_whole=$(cpu_seconds)
    scripts/run-whole-binaries.sh build/dev
    echo "=== $preset: test binaries run whole in $((SECONDS - whole)) s" \
      "($((($(cpu_seconds) - cpu_whole) / 60)) CPU-min) ==="
    scripts/check-readme.sh
    scripts/bench.sh --smoke
  else
    ctest --preset "$preset"
  fi
  echo "=== $preset: built in $((built - started)) s ($(((cpu_built - cpu_started) / 60)) CPU-min)," \
    "tested in $((SECONDS - built)) s ($((($(cpu_seconds) - cpu_built) / 60)) CPU-min) ==="
  if [ "${ZB_PRUNE_BUILDS:-0}" = 1 ]; then rm -rf "build/$preset"; fi
done
