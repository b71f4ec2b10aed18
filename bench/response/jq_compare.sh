#!/usr/bin/env bash
# The JSON filter against the jq command on the same generated 10 MB and 50 MB files, in one run:
#   whole process against whole process (hyperfine, alternating runs, output to /dev/null), and
#   the in-process call (Google Benchmark, uncapped output) against the command's whole process.
# Goal: the library no slower than the command. Usage: bench/response/jq_compare.sh BUILD_DIR [RUNS]
set -euo pipefail

build="${1:?usage: jq_compare.sh BUILD_DIR [RUNS]}"
runs="${2:-5}"
bench="$build/bench/response/bench_response_jq"
[[ -x "$bench" ]] || { echo "missing $bench: build bench_response_jq first" >&2; exit 1; }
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
    hyperfine -N --warmup 1 --runs "$runs" --output=null --export-json "$work/p$size-$e.json" \
      -n command "jq '$expression' $work/$size.json" \
      -n library "$bench --run=$work/$size.json '--expression=$expression'" >/dev/null
  done
done
"$bench" --benchmark_filter='BM_JqFilter/.*/capped:0' --benchmark_format=json \
  --benchmark_out="$work/in.json" --benchmark_out_format=json >/dev/null

process_ms() { jq -r --arg n "$2" '.results[] | select(.command == $n) | .mean * 10000 | round / 10' "$1"; }
inproc_ms() {
  jq -r --arg n "BM_JqFilter/bytes:$1/expr:$2/capped:0/iterations:3" \
    '.benchmarks[] | select(.name == $n) | .real_time * 10 | round / 10' "$work/in.json"
}
ratio() { jq -n --argjson a "$1" --argjson b "$2" '($a / $b * 100 | round) / 100'; }

printf '%-44s %10s %10s %7s %10s %7s\n' "filter, body" "jq cmd ms" "ours ms" "cmd/us" "in-proc" "cmd/us"
for size in 10 50; do
  for e in 0 1; do
    command_ms=$(process_ms "$work/p$size-$e.json" command)
    library_ms=$(process_ms "$work/p$size-$e.json" library)
    inside_ms=$(inproc_ms $((size << 20)) "$e")
    printf '%-44s %10s %10s %7s %10s %7s\n' "${expressions[$e]}, $size MB" "$command_ms" "$library_ms" \
      "$(ratio "$command_ms" "$library_ms")" "$inside_ms" "$(ratio "$command_ms" "$inside_ms")"
  done
done
