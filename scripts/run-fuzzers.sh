#!/usr/bin/env bash
# Runs every fuzz target built in BUILD_DIR for SECONDS each, starting from
# the seed corpus of fuzz/corpus/NAME (read only) and a working corpus in
# BUILD_DIR/corpus/NAME. A finding (crash, leak, timeout, out of memory) is
# written to BUILD_DIR/findings and fails the run; copy it to
# fuzz/regressions/NAME once fixed, so that the tests replay it.
#
# usage: run-fuzzers.sh BUILD_DIR SECONDS
set -uo pipefail
build=$1
seconds=$2
here=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$build/findings"
status=0
for target in "$build"/fuzz/*_fuzzer; do
  name=$(basename "$target" _fuzzer)
  mkdir -p "$build/corpus/$name"
  dict=()
  [ -f "$here/fuzz/$name.dict" ] && dict=(-dict="$here/fuzz/$name.dict")
  echo "== $name: $seconds s"
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
      -print_final_stats=1 -artifact_prefix="$build/findings/$name-" "${dict[@]}" \
      "$build/corpus/$name" "$here/fuzz/corpus/$name" 2>&1 | grep -E "^(==|#[0-9]+ +DONE|stat::number_of_executed_units|stat::peak_rss|SUMMARY|.*ERROR)" 
  if [ "${PIPESTATUS[0]}" -ne 0 ]; then
    echo "== $name: FINDING, see $build/findings"
    status=1
  fi
done
exit $status
