#!/usr/bin/env bash
# Writes the two release archives from programs that are already built:
#   dist/veltrano-<version>-linux-x86_64.tar.gz  (veltrano and README.md)
#   dist/veltrano-<version>-windows-x64.zip      (veltrano.exe and README.md)
#
#   scripts/package.sh --linux build/release/src/veltrano --windows build/windows/src/veltrano.exe
#
# Options: --version V (default: the version in CMakeLists.txt), --out DIR (default: dist).
# Builds nothing. Needs tar, gzip and zip (Debian packages tar, gzip, zip).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
linux_program=
windows_program=
version=
out=$root/dist

usage() {
  echo "usage: $0 --linux PATH/veltrano --windows PATH/veltrano.exe [--version V] [--out DIR]" >&2
  exit 2
}

while [ $# -gt 0 ]; do
  case $1 in
    --linux) linux_program=${2-}; shift 2 || usage ;;
    --windows) windows_program=${2-}; shift 2 || usage ;;
    --version) version=${2-}; shift 2 || usage ;;
    --out) out=${2-}; shift 2 || usage ;;
    *) usage ;;
  esac
done
[ -n "$linux_program" ] && [ -n "$windows_program" ] || usage

fail() {
  echo "$0: $*" >&2
  exit 1
}

if [ -z "$version" ]; then
  version=$(sed -n 's/^project(veltrano VERSION \([0-9][0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
  [ -n "$version" ] || fail "no version found in CMakeLists.txt; give --version"
fi
for tool in tar gzip zip; do
  command -v "$tool" >/dev/null 2>&1 || fail "$tool is not installed"
done
[ -f "$linux_program" ] || fail "no Linux program at $linux_program"
[ -f "$windows_program" ] || fail "no Windows program at $windows_program"
[ "$(head -c 4 "$linux_program" | od -An -c | tr -d ' ')" = '177ELF' ] ||
  fail "$linux_program is not an ELF program"
[ "$(head -c 2 "$windows_program")" = MZ ] || fail "$windows_program is not a Windows program"
[ -f "$root/README.md" ] || fail "no README.md"

# The same bytes from the same inputs: fixed times, owners and order in both archives. The time
# is SOURCE_DATE_EPOCH when set, otherwise that of the newer program.
if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
  epoch=$SOURCE_DATE_EPOCH
else
  epoch=$(stat -c %Y "$linux_program" "$windows_program" | sort -n | tail -n 1)
fi

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir -p "$out"
out=$(cd "$out" && pwd)

linux_name=veltrano-$version-linux-x86_64
mkdir "$stage/$linux_name"
install -m 755 "$linux_program" "$stage/$linux_name/veltrano"
install -m 644 "$root/README.md" "$stage/$linux_name/README.md"
touch -d "@$epoch" "$stage/$linux_name" "$stage/$linux_name"/*
tar -C "$stage" --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$epoch" \
  -cf - "$linux_name" | gzip -9 -n >"$out/$linux_name.tar.gz"

windows_name=veltrano-$version-windows-x64
mkdir "$stage/$windows_name"
install -m 755 "$windows_program" "$stage/$windows_name/veltrano.exe"
install -m 644 "$root/README.md" "$stage/$windows_name/README.md"
touch -d "@$epoch" "$stage/$windows_name" "$stage/$windows_name"/*
rm -f "$out/$windows_name.zip"
(cd "$stage" && TZ=UTC zip -q -X -9 -r "$out/$windows_name.zip" "$windows_name")

echo "$out/$linux_name.tar.gz"
echo "$out/$windows_name.zip"
