#!/usr/bin/env bash
# Peak memory (and time) of receiving a 1 GB body through the transport, streamed to a file,
# against `curl -o /dev/null` on the same loopback server in the same run; each side is its own
# process under /usr/bin/time -v. Goal: under 200 MB peak for the transport.
# Usage: bench/http/stream_memory.sh BUILD_DIR [BYTES]
set -euo pipefail

build="${1:?usage: stream_memory.sh BUILD_DIR [BYTES]}"
bytes="${2:-1000000000}"
tool="$build/bench/http/bench_http_stream_once"
[[ -x "$tool" ]] || { echo "missing $tool: build bench_http_stream_once first" >&2; exit 1; }
[[ -x /usr/bin/time ]] || { echo "/usr/bin/time is not installed (Debian package: time)" >&2; exit 1; }

work="$(mktemp -d)"
server=""
trap '[[ -n "$server" ]] && kill "$server" 2>/dev/null; rm -rf "$work"' EXIT

# One server per client: it answers a single request and ends.
start_server() {
  "$tool" serve "$bytes" >"$work/port" &
  server=$!
  for _ in $(seq 100); do [[ -s "$work/port" ]] && break; sleep 0.05; done
  port="$(head -1 "$work/port")"
}

measure() { # transport | curl
  local name="$1"
  start_server
  local url="http://127.0.0.1:$port/"
  local command=(curl -s -o /dev/null "$url")
  [[ "$name" == transport ]] && command=("$tool" fetch "$url" "$work")
  /usr/bin/time -v "${command[@]}" >"$work/$name.out" 2>"$work/$name.time"
  wait "$server" || true
  server=""
  local rss_kb elapsed
  rss_kb=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/$name.time")
  elapsed=$(awk -F': ' '/Elapsed \(wall clock\)/ {print $2}' "$work/$name.time")
  printf '%-10s peak RSS %8.1f MB   wall %s\n' "$name" "$(awk -v k="$rss_kb" 'BEGIN {print k / 1024}')" "$elapsed"
}

echo "body: $bytes bytes over loopback"
measure transport
cat "$work/transport.out"
measure curl
