#!/usr/bin/env bash
# Builds the engine and runs it; arguments go to zbrt (try --help).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
cd "$ZB_ROOT"
cmake --preset dev >/dev/null
cmake --build --preset dev --target zbrt
exec "$ZB_ROOT/build/dev/src/app/zbrt" "$@"
