#!/usr/bin/env bash
# Times whole runs of veltrano on three cases, each next to the baseline program that only
# allocates and touches a block the size of the case's basis table and writes as many bytes as
# its output file holds; then runs the micro-benchmarks of the number formats.
#
#   bench/run.sh [--runs N] [--source DIR] [--build DIR] [--no-micro]
#
#   --runs N     timed runs of the large case (default 10; the small cases take more)
#   --source DIR measure the program of another copy of the project (default: this one)
#   --build DIR  the build directory (default: build/bench, or build/bench-source with
#                --source)
#   --no-micro   skip the micro-benchmarks
#
# Needs cmake, a C++20 compiler, hyperfine, GNU time (/usr/bin/time), python3, and for the
# micro-benchmarks Google Benchmark (Debian: hyperfine time libbenchmark-dev).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
runs=10
source_dir=$repo
build_dir=
micro=1
while [ $# -gt 0 ]; do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --source) source_dir=$(cd "$2" && pwd); shift 2 ;;
    --build) build_dir=$2; shift 2 ;;
    --no-micro) micro=0; shift ;;
    -h|--help) sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "run.sh: unknown argument: $1" >&2; exit 2 ;;
  esac
done
if [ -z "$build_dir" ]; then
  if [ "$source_dir" = "$repo" ]; then build_dir=$repo/build/bench; else build_dir=$repo/build/bench-source; fi
fi
for tool in cmake hyperfine python3 sha256sum; do
  command -v "$tool" >/dev/null || { echo "run.sh: $tool is not installed" >&2; exit 2; }
done
[ -x /usr/bin/time ] || { echo "run.sh: GNU time (/usr/bin/time) is not installed" >&2; exit 2; }

generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
echo "== building (Release) in $build_dir from $source_dir"
mkdir -p "$build_dir"
cmake -S "$here" -B "$build_dir" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
  -DVELTRANO_SOURCE_DIR="$source_dir" >"$build_dir/configure.log" 2>&1 ||
  { cat "$build_dir/configure.log" >&2; exit 1; }
cmake --build "$build_dir" --parallel >"$build_dir/build.log" 2>&1 ||
  { cat "$build_dir/build.log" >&2; exit 1; }
program=$build_dir/veltrano/src/veltrano
baseline=$build_dir/veltrano_baseline

