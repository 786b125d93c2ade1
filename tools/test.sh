#!/usr/bin/env bash
# Sets up, builds and runs every test: the plain build, then the same tests under
# AddressSanitizer and UndefinedBehaviorSanitizer, the fuzz targets for a short time,
# and each benchmark once as a smoke test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
jobs=$(nproc)

echo "== build and test"
bash tools/build.sh build
ctest --test-dir build --output-on-failure -j "$jobs"

echo "== sanitizers"
bash tools/build.sh build-san -DCMAKE_BUILD_TYPE=Debug -DQUELVOR_SANITIZE=ON -DQUELVOR_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-san --output-on-failure -j "$jobs"

echo "== fuzz"
CXX=clang++ bash tools/build.sh build-fuzz -DQUELVOR_FUZZ=ON -DQUELVOR_TESTS=OFF -DQUELVOR_BENCH=OFF
seconds=${QUELVOR_FUZZ_SECONDS:-20}
for f in build-fuzz/tests/fuzz/fuzz_*; do
  [ -x "$f" ] || continue
  name=$(basename "$f")
  corpus="build-fuzz/corpus/$name"
  mkdir -p "$corpus"
  seeds="tests/fuzz/seeds/${name#fuzz_}"
  [ -d "$seeds" ] || seeds=""
  echo "-- $name for ${seconds}s"
  "$f" -max_total_time="$seconds" -print_final_stats=0 -artifact_prefix="build-fuzz/$name-" "$corpus" $seeds 2>&1 | tail -n 3
done

echo "== benchmarks (smoke)"
for b in build/bench/bench_*; do
  [ -x "$b" ] || continue
  "$b" --benchmark_min_time=0.01 >/dev/null
  echo "-- $(basename "$b") ran"
done
echo "== all tests passed"
