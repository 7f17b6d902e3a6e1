#!/bin/sh
# Runs zbrt with a configuration naming two auto-launch application files,
# checks the hierarchy it builds and releases (its start-up trace), stops it
# with SIGTERM and expects a clean exit in bounded time; then lists the hooks
# no layer has installed. Arguments: the zbrt program, then
# the emulator command that runs it, if any; ZB_FIXTURE_DIR holds the
# generated "rtapp.rsc", which the engine needs with "/c/tmp" to start;
# ZB_UNWIRED_LIST is the wiring test's source, whose list of empty hooks the
# census must match.
set -eu
zbrt=$1
shift
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/c/apps" "$root/c/tmp" "$root/c/ql-rt/system"
cp "${ZB_FIXTURE_DIR:?the fixture folder}/rtapp.rsc" "$root/c/ql-rt/system/rtapp.rsc"
printf '[zbrt]\nAutoLaunchApps="/c/apps/first.ini;/c/apps/second.ini"\n' > "$root/c/ql-rt.ini"
printf '[zbrt]\nurl=First\n' > "$root/c/apps/first.ini"
printf '[zbrt]\nurl=Second\n' > "$root/c/apps/second.ini"
"$@" "$zbrt" --host-root "$root" --port-base 0 --trace-startup 2> "$root/err" &
pid=$!
tries=0
until grep -q "zbrt: running" "$root/err"; do
  tries=$((tries + 1))
  if [ "$tries" -gt 600 ] || ! kill -0 "$pid" 2>/dev/null; then
    cat "$root/err"
    echo "zbrt did not start"
    exit 1
  fi
  sleep 0.1
done
# Idle, SIGTERM ends it through the quit and the shutdown within 10 s.
kill -TERM "$pid"
tries=0
while kill -0 "$pid" 2>/dev/null; do
  tries=$((tries + 1))
  if [ "$tries" -gt 100 ]; then
    kill -KILL "$pid"
    cat "$root/err"
    echo "zbrt did not stop within 10 s of SIGTERM"
    exit 1
  fi
  sleep 0.1
done
status=0
wait "$pid" || status=$?
cat "$root/err"
[ "$status" -eq 0 ] || { echo "zbrt exited with $status"; exit 1; }
grep -q "zbrt: signal 15, shutting down" "$root/err" || { echo "zbrt did not see SIGTERM"; exit 1; }
# The order in which the hierarchy was built and released, without addresses.
sed -n "s/^zbrt: \([A-Za-z]*ZBContexts\): /\1 /p" "$root/err" | sed 's/ *(*0x[0-9a-f]*)*,*//g' > "$root/order"
cat > "$root/expected" <<'END'
InitZBContexts system ZBSystem{"Default ZBSystem"}
InitZBContexts machine node [CompNode "localhost"]
InitZBContexts process [ZBProcess "Zembrol"]
InitZBContexts main context [ZBContext "Main Application Instance"]
InitZBContexts system ZBSystem{"ZB Remote Panels"}
InitZBContexts context [ZBContext "QL.ZB.Editor"]
InitZBContexts context [ZBContext "QL.ZB.AutoLaunch"]
InitZBContexts context [ZBContext "Second"]
InitZBContexts context [ZBContext "First"]
UnInitZBContexts [ZBContext "Second"]
UnInitZBContexts [ZBContext "First"]
UnInitZBContexts [ZBContext "QL.ZB.Editor"]
UnInitZBContexts [ZBContext "QL.ZB.AutoLaunch"]
UnInitZBContexts ZBSystem{"ZB Remote Panels"}
UnInitZBContexts [ZBContext "Main Application Instance"]
UnInitZBContexts [CompNode "localhost"]
UnInitZBContexts [ZBProcess "Zembrol"]
UnInitZBContexts ZBSystem{"Default ZBSystem"}
END
diff "$root/expected" "$root/order"
# The census of hooks: the engine starts in a scratch root of its own, lists
# each empty hook as "Table.entry" and shuts down by itself.
"$@" "$zbrt" --host-root "$root" --list-unwired > "$root/unwired" 2> "$root/err" || { cat "$root/err"; echo "--list-unwired failed"; exit 1; }
if grep -qv '^[A-Za-z]*\.[A-Za-z.]*$' "$root/unwired"; then
  echo "--list-unwired wrote a line that names no hook"
  exit 1
fi
# The running engine leaves empty exactly the hooks the wiring test lists.
sed -n '/^constexpr Unwired kUnwired\[\] = {$/,/^};$/s/^ *{"\([^"]*\)", .*/\1/p' \
  "${ZB_UNWIRED_LIST:?the wiring test's source}" | sort > "$root/listed"
sort "$root/unwired" > "$root/printed"
if ! cmp -s "$root/listed" "$root/printed"; then
  echo "--list-unwired printed $(wc -l < "$root/printed") hooks, the wiring test lists $(wc -l < "$root/listed"):"
  diff "$root/listed" "$root/printed" || true
  exit 1
fi
