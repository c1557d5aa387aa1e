#!/usr/bin/env bash
# Builds the fuzz targets with clang++ and libFuzzer in build/fuzz (a configure of the whole
# project with VELTRANO_FUZZ on, so that the program's library is instrumented too), then runs
# each for a bounded time (FUZZ_SECONDS, default 60) on a working copy of its seed corpus.
# Fails when a target finds a crash, a sanitizer report, a timeout or a failed check; the input
# that did it is left in build/fuzz/artifacts/.
#
#   fuzz/run.sh                     every target, 60 s each
#   FUZZ_SECONDS=600 fuzz/run.sh run   one target, 10 minutes
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${FUZZ_SECONDS:-60}"
build="build/fuzz"
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then targets=(free_form record_layout run); fi

# A build directory once configured from fuzz/ alone starts afresh.
if grep -qs '^CMAKE_HOME_DIRECTORY:INTERNAL=.*/fuzz$' "$build/CMakeCache.txt"; then
  rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DVELTRANO_FUZZ=ON -DBUILD_TESTING=OFF -DVELTRANO_WARNINGS_AS_ERRORS=ON
cmake --build "$build" --target "${targets[@]/%/_fuzz}"

mkdir -p "$build/artifacts"
status=0
for target in "${targets[@]}"; do
  work="$build/corpus/$target"
  mkdir -p "$work"
  echo "=== $target: ${seconds} s"
  # New inputs go to the working corpus; the committed seeds are only read.
  if ! ASAN_OPTIONS=allocator_may_return_null=1:detect_leaks=1 \
      UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      "$build/fuzz/${target}_fuzz" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
      -max_len=4096 -print_final_stats=1 -dict="fuzz/$target.dict" \
      -artifact_prefix="$build/artifacts/${target}-" "$work" "fuzz/corpus/$target"; then
    echo "=== $target: FAILED (see $build/artifacts/)"
    status=1
  fi
done
exit $status
