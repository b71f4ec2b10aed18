#!/usr/bin/env bash
# Runs the HTTP benchmarks once and prints the three ratios they are judged by:
#   the full layout of a 50 MB JSON body against `jq -S .` on the same file (goal: >= 10x faster),
#   format_body_text of that body against simdjson's parse of the same bytes (goal: <= 3x),
#   small GETs through send_request against libcurl on a reused connection (goal: <= 1.2x),
#   receiving 50 MB through send_request against `curl -o /dev/null` (goal: <= 1.5x),
#   the median of five interleaved rounds of each; and how long a cancel takes to stop a send.
# Usage: bench/http/jq_compare.sh BUILD_DIR
set -euo pipefail

build="${1:?usage: jq_compare.sh BUILD_DIR}"
json_bench="$build/bench/http/bench_http_json"
send_bench="$build/bench/http/bench_http_send"
for program in "$json_bench" "$send_bench"; do
  [[ -x "$program" ]] || { echo "missing $program: build the bench_http_* targets first" >&2; exit 1; }
done
command -v jq >/dev/null || { echo "jq is not installed" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$json_bench" --write-body="$work/body.json"

# Best of three runs of jq, in milliseconds.
jq_ms=""
for _ in 1 2 3; do
  start=$(date +%s%N)
  jq -S . "$work/body.json" >/dev/null
  ms=$(( ($(date +%s%N) - start) / 1000000 ))
  if [[ -z "$jq_ms" || "$ms" -lt "$jq_ms" ]]; then jq_ms=$ms; fi
done

"$json_bench" --benchmark_filter='FullLayout|FormatBodyText/52428800|SimdjsonParse/52428800' \
  --benchmark_min_time=2 --benchmark_format=json --benchmark_out="$work/json.json" --benchmark_out_format=json >/dev/null
"$send_bench" --benchmark_enable_random_interleaving=true --benchmark_format=json --benchmark_out="$work/send.json" --benchmark_out_format=json >/dev/null

ms_of() { jq -r --arg name "$2" '.benchmarks[] | select(.name == $name) | .real_time * 10 | round / 10' "$1"; }
layout_ms=$(ms_of "$work/json.json" BM_FullLayout)
format_ms=$(ms_of "$work/json.json" BM_FormatBodyText/52428800)
simdjson_ms=$(ms_of "$work/json.json" BM_SimdjsonParse/52428800)
send_us=$(ms_of "$work/send.json" BM_SendRequest/iterations:2000/repeats:5_median)
reused_us=$(ms_of "$work/send.json" BM_LibcurlReusedConnection/iterations:2000/repeats:5_median)
receive_ms=$(ms_of "$work/send.json" BM_Receive50MB_SendRequest/iterations:5/repeats:5/real_time_median)
curl_ms=$(ms_of "$work/send.json" BM_Receive50MB_CurlCommand/iterations:5/repeats:5/real_time_median)
cancel_ms=$(ms_of "$work/send.json" BM_CancelLatency/iterations:20/manual_time)

ratio() { jq -n --argjson a "$1" --argjson b "$2" '($a / $b * 100 | round) / 100'; }
echo "jq -S . on 50 MB:                 ${jq_ms} ms"
echo "full layout of 50 MB:             ${layout_ms} ms   (jq / layout = $(ratio "$jq_ms" "$layout_ms")x, goal >= 10)"
echo "format_body_text of 50 MB:        ${format_ms} ms"
echo "simdjson parse of 50 MB:          ${simdjson_ms} ms   (format / simdjson = $(ratio "$format_ms" "$simdjson_ms")x, goal <= 3)"
echo "send_request, per send:           ${send_us} us"
echo "libcurl, reused connection:       ${reused_us} us   (send / libcurl = $(ratio "$send_us" "$reused_us")x, goal <= 1.2)"
echo "send_request, receive 50 MB:      ${receive_ms} ms"
echo "curl -o /dev/null, 50 MB:         ${curl_ms} ms   (send / curl = $(ratio "$receive_ms" "$curl_ms")x, goal <= 1.5)"
echo "cancel to return:                 ${cancel_ms} ms   (goal <= 100)"
