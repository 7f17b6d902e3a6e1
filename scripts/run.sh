#!/usr/bin/env bash
# Builds the engine and runs it; arguments go to zbrt (try --help). A host
# root that holds no "rtapp.rsc" yet is laid out from the generated fixtures
# first: the resource file, "/c/tmp", the example VIs in "/c/vis", the built
# application "/c/ql-rt/app.bin", a page in the default web root
# "/c/ql-rt/www", the test FIFO library as the FIFO library of the resource
# folder, the engine's error-code file and a configuration that runs the example
# (--example sum|main|strings|fifo|events|datalog|errors|callbyref|remote|app, default sum; app runs
# the built application; remote first starts a second engine serving sumcall.vi over its own root
# in "/c/tmp/remote-engine", on ports the system chooses, names it to remote.vi in
# "/c/vis/remote.cfg" and stops it when the first one ends).
# Files already there are never overwritten; example VIs a root laid out
# before lacks are added. The configuration switches
# the VI server and the web server on, on their usual ports (3363 and 80),
# beside the host-target listener (3079); zbrt's --port-base N moves them to
# N, N+1 and N+2, for a user without the rights to the low ports; 0 lets the
# system choose each. zbrt prints one line per listening server; --verbose
# adds the engine's debug trace, which always goes to the debug log.
# --example serve launches no VI and keeps serving. SIGINT and SIGTERM stop
# zbrt cleanly.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
cd "$ZB_ROOT"
example=sum
chosen=  # set when --example is given
args=()
while [ $# -gt 0 ]; do
  case $1 in
    --example)
      [ $# -ge 2 ] || { echo "run.sh: --example needs sum, main, strings, fifo, events, datalog, errors, callbyref, remote, app or serve" >&2; exit 2; }
      example=$2
      chosen=1
      shift 2
      ;;
    *)
      args+=("$1")
      shift
      ;;
  esac
done
case $example in
  sum | main | strings | fifo | events | datalog | errors | callbyref | remote) config="AutoLaunchVIs=\"/c/vis/$example.vi\"" ;;
  serve) config="" ;;
  app)
    config='startupApp.enabled=True
startupApp.path="/c/ql-rt/app.bin"'
    args+=(/c/ql-rt/app.bin)
    ;;
  *) echo "run.sh: unknown example '$example' (sum, main, strings, fifo, events, datalog, errors, callbyref, remote, app or serve)" >&2; exit 2 ;;
esac
cmake --preset dev >/dev/null
# The build speaks only when it fails.
if ! build=$(cmake --build --preset dev --target zbrt zb_fixtures zb_diagram_testfifo_full 2>&1); then
  printf '%s\n' "$build" >&2
  exit 1
