#!/usr/bin/env bash
# Runs the end-to-end cases on the Windows program under wine, with the Windows expectations.
#
#   tests/e2e/run_windows.sh build/windows/src/veltrano.exe [more options of run_cases.py]
#
# Builds nothing. Uses a fresh wine prefix in a temporary directory, starts one persistent
# wineserver for all the runs (without it, each run whose output goes to a pipe waits about 3 s),
# warms it up with one run, and stops the server and removes the prefix at the end, whatever
# the outcome.
set -euo pipefail

if [ $# -lt 1 ]; then
  echo "usage: $0 PATH/TO/veltrano.exe [options of run_cases.py]" >&2
  exit 2
fi
exe=$1
shift
if [ ! -f "$exe" ]; then
  echo "$0: no program at $exe" >&2
  exit 2
fi
for tool in wine wineserver python3; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "$0: $tool is not installed" >&2
    exit 2
  fi
done

here=$(cd "$(dirname "$0")" && pwd)

# A new prefix holds a copy of wine's whole Windows system, about 700 MB. Where the disk runs
# out while wine fills it, every run ends with wine's own "could not load kernel32.dll" and
# status 53, so the prefix goes where there is room: the temporary directory, or else the
# memory-backed /dev/shm.
prefix_needs_mb=1024
free_mb() { df -Pm "$1" 2>/dev/null | awk 'NR == 2 { free = $4 } END { print free + 0 }'; }
prefix_parent=
for dir in "${TMPDIR:-/tmp}" /dev/shm; do
  if [ -d "$dir" ] && [ -w "$dir" ] && [ "$(free_mb "$dir")" -ge "$prefix_needs_mb" ]; then
    prefix_parent=$dir
    break
  fi
done
if [ -z "$prefix_parent" ]; then
  echo "$0: no room for a wine prefix: it needs about ${prefix_needs_mb} MB, and" \
    "${TMPDIR:-/tmp} has $(free_mb "${TMPDIR:-/tmp}") MB free, /dev/shm $(free_mb /dev/shm) MB" >&2
  exit 1
fi

WINEPREFIX=$(mktemp -d "$prefix_parent/veltrano-wine.XXXXXX")
export WINEPREFIX
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
# No window, no desktop integration: the runs only need the console side of wine.
unset DISPLAY WAYLAND_DISPLAY

cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
  rm -rf "$WINEPREFIX"
}
trap cleanup EXIT

millis() { echo $(($(date +%s%N) / 1000000)); }
seconds_since() { local ms=$(($(millis) - $1)); printf '%d.%01d' $((ms / 1000)) $((ms % 1000 / 100)); }

started=$(millis)
wineserver -p
# The first run creates the prefix (a few seconds); wine's notes on that are of no interest,
# but a prefix that cannot start the program ends the whole run here, with what wine said.
warmup=$WINEPREFIX/warmup
status=0
wine "$exe" -u </dev/null >"$warmup.out" 2>"$warmup.err" || status=$?
if [ "$status" != 0 ] || ! grep -q 'Program VELTRANO' "$warmup.out"; then
  echo "$0: wine could not start the program in $WINEPREFIX (status $status):" >&2
  sed 's/^/  /' "$warmup.err" >&2
  echo "  free space there: $(free_mb "$WINEPREFIX") MB" >&2
  exit 1
fi
echo "wine prefix in $prefix_parent ready after $(seconds_since "$started") s"

status=0
python3 "$here/run_cases.py" --program "$exe" --profile windows --wrapper wine "$@" || status=$?
echo "windows end-to-end run: $(seconds_since "$started") s in all"
exit "$status"
