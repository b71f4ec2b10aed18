#!/usr/bin/env bash
# Builds the libFuzzer targets (clang 16, ASan + UBSan) and runs each for a number of seconds,
# several at once where the machine has the cores. Fails on any crash, leak, timeout, memory blow-up
# or sanitizer report. Findings, logs and the grown corpora stay in the build folder.
#
#   scripts/fuzz.sh [seconds] [target...]     seconds per target, default 60; default all targets
#
# Environment: FUZZ_BUILD (build folder, default build-fuzz), FUZZ_JOBS (targets at once, default
# the number of cores), FUZZ_SKIP_SETUP=1 (do not check the installed packages).
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"

seconds="${1:-60}"
[ $# -gt 0 ] && shift
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ]; then
  echo "usage: scripts/fuzz.sh [seconds] [target...]" >&2
  exit 2
fi
build="${FUZZ_BUILD:-build-fuzz}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac
jobs="${FUZZ_JOBS:-$(nproc 2>/dev/null || echo 2)}"
[ "$jobs" -ge 1 ] 2>/dev/null || jobs=1

[ "${FUZZ_SKIP_SETUP:-0}" = 1 ] || bash scripts/setup.sh

# Configure once; later runs only rebuild.
if [ ! -f "$build/build.ninja" ]; then
  CC=clang-16 CXX=clang++-16 cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DLARKSPAN_FUZZ=ON -DLARKSPAN_BUILD_TESTS=OFF -DLARKSPAN_BUILD_BENCH=OFF >/dev/null
fi
if [ $# -gt 0 ]; then
  targets=("$@")
  cmake --build "$build" --target "${targets[@]}"
else
  cmake --build "$build" --target fuzz_targets
  mapfile -t targets < <(grep -v '^$' "$build/fuzz/targets.txt")
fi

# A sanitizer report stops the target; UBSan's would otherwise only print and go on.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:allocator_may_return_null=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$root/fuzz/lsan.supp:print_suppressions=0"
export QT_QPA_PLATFORM=offscreen

work="$build/fuzz-work"
findings="$build/fuzz-findings"
logs="$build/fuzz-logs"
mkdir -p "$work" "$findings" "$logs"

# Runs one target: first its regression inputs once each, then fuzzing for the given time. Writes
# its exit status to logs/<target>.status.
run_target() {
  local target="$1" bin="$build/fuzz/$1"
  local log="$logs/$target.log" status=0
  mkdir -p "$work/$target" "$findings/$target"
  : >"$log"
  if [ ! -x "$bin" ]; then
    echo "no such fuzz target: $target" >>"$log"
    echo 127 >"$logs/$target.status"
    return
  fi
  local regressions=()
  if [ -d "$root/fuzz/regressions/$target" ]; then
    mapfile -t regressions < <(find "$root/fuzz/regressions/$target" -type f ! -name '*.md' | sort)
  fi
  if [ ${#regressions[@]} -gt 0 ]; then
    echo "== regressions (${#regressions[@]})" >>"$log"
    timeout --kill-after=10 300 "$bin" -timeout=10 "${regressions[@]}" </dev/null >>"$log" 2>&1 || status=$?
  fi
  if [ "$status" -eq 0 ]; then
    local args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
                -artifact_prefix="$findings/$target/")
    [ -f "$root/fuzz/dict/$target.dict" ] && args+=(-dict="$root/fuzz/dict/$target.dict")
    echo "== fuzzing for $seconds s" >>"$log"
    # The outer limit catches a hang outside any one input (start-up, shutdown).
    timeout --kill-after=30 $((seconds + 300)) "$bin" "${args[@]}" "$work/$target" "$root/fuzz/corpus/$target" \
      </dev/null >>"$log" 2>&1 || status=$?
  fi
  # Belt and braces: a report that did not change the exit status still fails the run.
  if [ "$status" -eq 0 ] && grep -qE '^(==[0-9]+==ERROR|SUMMARY: (Address|Leak|UndefinedBehavior)Sanitizer)|runtime error:|==larkspan fuzz==' "$log"; then
    status=99
  fi
  echo "$status" >"$logs/$target.status"
}

echo "fuzzing ${#targets[@]} targets for $seconds s each, $jobs at once; logs in $logs"
running=0
for target in "${targets[@]}"; do
  rm -f "$logs/$target.status"
  run_target "$target" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait || true

failed=0
printf '%-24s %8s %12s %8s  %s\n' target seconds runs corpus result
for target in "${targets[@]}"; do
  log="$logs/$target.log"
  status="$(cat "$logs/$target.status" 2>/dev/null || echo 125)"
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n1)"
  took="$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log" | tail -n1)"
  units="$(find "$work/$target" -type f 2>/dev/null | wc -l)"
  if [ "$status" -eq 0 ]; then
    result=ok
  else
    result="FAILED (status $status)"
    failed=1
  fi
  printf '%-24s %8s %12s %8s  %s\n' "$target" "${took:--}" "${runs:--}" "$units" "$result"
done

if [ "$failed" -ne 0 ]; then
  for target in "${targets[@]}"; do
    status="$(cat "$logs/$target.status" 2>/dev/null || echo 125)"
    [ "$status" -eq 0 ] && continue
    echo
    echo "==== $target (status $status): end of $logs/$target.log"
    tail -n 60 "$logs/$target.log"
    ls -1 "$findings/$target" 2>/dev/null | sed 's/^/finding: /'
  done
  exit 1
fi
