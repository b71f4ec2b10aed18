#!/usr/bin/env bash
# The JSON filter against the jq command on the same generated 10 MB and 50 MB files, in one run:
#   whole process against whole process (hyperfine, alternating runs, output to /dev/null), and
#   the in-process call (Google Benchmark, uncapped output) against the command's whole process.
# Goal: the library no slower than the command.
# Usage: bench/response/jq_compare.sh BUILD_DIR [RUNS] [EARLIER_BENCH]
#   EARLIER_BENCH: a bench_response_jq built from an earlier commit, timed in the same runs (its
#   columns "before"), so that a change is measured against the same load.
set -euo pipefail

build="${1:?usage: jq_compare.sh BUILD_DIR [RUNS] [EARLIER_BENCH]}"
runs="${2:-5}"
earlier="${3:-}"
bench="$build/bench/response/bench_response_jq"
[[ -x "$bench" ]] || { echo "missing $bench: build bench_response_jq first" >&2; exit 1; }
[[ -z "$earlier" || -x "$earlier" ]] || { echo "missing $earlier" >&2; exit 1; }
for tool in jq hyperfine; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 1; }
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$bench" --write-body="$work/10.json" --size=$((10 << 20))
"$bench" --write-body="$work/50.json" --size=$((50 << 20))

expressions=('.' '.items[] | select(.id > 3) | .name')
for size in 10 50; do
  for e in 0 1; do
    expression="${expressions[$e]}"
    commands=(-n command "jq '$expression' $work/$size.json"
              -n library "$bench --run=$work/$size.json '--expression=$expression'")
    [[ -n "$earlier" ]] && commands+=(-n before "$earlier --run=$work/$size.json '--expression=$expression'")
    hyperfine -N --warmup 1 --runs "$runs" --output=null --export-json "$work/p$size-$e.json" \
      "${commands[@]}" >/dev/null
  done
done
in_process() {
  "$1" --benchmark_filter='BM_JqFilter/.*/capped:0' --benchmark_format=json \
    --benchmark_out="$2" --benchmark_out_format=json >/dev/null
}
in_process "$bench" "$work/in.json"
[[ -n "$earlier" ]] && in_process "$earlier" "$work/in-before.json"

process_ms() { jq -r --arg n "$2" '.results[] | select(.command == $n) | .mean * 10000 | round / 10' "$1"; }
inproc_ms() {
  jq -r --arg n "BM_JqFilter/bytes:$2/expr:$3/capped:0/iterations:3" \
    '.benchmarks[] | select(.name == $n) | .real_time * 10 | round / 10' "$1"
}
ratio() { jq -n --argjson a "$1" --argjson b "$2" '($a / $b * 100 | round) / 100'; }

if [[ -n "$earlier" ]]; then
  printf '%-40s %9s %9s %9s %7s %9s %9s %7s\n' "filter, body" "jq cmd ms" "before" "ours ms" "cmd/us" \
    "in-proc<" "in-proc" "cmd/us"
else
  printf '%-40s %9s %9s %7s %9s %7s\n' "filter, body" "jq cmd ms" "ours ms" "cmd/us" "in-proc" "cmd/us"
fi
for size in 10 50; do
  for e in 0 1; do
    command_ms=$(process_ms "$work/p$size-$e.json" command)
    library_ms=$(process_ms "$work/p$size-$e.json" library)
    inside_ms=$(inproc_ms "$work/in.json" $((size << 20)) "$e")
    if [[ -n "$earlier" ]]; then
      before_ms=$(process_ms "$work/p$size-$e.json" before)
      inside_before_ms=$(inproc_ms "$work/in-before.json" $((size << 20)) "$e")
      printf '%-40s %9s %9s %9s %7s %9s %9s %7s\n' "${expressions[$e]}, $size MB" "$command_ms" "$before_ms" \
        "$library_ms" "$(ratio "$command_ms" "$library_ms")" "$inside_before_ms" "$inside_ms" \
        "$(ratio "$command_ms" "$inside_ms")"
    else
      printf '%-40s %9s %9s %7s %9s %7s\n' "${expressions[$e]}, $size MB" "$command_ms" "$library_ms" \
        "$(ratio "$command_ms" "$library_ms")" "$inside_ms" "$(ratio "$command_ms" "$inside_ms")"
    fi
  done
done
