#!/usr/bin/env bash
# Checks the layering and file names, then builds and runs the whole test suite: host (with the
# link check of every folder's library), AddressSanitizer, ThreadSanitizer, the PowerPC build under
# emulation, and a short run of every fuzz target. Name presets to run only those
# (dev, asan, tsan, ppc, fuzz).
set -euo pipefail
presets=("$@")
((${#presets[@]})) || presets=(dev asan tsan ppc fuzz)
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh" "${presets[@]}"
cd "$ZB_ROOT"
echo "=== layering and file names ==="
python3 scripts/check-layers.py
for preset in "${presets[@]}"; do
  echo "=== $preset ==="
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done
