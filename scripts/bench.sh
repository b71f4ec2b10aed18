#!/usr/bin/env bash
# Builds and runs every benchmark program (or those whose name matches $1).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
for b in build/bench/*/bench_*; do
  [ -x "$b" ] || continue
  [[ -n "${1:-}" && "$b" != *"$1"* ]] && continue
  echo "== $b"
  "$b" --benchmark_counters_tabular=true
done
