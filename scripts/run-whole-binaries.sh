#!/usr/bin/env bash
# run-whole-binaries.sh BUILD_DIR: runs every test binary of the build (BUILD_DIR/tests/**/zb_*_tests)
# whole in one process, its tests shuffled and run twice, so that a test that leans on what a
# neighbour left (or leaves something behind for one) fails. Each binary runs with a time limit and
# with ZB_HOST_ROOT, XDG_STATE_HOME and HOME in a fresh temporary folder of its own; up to
# ZB_WHOLE_JOBS binaries (default: the number of processors) run at once. The random seed is fixed
# and printed: ZB_WHOLE_SEED chooses another, ZB_WHOLE_SECONDS another limit. Prints one line per
# binary as it ends; a failing binary is named with the seed that reproduces it, its failed tests
# and their output.
set -euo pipefail
(($# == 1)) || { echo "usage: $0 BUILD_DIR" >&2; exit 2; }
build=$1
readonly seed=${ZB_WHOLE_SEED:-1}
readonly limit=${ZB_WHOLE_SECONDS:-900}
readonly jobs=${ZB_WHOLE_JOBS:-$(nproc)}

mapfile -t binaries < <(find "$build/tests" -type f -name 'zb_*_tests' -perm -u+x | sort)
((${#binaries[@]})) || { echo "no test binaries below $build/tests" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT TERM

# Runs one binary in a home of its own; leaves its report in $work/NAME.report and, when it fails,
# an empty $work/NAME.failed.
run_binary() {
  local binary=$1 name home log started status took why
  name=$(basename "$binary")
  home=$(mktemp -d "$work/$name.XXXXXX")
  mkdir "$home/root" "$home/state" "$home/home"
  log=$home/out.txt
  started=$SECONDS
  status=0
  env ZB_HOST_ROOT="$home/root" XDG_STATE_HOME="$home/state" HOME="$home/home" \
    timeout -k 10 "$limit" "$binary" --gtest_shuffle --gtest_repeat=2 --gtest_random_seed="$seed" \
    >"$log" 2>&1 </dev/null || status=$?
  took=$((SECONDS - started))
  {
    if ((status == 0)); then
      echo "ok    $name ($took s)"
    else
      if ((status == 124 || status == 137)); then
        why="not done within $limit s"
      else
        why="exit status $status"
      fi
      echo "FAIL  $name with --gtest_random_seed=$seed: $why ($took s)"
      # The failed tests, the output of each, and after a crash or hang the end of the output.
      grep '^\[  FAILED  \] .*)$' "$log" | sed 's/ ([0-9]* ms)$//' | sort -u | sed 's/^/      | /' || true
      awk '/^\[ RUN      \]/ { run = $0; next } run != "" { run = run "\n" $0 }
           /^\[  FAILED  \] .*\)$/ { print run; run = "" } /^\[       OK \]/ { run = "" }' "$log" |
        head -n 80 | sed 's/^/      : /' || true
      ((status == 1)) || tail -n 30 "$log" | sed 's/^/      > /'
      : >"$work/$name.failed"
    fi
  } >"$work/$name.report.tmp"
  mv "$work/$name.report.tmp" "$work/$name.report"
  rm -rf "$home"
}

# Prints the reports of the binaries that have ended, and forgets them.
print_ended() {
  local report
  for report in "$work"/*.report; do
    [ -e "$report" ] || continue
    cat "$report"
    rm "$report"
  done
}
# The second run of the tests takes the next seed.
echo "=== ${#binaries[@]} test binaries, each whole, $jobs at a time:" \
  "--gtest_shuffle --gtest_repeat=2 --gtest_random_seed=$seed"
for binary in "${binaries[@]}"; do
  while (($(jobs -rp | wc -l) >= jobs)); do
    wait -n || true
    print_ended
  done
  run_binary "$binary" &
done
wait
print_ended
mapfile -t failed < <(find "$work" -maxdepth 1 -name '*.failed' -printf '%f\n' | sed 's/\.failed$//' | sort)
if ((${#failed[@]})); then
  echo "=== failed with --gtest_shuffle --gtest_repeat=2 --gtest_random_seed=$seed: ${failed[*]}" >&2
  exit 1
fi
echo "=== every test binary passed whole"
