#!/usr/bin/env bash
# Fuzzes for a while: fuzz/run.sh BUILD_DIR SECONDS [NAME...], every target when no name is given, SECONDS each.
# Each run starts from the seed corpus fuzz/corpus/NAME and the inputs that once crashed the target,
# fuzz/crashes/NAME; inputs that reach new code are kept in BUILD_DIR/fuzz/work/NAME. An input that crashes a
# target is written to BUILD_DIR/fuzz/artifacts/NAME-crash-*: once the fault is mended, copy it into
# fuzz/crashes/NAME/ so that every later run replays it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
seconds=$2
shift 2
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for source in "$here"/fuzz_*.cpp; do
    name=$(basename "$source" .cpp)
    names+=("${name#fuzz_}")
  done
fi
export LSAN_OPTIONS="suppressions=$here/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
for name in "${names[@]}"; do
  work="$build/fuzz/work/$name"
  artifacts="$build/fuzz/artifacts"
  mkdir -p "$work" "$artifacts"
  corpora=("$work" "$here/corpus/$name")
  if [ -d "$here/crashes/$name" ]; then corpora+=("$here/crashes/$name"); fi
  "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$artifacts/$name-" "${corpora[@]}"
done
