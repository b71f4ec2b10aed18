#!/usr/bin/env bash
# The first send of fresh processes: for each program given (builds of bench_http_first_send, say
# before and after a change), ROUNDS fresh processes, interleaved, and the medians of the whole
# process (exec to exit), of its first send and of its second send. A program is a command line,
# split at spaces: "bench_http_first_send_ui typed" and "bench_http_first_send_ui filled" compare
# the window's first send after a typed URL and after one it did not see typed; those need an X
# server:
#   xvfb-run -a -s "-screen 0 1600x1200x24" first_send.sh <program> [<program> ...]
#   first_send.sh <program> [<program> ...]
set -euo pipefail
rounds=${ROUNDS:-41}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for ((round = 0; round < rounds; round++)); do
  index=0
  for program in "$@"; do
    start=$(date +%s%N)
    # shellcheck disable=SC2086 # a program may carry its arguments
    line=$($program)
    end=$(date +%s%N)
    echo "$(( (end - start) / 1000 )) $line" >> "$work/$index.txt"
    index=$((index + 1))
  done
done
index=0
printf '%-72s %12s %12s %12s\n' program process_us first_us second_us
for program in "$@"; do
  median() { sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
  process=$(awk '{print $1}' "$work/$index.txt" | median)
  first=$(awk '{print $3}' "$work/$index.txt" | median)
  second=$(awk '{print $5}' "$work/$index.txt" | median)
  printf '%-72s %12s %12s %12s\n' "$program" "$process" "$first" "$second"
  index=$((index + 1))
done
