#!/bin/sh
# zbrt --set-target-password: the password read from standard input becomes
# "RTTarget.PasswordHash" (salt, "$", SHA-256 of salt and password in hex)
# in section [zbrt] of the preference file, which keeps its other lines; the
# password itself is written nowhere and printed nowhere. Arguments: the
# zbrt program, then the emulator command that runs it, if any.
set -eu
zbrt=$1
shift
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/c"
printf '[zbrt]\nkeep=1\n' > "$root/c/ql-rt.ini"
secret='s3cret pass'
printf '%s\n' "$secret" | "$@" "$zbrt" --host-root "$root" --set-target-password > "$root/out" 2> "$root/err"
line=$(grep '^RTTarget.PasswordHash=' "$root/c/ql-rt.ini")
value=$(printf '%s' "$line" | sed 's/^RTTarget.PasswordHash="\(.*\)"$/\1/')
salt=${value%%\$*}
digest=${value#*\$}
expected=$(printf '%s%s' "$salt" "$secret" | sha256sum | cut -d' ' -f1)
[ "$digest" = "$expected" ] || { echo "digest $digest, expected $expected"; exit 1; }
[ ${#salt} -eq 32 ] || { echo "salt '$salt'"; exit 1; }
grep -q '^keep=1$' "$root/c/ql-rt.ini" || { echo "the other line was lost"; exit 1; }
for f in "$root/c/ql-rt.ini" "$root/out" "$root/err"; do
  if grep -q "$secret" "$f"; then echo "the password is in $f"; exit 1; fi
done
# A second run draws a new salt; -pref names another file.
printf '%s\n' "$secret" | "$@" "$zbrt" --host-root "$root" --set-target-password > /dev/null 2>&1
[ "$(grep '^RTTarget.PasswordHash=' "$root/c/ql-rt.ini")" != "$line" ] || { echo "the salt was reused"; exit 1; }
printf 'x\n' | "$@" "$zbrt" --host-root "$root" -pref /c/other.ini --set-target-password > /dev/null 2>&1
grep -q '^RTTarget.PasswordHash="' "$root/c/other.ini" || { echo "-pref was not used"; exit 1; }
# Without input nothing is written.
if "$@" "$zbrt" --host-root "$root" -pref /c/none.ini --set-target-password < /dev/null > /dev/null 2>&1; then
  echo "an empty input was taken"; exit 1
fi
[ ! -e "$root/c/none.ini" ] || { echo "a file was written without a password"; exit 1; }
echo "zbrt --set-target-password: ok"