work=$(mktemp -d "${TMPDIR:-/tmp}/veltrano-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
results=$work/results.txt
: >"$results"

# case NAME RUNS IDEG NTOT NAGES OUTPUT ARGS...: the case's files are in $work/NAME, answers
# to the prompts in its file "answers".
run_case() {
  local name=$1 case_runs=$2 ideg=$3 ntot=$4 nages=$5 output=$6
  shift 6
  local dir=$work/$name
  local table_bytes=$((ntot * (ideg + 1) * nages * 8))
  (cd "$dir" && "$program" "$@" <answers >stdout.txt)
  [ -f "$dir/$output" ] || { echo "run.sh: case $name wrote no $output" >&2; cat "$dir/stdout.txt" >&2; exit 1; }
  local output_bytes
  output_bytes=$(stat -c %s "$dir/$output")
  local sum
  sum=$(sha256sum "$dir/$output" | cut -d' ' -f1)
  echo "== case $name: veltrano $* ($nages ages, table $table_bytes bytes, output $output_bytes bytes)"
  # A case without prompts runs without a shell, which matters for runs of a few milliseconds.
  local shell=(-N) input=
  if [ -s "$dir/answers" ]; then shell=(); input=" <answers"; fi
  (cd "$dir" && hyperfine --style basic "${shell[@]}" --warmup 2 --runs "$case_runs" \
    --prepare sync --export-json "$work/$name.json" \
    -n veltrano "$program $*$input" \
    -n baseline "$baseline $table_bytes $output_bytes baseline.dat" |
    grep -E '^(Benchmark|  Time|  Range)')
  local peak peak_base
  peak=$(cd "$dir" && /usr/bin/time -f %M -o "$work/peak" "$program" "$@" <answers >/dev/null && cat "$work/peak")
  peak_base=$(cd "$dir" && /usr/bin/time -f %M -o "$work/peak" "$baseline" "$table_bytes" "$output_bytes" baseline.dat && cat "$work/peak")
  echo "$name $table_bytes $peak $peak_base $sum $work/$name.json" >>"$results"
}

# Large: 200,000 typed-in ages, cubic, 97 equidistant knots: 99 values a line.
mkdir "$work/large"
printf '0\n199999\n1\n' >"$work/large/answers"
run_case large "$runs" 3 103 200000 veltran_C99.dat -a -d3 -eq97

# Typical: 3,000 ages from "ages.dat" (ascending, some repeated), 12 knots from "knots",
# quadratic: 13 values a line.
mkdir "$work/typical"
awk 'BEGIN { for (i = 1; i <= 3000; i++) printf "%d %d\n", i, 5 + int((i - 1) * 360 / 3000) }' \
  >"$work/typical/ages.dat"
printf '%s\n' 5 38 71 104 137 170 203 236 269 302 335 366 >"$work/typical/knots"
: >"$work/typical/answers"
run_case typical $((runs * 5)) 2 16 3000 veltran_Q13.dat -d2

# Many knots on few ages: 101 ages from "ages.dat", linear, 99 equidistant knots.
mkdir "$work/many-knots"
awk 'BEGIN { for (i = 1; i <= 101; i++) printf "%d %d\n", i, 19 + i }' >"$work/many-knots/ages.dat"
: >"$work/many-knots/answers"
run_case many-knots $((runs * 5)) 1 101 101 veltran_L99.dat -d1 -eq99

echo
echo "== summary (median of each; peak = maximum resident set size)"
python3 - "$results" <<'EOF'
import json, sys
rows = [line.split() for line in open(sys.argv[1])]
print(f"{'case':<11} {'veltrano':>10} {'baseline':>10} {'ratio':>6}  {'peak MB':>8} "
      f"{'base MB':>8} {'table MB':>8} {'peak/table':>10}")
for name, table, peak, peak_base, _, path in rows:
    res = {r["command"]: r for r in json.load(open(path))["results"]}
    prog, base = res["veltrano"]["median"], res["baseline"]["median"]
    table_mb = int(table) / 1e6
    print(f"{name:<11} {prog * 1e3:8.1f}ms {base * 1e3:8.1f}ms {prog / base:6.2f}  "
          f"{int(peak) * 1024 / 1e6:8.1f} {int(peak_base) * 1024 / 1e6:8.1f} {table_mb:8.1f} "
          f"{int(peak) * 1024 / int(table):10.3f}")
for name, _, _, _, digest, _ in rows:
    if name == "large":
        print(f"\nsha256 of the large case's veltran_C99.dat: {digest}")
print("targets: large case ratio <= 1.5; its peak/table <= 1.05")
EOF

if [ "$micro" = 1 ]; then
  if [ ! -x "$build_dir/veltrano_micro" ]; then
    echo "== no micro-benchmarks (Google Benchmark not found)"
    exit 0
  fi
  echo
  echo "== micro-benchmarks"
  "$build_dir/veltrano_micro" --benchmark_min_time=0.2 --benchmark_out="$work/micro.json" \
    --benchmark_out_format=json 2>/dev/null | grep -E '^(BM_|Benchmark|-)'
  python3 - "$work/micro.json" <<'EOF'
import json, sys
scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
runs = {b["name"]: b["cpu_time"] * scale[b["time_unit"]]
        for b in json.load(open(sys.argv[1]))["benchmarks"]}
def ratio(label, ours, theirs):
    if ours in runs and theirs in runs:
        print(f"  {label:<44} {runs[theirs] / runs[ours]:6.1f}x faster than snprintf")
print("\nsnprintf time / veltrano time, same values:")
ratio("f12.8, values of a table (96 % zeros)", "BM_F12_8_veltrano/0", "BM_F12_8_snprintf/0")
ratio("f12.8, nonzero basis values", "BM_F12_8_veltrano/1", "BM_F12_8_snprintf/1")
ratio("list double, padded, nonzero basis values", "BM_ListPadded_veltrano/1", "BM_ListPadded_snprintf/1")
ratio("list double, padded, knots", "BM_ListPadded_veltrano/2", "BM_ListPadded_snprintf/2")
ratio("list double, compact, nonzero basis values", "BM_ListCompact_veltrano/1", "BM_ListCompact_snprintf/1")
ratio("list double, compact, knots", "BM_ListCompact_veltrano/2", "BM_ListCompact_snprintf/2")
ratio("lines of the large case (append_fixed_record)", "BM_Line_append_fixed_record", "BM_Line_snprintf")
ratio("lines of the large case (fields one by one)", "BM_Line_direct_fields", "BM_Line_snprintf")
print("target: f12.8 at least 8x faster than snprintf")
EOF
fi
