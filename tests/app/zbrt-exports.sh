#!/bin/sh
# The engine program exports its C interface to the external code it loads:
# zbrt-exports.sh ZBRT NM
zbrt=$1 nm=$2
missing=0
for name in DSNewHandle DSDisposeHandle NumericArrayResize MoveBlock FNewRefNum ThMutexAcquire InstallQuitNotification; do
  if ! "$nm" -D --defined-only "$zbrt" | awk '{ print $NF }' | grep -qx "$name"; then
    echo "zbrt does not export $name" >&2
    missing=1
  fi
done
exit $missing
