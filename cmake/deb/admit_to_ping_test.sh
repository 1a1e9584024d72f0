#!/bin/sh
# Runs the package's admit_to_ping, taken from the generated postinst, under the shell that runs
# maintainer scripts (dash on Debian), against range files of each kind:
#   admit_to_ping_test.sh <postinst>
set -eu
postinst=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sed -n '/^admit_to_ping() {$/,/^}$/p' "$postinst" > "$work/function.sh"
grep -q '^admit_to_ping() {$' "$work/function.sh" || { echo "no admit_to_ping in $postinst"; exit 1; }
ping_conf=/etc/sysctl.d/drop-in.conf
. "$work/function.sh"
failures=0
# expect <what> <range before> <range after> <note wanted: yes|no>
expect() {
  printf '%s\n' "$2" > "$work/range"
  admit_to_ping 123 "$work/range" 2> "$work/note" || { echo "FAIL $1: returned $?"; failures=$((failures + 1)); return; }
  after=$(cat "$work/range")
  note=no
  [ -s "$work/note" ] && note=yes
  if [ "$after" != "$3" ] || [ "$note" != "$4" ]; then
    echo "FAIL $1: range \"$after\", note $note: $(cat "$work/note")"
    failures=$((failures + 1))
  fi
}
tab=$(printf '\t')
expect "none set (the kernel's default)" "1${tab}0" "123 123" no
expect "already admitted" "0${tab}2147483647" "0${tab}2147483647" no
expect "another range" "200 300" "200 300" yes
expect "the group alone" "123 123" "123 123" no
expect "unreadable text" "x y" "x y" no
# A range that cannot be written now takes effect with the drop-in at the next start.
printf '1\t0\n' > "$work/range"
chmod a-w "$work/range"
if [ "$(id -u)" -ne 0 ]; then
  admit_to_ping 123 "$work/range" 2> "$work/note"
  grep -q "takes effect at the next start" "$work/note" || { echo "FAIL read-only range: no note"; failures=$((failures + 1)); }
fi
[ "$failures" -eq 0 ] && echo "admit_to_ping: all cases passed"
exit "$failures"