fi
fixtures=$ZB_ROOT/build/dev/fixtures
root=${ZB_HOST_ROOT:-${XDG_STATE_HOME:-$HOME/.local/state}/zembrol}
for ((i = 0; i + 1 < ${#args[@]}; i++)); do
  [ "${args[i]}" = "--host-root" ] && root=${args[i + 1]}
done
# An empty root would lay the engine's folders out at the top of the file system.
[ -n "$root" ] || { echo "run.sh: --host-root needs a folder" >&2; exit 2; }
lay() {  # lay SOURCE DEST: copies unless DEST is there
  [ -e "$2" ] || cp "$1" "$2"
}
mkdir -p "$root/c/tmp" "$root/c/ql-rt/system/errors" "$root/c/vis"
# Example VIs a root laid out before lacks are added to it.
for vi in sum.vi sumcall.vi quit.vi main.vi sub.vi strings.vi fifo.vi events.vi datalog.vi errors.vi callbyref.vi \
  remote.vi; do
  lay "$fixtures/$vi" "$root/c/vis/$vi"
done
lay "$ZB_ROOT/build/dev/tests/diagram/zbtestfifo_full.so" "$root/c/ql-rt/system/nbfifo.dll"
lay "$fixtures/errors/zembrol.err" "$root/c/ql-rt/system/errors/zembrol.err"
if [ ! -e "$root/c/ql-rt/system/rtapp.rsc" ]; then
  lay "$fixtures/app.bin" "$root/c/ql-rt/app.bin"
  mkdir -p "$root/c/ql-rt/www"
  [ -e "$root/c/ql-rt/www/index.html" ] ||
    printf '<html><body><p>Zembrol real-time engine: the default web root.</p></body></html>\n' \
      > "$root/c/ql-rt/www/index.html"
  [ -e "$root/c/ql-rt.ini" ] ||
    printf '[zbrt]\n%s\nserver.tcp.enabled=True\nWebServer.Enabled=True\n' \
      "$config" > "$root/c/ql-rt.ini"
  cp "$fixtures/rtapp.rsc" "$root/c/ql-rt/system/rtapp.rsc"
  echo "run.sh: laid out $root from $fixtures (example $example)"
elif [ -n "$chosen" ]; then
  # Over a root laid out before, zbrt reads a copy of its configuration with
  # the example chosen now, so the root's own file stays as it is.
  awk -v config="$config" '
    /^(AutoLaunchVIs|startupApp\.enabled|startupApp\.path)=/ { next }
    { print }
    $0 == "[zbrt]" && config != "" { print config }' "$root/c/ql-rt.ini" > "$root/c/tmp/run-example.ini"
  args=(-pref /c/tmp/run-example.ini "${args[@]}")
fi
# The second engine of --example remote: its own root, its VI server on a
# port the system chooses, named to remote.vi once its console prints it.
remote_pid=
stop_remote() {
  [ -n "$remote_pid" ] || return 0
  kill -TERM "$remote_pid" 2>/dev/null || true
  wait "$remote_pid" 2>/dev/null || true
  remote_pid=
}
if [ "$example" = remote ]; then
  second=$root/c/tmp/remote-engine
  mkdir -p "$second/c/ql-rt/system" "$second/c/tmp" "$second/c/vis"
  lay "$fixtures/rtapp.rsc" "$second/c/ql-rt/system/rtapp.rsc"
  lay "$fixtures/sumcall.vi" "$second/c/vis/sumcall.vi"
  printf '[zbrt]\nserver.tcp.enabled=True\n' > "$second/c/ql-rt.ini"
  "$ZB_ROOT/build/dev/src/app/zbrt" --host-root "$second" --port-base 0 > "$second/console.txt" 2>&1 </dev/null &
  remote_pid=$!
  trap stop_remote EXIT
  port=
  for ((i = 0; i < 300; i++)); do
    port=$(sed -n 's/^VI server on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$second/console.txt" | head -n 1)
    [ -n "$port" ] && break
    kill -0 "$remote_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$port" ]; then
    echo "run.sh: the second engine named no VI server port; its console:" >&2
    cat "$second/console.txt" >&2
    exit 1
  fi
  printf '127.0.0.1 %s\n' "$port" > "$root/c/vis/remote.cfg"
  echo "run.sh: second engine on 127.0.0.1:$port over $second"
fi
# Standard input stays zbrt's (--set-target-password reads it), which a job
# would otherwise get from /dev/null.
"$ZB_ROOT/build/dev/src/app/zbrt" "${args[@]}" <&0 &
pid=$!
# Run as a job, so that a signal to this script is passed on as SIGTERM and
# the status is still printed.
trap 'kill -TERM "$pid" 2>/dev/null || true' INT TERM
while :; do
  status=0
  wait "$pid" || status=$?
  kill -0 "$pid" 2>/dev/null || break
done
stop_remote
trace=
[ -e "$root/c/tmp/LoadTrace.txt" ] && trace=" (LoadTrace.txt there too)"
echo "run.sh: zbrt exited with status $status; the debug log is in $root/c/tmp$trace"
exit "$status"
