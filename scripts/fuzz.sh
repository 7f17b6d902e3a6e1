#!/usr/bin/env bash
# Runs every fuzz target in parallel for a longer time (SECONDS, default 600), each from its
# seeds, its reproducers and the corpus it grew in earlier runs. The corpora are kept outside
# the tree, in ZB_FUZZ_CORPUS (default ~/.cache/zembrol-fuzz): one folder per target, with
# the runs' logs in logs/ and the inputs that crashed in artifacts/.
#   scripts/fuzz.sh [SECONDS]
# ZB_FUZZ_JOBS limits how many targets run at once (default: all of them); ZB_FUZZ_TARGETS is a
# regular expression that picks targets by name.
set -euo pipefail
seconds=${1:-600}
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh" fuzz
cd "$ZB_ROOT"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

export ZB_FUZZ_CORPUS=${ZB_FUZZ_CORPUS:-$HOME/.cache/zembrol-fuzz}
export ZB_FUZZ_SECONDS=$seconds
mkdir -p "$ZB_FUZZ_CORPUS"
selected=(-L '^fuzz\.run$')
[[ -n ${ZB_FUZZ_TARGETS:-} ]] && selected+=(-R "$ZB_FUZZ_TARGETS")
count=$(ctest --preset fuzz -N "${selected[@]}" | sed -n 's/^Total Tests: //p')
echo "=== $count fuzz targets for $seconds s each, ${ZB_FUZZ_JOBS:-$count} at a time; corpora in $ZB_FUZZ_CORPUS ==="
status=0
ctest --preset fuzz "${selected[@]}" -j "${ZB_FUZZ_JOBS:-$count}" --timeout $((seconds + 600)) || status=$?

echo "=== corpus sizes ==="
for dir in "$ZB_FUZZ_CORPUS"/*Fuzz; do
  [[ -d $dir ]] && printf '%-24s %6d inputs\n' "$(basename "$dir")" "$(find "$dir" -type f | wc -l)"
done
if compgen -G "$ZB_FUZZ_CORPUS/artifacts/*" >/dev/null; then
  echo "=== inputs that crashed, leaked or timed out (keep them under fuzz/regressions/<target>/) ==="
  ls -l "$ZB_FUZZ_CORPUS"/artifacts/
fi
exit $status
