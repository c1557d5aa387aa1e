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

WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/veltrano-wine.XXXXXX")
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
# The first run creates the prefix (a few seconds); its output is of no interest.
wine "$exe" -u </dev/null >/dev/null 2>&1 || true
echo "wine prefix ready after $(seconds_since "$started") s"

status=0
python3 "$here/run_cases.py" --program "$exe" --profile windows --wrapper wine "$@" || status=$?
echo "windows end-to-end run: $(seconds_since "$started") s in all"
exit "$status"
