#!/usr/bin/env bash
# Sets up, builds and starts Larkspan.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default --target larkspan
exec ./build/src/larkspan "$@"
