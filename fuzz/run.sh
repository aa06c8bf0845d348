#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each on its corpus.
# usage: fuzz/run.sh BUILD_DIR TOTAL_SECONDS
# The targets share TOTAL_SECONDS by weight: the all-machines targets
# (documents of every machine class, every importer) weigh 6, every other
# target 1, and no target gets less than 5 seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build-fuzz}
total=${2:-360}
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -g -O1"
CC=clang CXX=clang++ cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DVARNIX_FUZZ=ON -DVARNIX_BENCH=OFF -DCMAKE_CXX_FLAGS="$flags" >/dev/null
targets=$(cd fuzz && ls fuzz_*.cpp | sed 's/\.cpp$//')
cmake --build "$build_dir" --target $targets

weight() {
  case "$1" in
    fuzz_documents|fuzz_importers) echo 6 ;;
    *) echo 1 ;;
  esac
}
weights=0
for target in $targets; do weights=$((weights + $(weight "$target"))); done

status=0
for target in $targets; do
  seconds=$((total * $(weight "$target") / weights))
  [ "$seconds" -ge 5 ] || seconds=5
  corpus="fuzz/corpus/${target#fuzz_}"
  work=$(mktemp -d)
  # A corpus may keep a folder per machine class; libFuzzer reads one level.
  [ -d "$corpus" ] && find "$corpus" -type f -exec cp -t "$work" {} + 2>/dev/null || true
  echo "fuzzing $target for ${seconds}s"
  if ! (cd "$build_dir" && "./fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=0 "$work" 2>"$target.log"); then
    echo "$target found a problem:"; tail -40 "$build_dir/$target.log"; status=1
  fi
  rm -rf "$work"
done
exit $status
