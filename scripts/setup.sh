#!/usr/bin/env bash
# Installs what the build needs on a Debian 12 machine and sets up the compiler cache.
# Sourced by run.sh and test.sh; pass "ppc" for the PowerPC cross-build tools, "fuzz" for clang.
# A shell that sources this gets its own options back at the end.
zb_caller_options=$(set +o)
[[ $- == *e* ]] && zb_caller_options+=$'\nset -e'  # a command substitution never shows -e
set -euo pipefail

zb_packages=(build-essential cmake ninja-build ccache libgtest-dev libgmock-dev libbenchmark-dev
             zlib1g-dev libexpat1-dev libpcre2-dev libssl-dev
             chromium nginx wrk)
if [[ " $* " == *" ppc "* ]]; then
  zb_packages+=(g++-powerpc-linux-gnu qemu-user autoconf automake libtool)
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
# The test binaries build over precompiled headers, which the cache serves
# only with these.
export CCACHE_SLOPPINESS=pch_defines,time_macros
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-12G}"

# Debian has no zlib, expat or pcre2 for 32-bit PowerPC: the ppc preset links ones built with the cross
# compiler from the sources of the machine's own Debian archive, once, into a cache kept across
# runs. cmake/ppc-toolchain.cmake looks for them in the same place.
if [[ " $* " == *" ppc "* ]]; then
  export ZB_PPC_DEPS="${ZB_PPC_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/zembrol-deps/ppc}"
  # Source package, the host's development package (whose version is fetched first), the library
  # the build leaves, and the commands that configure, build and install it from its folder.
  zb_ppc_deps=(
    "zlib|zlib1g-dev|libz.a|CHOST=powerpc-linux-gnu CFLAGS='-O2 -fPIC' ./configure --static --prefix=\"\$ZB_PPC_DEPS\" && make -s -j\"\$(nproc)\" libz.a && make -s install"
    "expat|libexpat1-dev|libexpat.a|cd expat && ./buildconf.sh && CFLAGS='-O2 -fPIC' ./configure --host=powerpc-linux-gnu --prefix=\"\$ZB_PPC_DEPS\" --disable-shared --enable-static --without-docbook --without-examples --without-tests --without-xmlwf && make -s -j\"\$(nproc)\" && make -s install"
    "pcre2|libpcre2-dev|libpcre2-8.a|CFLAGS='-O2 -fPIC' ./configure --host=powerpc-linux-gnu --prefix=\"\$ZB_PPC_DEPS\" --disable-shared --enable-static --enable-pcre2-8 --disable-pcre2-16 --disable-pcre2-32 --disable-jit --disable-pcre2grep-libz --disable-pcre2grep-libbz2 && make -s -j\"\$(nproc)\" && make -s install"
  )
  zb_ppc_needed=()
  for zb_dep in "${zb_ppc_deps[@]}"; do
    IFS='|' read -r zb_name _ zb_lib _ <<<"$zb_dep"
    [[ -f "$ZB_PPC_DEPS/lib/$zb_lib" ]] || zb_ppc_needed+=("$zb_dep")
  done
  if ((${#zb_ppc_needed[@]})); then
    sudo_cmd=""
    [[ $(id -u) -ne 0 ]] && sudo_cmd="sudo"
    # Source entries for the archives the machine already installs from.
    zb_src_list=/etc/apt/sources.list.d/zembrol-deb-src.sources
    zb_src_entries="$(
      for f in /etc/apt/sources.list.d/*.sources; do
        [[ -f "$f" && "$f" != "$zb_src_list" ]] || continue
        # Stanzas of "Types: deb" (without deb-src already) with their URIs, Suites, Components and
        # Signed-By (continuation lines included), written again as "Types: deb-src".
        awk 'function flush() { if (deb && f["URIs"] != "") { print "Types: deb-src"
                                  for (i = 1; i <= 4; i++) if (f[keep[i]] != "") print f[keep[i]]; print "" }
                                deb = 0; cur = ""; delete f }
             BEGIN { split("URIs Suites Components Signed-By", keep, " ") }
             /^#/ { next }
             /^[[:space:]]*$/ { flush(); next }
             /^[[:space:]]/ { if (cur != "") f[cur] = f[cur] "\n" $0; next }
             { cur = $0; sub(/:.*/, "", cur)
               if (cur == "Types") deb = ($0 ~ /:([[:space:]].*)?[[:space:]]deb([[:space:]]|$)/ && $0 !~ /deb-src/)
               f[cur] = $0 }
             END { flush() }' "$f"
      done
      for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [[ -f "$f" ]] || continue
        sed -n 's/^[[:space:]]*deb[[:space:]]\+\(.*\)$/\1/p' "$f" | while read -r line; do
          zb_opts=""
          if [[ "$line" == \[* ]]; then zb_opts="${line%%]*}"; zb_opts="${zb_opts#[}"; line="${line#*]}"; fi
          read -r zb_uri zb_suite zb_comps <<<"$line"
          printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: %s\n' "$zb_uri" "$zb_suite" "$zb_comps"
          [[ "$zb_opts" == *signed-by=* ]] && { zb_key="${zb_opts#*signed-by=}"; printf 'Signed-By: %s\n' "${zb_key%% *}"; }
          echo
        done
      done
    )"
    if [[ "$(cat "$zb_src_list" 2>/dev/null)" != "$zb_src_entries" ]]; then
      printf '%s\n' "$zb_src_entries" | $sudo_cmd tee "$zb_src_list" >/dev/null
      $sudo_cmd apt-get update -qq
    fi
    for zb_dep in "${zb_ppc_needed[@]}"; do
      IFS='|' read -r zb_name zb_dev zb_lib zb_steps <<<"$zb_dep"
      echo "Building $zb_name for powerpc-linux-gnu into $ZB_PPC_DEPS"
      zb_build_dir="$(mktemp -d)"
      # The host's own version first, then each version the archives offer, until one downloads.
      zb_fetched=""
      for zb_version in "$(dpkg-query -W -f='${source:Version}' "$zb_dev" 2>/dev/null || true)" \
                        $(apt-cache showsrc "$zb_name" 2>/dev/null | sed -n 's/^Version: //p'); do
        [[ -n "$zb_version" ]] || continue
        if ( cd "$zb_build_dir" && apt-get source -qq "$zb_name=$zb_version" >/dev/null 2>&1 ); then
          zb_fetched=1
          break
        fi
        rm -rf "${zb_build_dir:?}"/*
      done
      [[ -n "$zb_fetched" ]] \
        || { echo "apt-get source $zb_name failed" >&2; rm -rf "$zb_build_dir"; return 1 2>/dev/null || exit 1; }
      zb_src="$(find "$zb_build_dir" -mindepth 1 -maxdepth 1 -type d -name "$zb_name-*" | head -n1)"
      ( cd "$zb_src" && eval "$zb_steps" >/dev/null 2>&1 ) \
        || { echo "building $zb_name for powerpc-linux-gnu failed" >&2; rm -rf "$zb_build_dir"; return 1 2>/dev/null || exit 1; }
      rm -rf "$zb_build_dir"
    done
    unset zb_src_list zb_src_entries zb_build_dir zb_src zb_version zb_fetched zb_steps zb_dev
  fi
  unset zb_ppc_deps zb_ppc_needed zb_dep zb_name zb_lib
fi
eval "$zb_caller_options"
unset zb_caller_options
