#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each on its corpus.
# usage: fuzz/run.sh BUILD_DIR SECONDS_PER_TARGET
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build-fuzz}
seconds=${2:-20}
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -g -O1"
CC=clang CXX=clang++ cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DVARNIX_FUZZ=ON -DVARNIX_BENCH=OFF -DCMAKE_CXX_FLAGS="$flags" >/dev/null
targets=$(cd fuzz && ls fuzz_*.cpp | sed 's/\.cpp$//')
cmake --build "$build_dir" --target $targets
status=0
for target in $targets; do
  corpus="fuzz/corpus/${target#fuzz_}"
  work=$(mktemp -d)
  [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/ 2>/dev/null || true
  echo "fuzzing $target for ${seconds}s"
  if ! (cd "$build_dir" && "./fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=0 "$work" 2>"$target.log"); then
    echo "$target found a problem:"; tail -40 "$build_dir/$target.log"; status=1
  fi
  rm -rf "$work"
done
exit $status
