#!/usr/bin/env bash
# Runs every command of README.md that needs no peer but the local zbrt, as the README shows it,
# each over a fresh default host root: HOME and XDG_STATE_HOME point at a new temporary folder and
# ZB_HOST_ROOT is unset, so scripts/run.sh lays the root out there and never touches the user's.
# Only placeholders change: the README's port base 8000 becomes one the system found free, DIR a
# temporary folder. Prints one line per command; a command whose output or exit status differs
# fails, naming what differed.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
cd "$ZB_ROOT"

readonly kStartSeconds=180  # build check, configuration and start-up of one scripts/run.sh
readonly kStopSeconds=15    # from SIGTERM to the end of scripts/run.sh
readonly kClientSeconds=60  # one client command
readonly zbclient=build/dev/tests/wire/zbclient

# The compiler cache stays the user's while HOME points elsewhere.
CCACHE_DIR=${CCACHE_DIR:-$(ccache -k cache_dir)}
export CCACHE_DIR
work=$(mktemp -d)
child=  # the process group of the command running in the background
failures=0

stop_child() {  # kills what is left of the background command
  [ -n "$child" ] || return 0
  kill -KILL -- "-$child" 2>/dev/null || true
  wait "$child" 2>/dev/null || true
  child=
}
cleanup() {
  stop_child
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

pass() { echo "ok    $1"; }
fail() {  # fail COMMAND WHAT [LOG]
  echo "FAIL  $1: $2"
  [ -z "${3:-}" ] || tail -n 40 "$3" | sed 's/^/      | /' >&2
  failures=$((failures + 1))
}

# A new home for the next command, and the environment that points at it; its default host root
# is $home/state/zembrol.
fresh_home() {
  home=$(mktemp -d "$work/home.XXXXXX")
  log=$home/out.txt
  : >"$log"
  in_home=(env -u ZB_HOST_ROOT "HOME=$home" "XDG_STATE_HOME=$home/state")
}

# Starts the command in the background, in a process group of its own whose id is its own pid
# (a simple command, so that the shell execs it in the child without one more process).
start() {
  "${in_home[@]}" setsid "$@" >"$log" 2>&1 </dev/null &
  child=$!
}

# wait_for TEXT SECONDS: until the log holds TEXT; fails when the command ends first or time runs out.
wait_for() {
  local deadline=$((SECONDS + $2))
  while ((SECONDS < deadline)); do
    grep -qF -- "$1" "$log" && return 0
    kill -0 "$child" 2>/dev/null || break
    sleep 0.1
  done
  grep -qF -- "$1" "$log"
}

# What a failed wait_for TEXT missed.
missing() {
  if kill -0 "$child" 2>/dev/null; then
    echo "no \"$1\" within ${kStartSeconds} s"
  else
    echo "it ended without printing \"$1\""
  fi
}

# stop COMMAND: SIGTERM to the command (it may have ended by itself), then its exit status must be 0.
stop() {
  local i status=0
  kill -TERM "$child" 2>/dev/null || true
  for ((i = 0; i < kStopSeconds * 10; i++)); do
    kill -0 "$child" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$child" 2>/dev/null; then
    stop_child
    fail "$1" "still running ${kStopSeconds} s after SIGTERM" "$log"
    return 1
  fi
  wait "$child" || status=$?
  stop_child
  ((status == 0)) || { fail "$1" "exit status $status, not 0" "$log"; return 1; }
}

# check_run TEXT COMMAND...: the command prints TEXT, stops on SIGTERM and exits with status 0.
check_run() {
  local text=$1
  shift
  fresh_home
  start "$@"
  wait_for "$text" "$kStartSeconds" || { fail "$*" "$(missing "$text")" "$log"; stop_child; return 1; }
  stop "$*" || return 1
  pass "$* -> \"$text\", status 0"
}

# check_once INPUT COMMAND...: the command, reading INPUT, ends by itself with status 0.
check_once() {
  local input=$1 status=0
  shift
  fresh_home
  "${in_home[@]}" timeout -k 5 "$kStartSeconds" "$@" <"$input" >"$log" 2>&1 || status=$?
  ((status == 0)) || { fail "$*" "exit status $status, not 0" "$log"; return 1; }
}

# check_client EXPECTED COMMAND...: the client's output is exactly EXPECTED and its status 0.
check_client() {
  local expected=$1 out status=0
  shift
  out=$(timeout -k 5 "$kClientSeconds" "$@" 2>&1) || status=$?
  if ((status != 0)); then
    fail "$*" "exit status $status: $out"
  elif [ "$out" != "$expected" ]; then
    fail "$*" "printed \"$out\", not \"$expected\""
  else
    pass "$* -> $expected"
  fi
}

# A base N whose N, N+1 and N+2 are free, from a port the system chose.
free_port_base() {
  python3 - <<'EOF'
import socket
for _ in range(100):
    held = [socket.socket()]
    try:
        held[0].bind(("", 0))
        base = held[0].getsockname()[1]
        for port in (base + 1, base + 2):
            held.append(socket.socket())
            held[-1].bind(("", port))
    except OSError:
        continue
    finally:
        for s in held:
            s.close()
    print(base)
    break
EOF
}

echo "=== the README's commands over a fresh default host root ==="
# Built with the user's own environment, so that the runs below only check the build.
cmake --preset dev >/dev/null
cmake --build --preset dev --target zbrt zb_fixtures >/dev/null
status=0
timeout -k 5 600 cmake --build --preset dev --target zbclient >"$work/build.txt" 2>&1 || status=$?
if ((status == 0)) && [ -x "$zbclient" ]; then
  pass "cmake --build --preset dev --target zbclient -> $zbclient"
else
  fail "cmake --build --preset dev --target zbclient" "exit status $status, or no $zbclient" "$work/build.txt"
fi

if check_once /dev/null scripts/run.sh --help; then
  if grep -qF "Usage: zbrt [options] [application file]" "$log"; then
    pass "scripts/run.sh --help -> the usage of zbrt, status 0"
  else
    fail "scripts/run.sh --help" "no \"Usage: zbrt [options] [application file]\"" "$log"
  fi
fi

check_run "zbfix sum=5050" scripts/run.sh || true
check_run "zbfix main: sub returned 42" scripts/run.sh --example main || true
check_run "zbfix main: sub returned 42" scripts/run.sh --example app || true
check_run "zbfix strings: regexp '42 from speed'" scripts/run.sh --example strings || true
if check_run "zbfix sum=5050" scripts/run.sh --verbose; then
  # The trace comes back: the start-up's own lines before "zbrt: running".
  (($(sed '/^zbrt: running/q' "$log" | wc -l) > 10)) || fail "scripts/run.sh --verbose" "no debug trace" "$log"
fi

if check_once /dev/null scripts/run.sh --list-unwired; then
  if grep -qF "zbrt: running" "$log"; then
    fail "scripts/run.sh --list-unwired" "it kept running instead of shutting down" "$log"
  else
    pass "scripts/run.sh --list-unwired -> $(grep -cE '^[A-Za-z0-9_]+\.[A-Za-z0-9_]+$' "$log") hooks, status 0"
  fi
fi

printf 'a password\n' >"$work/password.txt"
if check_once "$work/password.txt" scripts/run.sh --set-target-password; then
  if grep -q '^RTTarget.PasswordHash=' "$home/state/zembrol/c/ql-rt.ini"; then
    pass "scripts/run.sh --set-target-password -> \"RTTarget.PasswordHash\" stored, status 0"
  else
    fail "scripts/run.sh --set-target-password" "no \"RTTarget.PasswordHash\" in /c/ql-rt.ini" "$log"
  fi
fi

dir=$work/root
if check_run "zbfix sum=5050" scripts/run.sh --host-root "$dir"; then
  [ -e "$dir/c/ql-rt/system/rtapp.rsc" ] || fail "scripts/run.sh --host-root DIR" "DIR was not laid out"
  [ ! -e "$home/state/zembrol" ] || fail "scripts/run.sh --host-root DIR" "the default root was made too"
fi

base=$(free_port_base)
[ -n "$base" ] || { fail "scripts/run.sh --example serve" "no three free ports in a row were found"; exit 1; }
web=$((base + 1))
host=$((base + 2))
serve="scripts/run.sh --example serve --port-base $base"
# Over the default root that a first scripts/run.sh laid out for sum.vi, as a
# newcomer tries it.
fresh_home
"${in_home[@]}" timeout -k 5 "$kStartSeconds" scripts/run.sh >"$log" 2>&1 </dev/null || true
start scripts/run.sh --example serve --port-base "$base"
if wait_for "zbrt: running" "$kStartSeconds"; then
  listening=1
  before=$(sed '/^zbrt: running/q' "$log" | wc -l)
  ((before <= 10)) || fail "$serve" "$before lines before \"zbrt: running\", not at most 10" "$log"
  for line in "VI server on 127.0.0.1:$base" "Web server on 127.0.0.1:$web" "Host-target listener on 127.0.0.1:$host"; do
    grep -qxF "$line" "$log" || { fail "$serve" "no line \"$line\"" "$log"; listening=; }
  done
  [ -z "$listening" ] || pass "$serve -> \"zbrt: running\" and the three listening lines"
  page=$(timeout -k 5 "$kClientSeconds" curl -sS "http://127.0.0.1:$web/" 2>&1) || true
  if [[ $page == *"the default web root"* ]]; then
    pass "curl http://127.0.0.1:$web/ -> the page of the default web root"
  else
    fail "curl http://127.0.0.1:$web/" "got \"$page\""
  fi
  check_client "Sum=55" "$zbclient" vi-call "127.0.0.1:$base" /c/vis/sumcall.vi N=10
  check_client "Sum=55" "$zbclient" host-run "127.0.0.1:$host" build/dev/fixtures/sumcall.vi N=10
  stop "$serve" && pass "$serve -> SIGTERM, status 0"
else
  fail "$serve" "$(missing "zbrt: running")" "$log"
  stop_child
fi

if ((failures)); then
  echo "check-readme: $failures of the README's commands did not do what it says" >&2
  exit 1
fi
echo "check-readme: every command did what the README says"
