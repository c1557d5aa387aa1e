#!/usr/bin/env bash
# Times whole runs of veltrano on three cases, each next to two baseline programs that only
# allocate a block the size of the case's basis table, back it with memory (one writes every
# byte, the other faults the pages in with one madvise call) and write as many bytes as its
# output file holds; then runs the micro-benchmarks of the number formats.
#
#   bench/run.sh [--runs N] [--source DIR] [--build DIR] [--no-micro]
#
#   --runs N     timed rounds of the large case (default 10; the small cases take more)
#   --source DIR measure the program of another copy of the project (default: this one)
#   --build DIR  the build directory (default: build/bench, or build/bench-source with
#                --source)
#   --no-micro   skip the micro-benchmarks
#
# The runs are interleaved (veltrano, memset baseline, populate baseline, then again), after
# two untimed rounds; before each run the output files are removed and the disks synced,
# outside the time. Needs cmake, a C++20 compiler, python3, GNU time (/usr/bin/time), and for
# the micro-benchmarks Google Benchmark (Debian: time libbenchmark-dev).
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
    -h|--help) sed -n '2,19p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "run.sh: unknown argument: $1" >&2; exit 2 ;;
  esac
done
if [ -z "$build_dir" ]; then
  if [ "$source_dir" = "$repo" ]; then build_dir=$repo/build/bench; else build_dir=$repo/build/bench-source; fi
fi
for tool in cmake python3 sha256sum; do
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

# Interleaved timed runs: python3 interleave.py DIR RUNS JSON OUTPUT -- NAME ARGV... -- NAME ...
# Each round runs every command once, in turn, with standard input from DIR/answers; the wall
# time and the user and system time of each run go to JSON.
cat >"$work/interleave.py" <<'EOF'
import json, os, subprocess, sys, time

directory, runs, out_path, output = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
commands, current = [], None
for arg in sys.argv[5:]:
    if arg == "--":
        current = None
    elif current is None:
        current = (arg, [])
        commands.append(current)
    else:
        current[1].append(arg)

def one_run(argv):
    for name in (output, "baseline.dat"):
        try:
            os.unlink(os.path.join(directory, name))
        except FileNotFoundError:
            pass
    os.sync()
    with open(os.path.join(directory, "answers"), "rb") as answers:
        start = time.perf_counter()
        child = subprocess.Popen(argv, cwd=directory, stdin=answers,
                                 stdout=subprocess.DEVNULL)
        _, status, usage = os.wait4(child.pid, 0)
        wall = time.perf_counter() - start
    if status != 0:
        sys.exit(f"run.sh: {' '.join(argv)} ended with status {status}")
    return {"wall": wall, "user": usage.ru_utime, "sys": usage.ru_stime}

results = {name: [] for name, _ in commands}
for round_ in range(2 + runs):
    for name, argv in commands:
        measured = one_run(argv)
        if round_ >= 2:
            results[name].append(measured)
json.dump(results, open(out_path, "w"))
EOF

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
  echo "   $case_runs interleaved rounds of veltrano, memset baseline, populate baseline"
  python3 "$work/interleave.py" "$dir" "$case_runs" "$work/$name.json" "$output" \
    -- veltrano "$program" "$@" \
    -- memset "$baseline" "$table_bytes" "$output_bytes" baseline.dat memset \
    -- populate "$baseline" "$table_bytes" "$output_bytes" baseline.dat populate
  # Peak memory apart from the timed runs, from GNU time: a child of the timing script would
  # also count the memory of the script it was forked from.
  local peak peak_memset peak_populate
  peak=$(cd "$dir" && /usr/bin/time -f %M -o "$work/peak" "$program" "$@" <answers >/dev/null && cat "$work/peak")
  peak_memset=$(cd "$dir" && /usr/bin/time -f %M -o "$work/peak" "$baseline" "$table_bytes" "$output_bytes" baseline.dat memset && cat "$work/peak")
  peak_populate=$(cd "$dir" && /usr/bin/time -f %M -o "$work/peak" "$baseline" "$table_bytes" "$output_bytes" baseline.dat populate && cat "$work/peak")
  echo "$name $table_bytes $sum $work/$name.json $peak $peak_memset $peak_populate" >>"$results"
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
echo
echo "== summary: medians of the interleaved runs, [min, max] beside them; ratio = median of"
echo "   the ratios within a round, [min, max]; peak = maximum resident set size"
python3 - "$results" <<'EOF'
import json, statistics, sys

def spread(values, scale=1e3, digits=1):
    return (f"{statistics.median(values) * scale:.{digits}f} "
            f"[{min(values) * scale:.{digits}f}, {max(values) * scale:.{digits}f}]")

rows = [line.split() for line in open(sys.argv[1])]
for name, table, _, path, *peaks in rows:
    res = json.load(open(path))
    walls = {cmd: [r["wall"] for r in runs] for cmd, runs in res.items()}
    print(f"\n{name} ({len(walls['veltrano'])} rounds), wall time in ms:")
    for cmd, peak_kb in zip(("veltrano", "memset", "populate"), peaks):
        user = statistics.median(r["user"] for r in res[cmd]) * 1e3
        sys_ = statistics.median(r["sys"] for r in res[cmd]) * 1e3
        peak = int(peak_kb) * 1024
        # The kernel counts user and system time in ticks: shown for long runs only.
        times = f"user {user:6.1f}  sys {sys_:6.1f}  " if user + sys_ > 100 else ""
        print(f"  {cmd:<9} {spread(walls[cmd]):<26} {times}"
              f"peak {peak / 1e6:7.1f} MB ({peak / int(table):.3f} x table)")
    for base in ("memset", "populate"):
        ratios = [a / b for a, b in zip(walls["veltrano"], walls[base])]
        medians = statistics.median(walls["veltrano"]) / statistics.median(walls[base])
        print(f"  veltrano / {base:<9} {spread(ratios, 1, 2):<20} (ratio of medians {medians:.2f})")
for name, _, digest, *_ in rows:
    if name == "large":
        print(f"\nsha256 of the large case's veltran_C99.dat: {digest}")
print("targets: large case at most 1.0 x memset and 1.35 x populate, peak at most 1.05 x table;")
print("         typical and many-knots at most 1.3 x memset")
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
ratio("lines of the large case (ready zero fields)", "BM_Line_output_lines", "BM_Line_snprintf")
ratio("lines of the large case (fields one by one)", "BM_Line_direct_fields", "BM_Line_snprintf")
print("target: f12.8 at least 8x faster than snprintf")
EOF
fi
