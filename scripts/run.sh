#!/usr/bin/env bash
# Builds the engine and runs it; arguments go to zbrt (try --help). The
# engine's resource file "rtapp.rsc" (the generated one) and the temporary
# folder "/c/tmp" are laid into its host root when they are missing.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
cd "$ZB_ROOT"
cmake --preset dev >/dev/null
cmake --build --preset dev --target zbrt zb_fixtures
root=${ZB_HOST_ROOT:-${XDG_STATE_HOME:-$HOME/.local/state}/zembrol}
args=("$@")
for ((i = 0; i + 1 < ${#args[@]}; i++)); do
  [ "${args[i]}" = "--host-root" ] && root=${args[i + 1]}
done
mkdir -p "$root/c/tmp" "$root/c/ql-rt/system"
[ -e "$root/c/ql-rt/system/rtapp.rsc" ] || cp "$ZB_ROOT/build/dev/fixtures/rtapp.rsc" "$root/c/ql-rt/system/rtapp.rsc"
exec "$ZB_ROOT/build/dev/src/app/zbrt" "$@"
