#!/usr/bin/env bash
# Checks that the Linux program of a release archive is self-contained: linked statically (no
# program interpreter, no NEEDED library), and that it runs in an empty root that holds nothing
# but the program itself, with an empty environment.
#
#   scripts/check_static.sh dist/veltrano-<version>-linux-x86_64.tar.gz
#   scripts/check_static.sh build/release/src/veltrano
#
# The empty root is entered with chroot when running as root, otherwise with unshare in a new
# user namespace (unshare -r --root). Where neither is permitted, the script says so and runs
# the program with an empty environment from an empty directory instead. Needs tar, file and
# objdump (Debian packages tar, file, binutils).
set -euo pipefail

usage() {
  echo "usage: $0 ARCHIVE.tar.gz | PROGRAM" >&2
  exit 2
}
fail() {
  echo "check_static: FAILED: $*" >&2
  exit 1
}

[ $# -eq 1 ] || usage
given=$1
[ -f "$given" ] || fail "no archive or program at $given"
for tool in tar file objdump; do
  command -v "$tool" >/dev/null 2>&1 || fail "$tool is not installed"
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

case $given in
  *.tar.gz)
    mkdir "$work/archive"
    tar -C "$work/archive" -xzf "$given"
    programs=("$work"/archive/*/veltrano)
    [ -f "${programs[0]}" ] || fail "$given holds no */veltrano"
    program=${programs[0]}
    ;;
  *) program=$given ;;
esac

# What the program needs from the system that runs it.
description=$(file -b "$program")
echo "check_static: $given: $description"
case $description in
  *"ELF 64-bit"*"x86-64"*"statically linked"*) ;;
  *) fail "the program is not a statically linked x86-64 ELF program" ;;
esac
headers=$(objdump -p "$program")
if grep -E '^[[:space:]]*(NEEDED|INTERP)[[:space:]]' <<<"$headers"; then
  fail "the program names a shared library or a program interpreter (above)"
fi

# The empty root: the program alone, at its top.
root=$work/root
mkdir "$root"
install -m 755 "$program" "$root/veltrano"

mode=
if [ "$(id -u)" = 0 ] && command -v chroot >/dev/null 2>&1; then
  # chroot's own failure is status 125; the program never ends with it.
  status=0
  chroot "$root" /veltrano -u >/dev/null 2>"$work/probe" || status=$?
  if [ "$status" = 125 ]; then
    echo "check_static: chroot is not permitted here: $(head -n 1 "$work/probe")"
  else
    mode=chroot
  fi
fi
if [ -z "$mode" ] && command -v unshare >/dev/null 2>&1; then
  if unshare -r true 2>"$work/probe"; then
    mode=unshare
  else
    echo "check_static: unshare -r is not permitted here: $(head -n 1 "$work/probe")"
  fi
fi
if [ -z "$mode" ]; then
  mode=plain
  echo "check_static: NOTE: no empty root can be entered here (neither chroot nor unshare is"
  echo "check_static: permitted), so the program runs with an empty environment from an empty"
  echo "check_static: directory instead; the empty-root run is NOT checked on this machine."
fi

# in_root ARGS...: runs the program with ARGS in the empty root, its current directory the top
# of the root, with no environment variables at all.
in_root() {
  case $mode in
    chroot) env -i "$(command -v chroot)" "$root" /veltrano "$@" ;;
    unshare) env -i "$(command -v unshare)" -r --root="$root" --wd=/ /veltrano "$@" ;;
    plain) (cd "$root" && env -i ./veltrano "$@") ;;
  esac
}
case $mode in
  plain) echo "check_static: running the program from an empty directory, no environment" ;;
  *) echo "check_static: running the program in an empty root ($mode)" ;;
esac

# The usage text.
status=0
in_root -u </dev/null >"$work/usage.out" 2>"$work/usage.err" || status=$?
[ "$status" = 0 ] || fail "'veltrano -u' ended with status $status: $(cat "$work/usage.err")"
grep -q '^ Program VELTRANO' "$work/usage.out" || fail "'veltrano -u' wrote no usage text"
[ ! -s "$work/usage.err" ] || fail "'veltrano -u' wrote to standard error: $(cat "$work/usage.err")"

# A whole run: typed-in ages 20 to 60 in steps of 10, quadratic, three equidistant knots.
status=0
printf '20\n60\n10\n' | in_root -a -d2 -eq3 >"$work/run.out" 2>"$work/run.err" || status=$?
[ "$status" = 0 ] || fail "'veltrano -a -d2 -eq3' ended with status $status: $(cat "$work/run.err")"
grep -q 'output file *: "veltran_Q04.dat "' "$work/run.out" ||
  fail "'veltrano -a -d2 -eq3' did not report its output file: $(cat "$work/run.out")"
[ -f "$root/veltran_Q04.dat" ] || fail "'veltrano -a -d2 -eq3' wrote no veltran_Q04.dat"
cat >"$work/expected.dat" <<'EOF'
  0.50000000  0.50000000  0.00000000  0.00000000      20
  0.12500000  0.75000000  0.12500000  0.00000000      30
  0.00000000  0.50000000  0.50000000  0.00000000      40
  0.00000000  0.12500000  0.75000000  0.12500000      50
  0.00000000  0.00000000  0.50000000  0.50000000      60
EOF
cmp -s "$work/expected.dat" "$root/veltran_Q04.dat" ||
  fail "veltran_Q04.dat differs from the expected values: $(cat "$root/veltran_Q04.dat")"

echo "check_static: ok, self-contained ($mode)"
