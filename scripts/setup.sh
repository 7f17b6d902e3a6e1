#!/usr/bin/env bash
# Installs what the build needs on a Debian 12 machine and sets up the compiler cache.
# Sourced by run.sh and test.sh; pass "ppc" for the PowerPC cross-build tools, "fuzz" for clang.
set -euo pipefail

zb_packages=(build-essential cmake ninja-build ccache libgtest-dev libgmock-dev libbenchmark-dev
             zlib1g-dev libexpat1-dev libpcre2-dev libssl-dev)
if [[ " $* " == *" ppc "* ]]; then
  zb_packages+=(g++-powerpc-linux-gnu qemu-user)
fi
if [[ " $* " == *" fuzz "* ]]; then
  zb_packages+=(clang libclang-rt-14-dev)
fi

zb_missing=()
command -v python3 >/dev/null || zb_missing+=(python3)
for p in "${zb_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || zb_missing+=("$p")
done
if ((${#zb_missing[@]})); then
  echo "Installing: ${zb_missing[*]}"
  sudo_cmd=""
  [[ $(id -u) -ne 0 ]] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${zb_missing[@]}" >/dev/null
fi

ZB_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export ZB_ROOT
export CCACHE_BASEDIR="$ZB_ROOT"
export CCACHE_NOHASHDIR=1
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
