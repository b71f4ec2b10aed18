#!/usr/bin/env bash
# Builds the benchmark programs, runs them with their references in this one run, and prints one
# table: each figure, its reference measured in the same run, their ratio and the goal. Medians of
# repeated runs; the programs' own outputs stay in the work folder it names at the end.
#   bash scripts/bench.sh            the table
#   bash scripts/bench.sh NAME       only the programs whose path contains NAME, with their own output
# Without a display it runs itself under Xvfb, so that every window is painted by a real X server.
# Figures move with the machine's load: compare the ratios, and run it on an idle machine.
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ -z "${DISPLAY:-}" && -z "${BENCH_UNDER_XVFB:-}" ]]; then
  BENCH_UNDER_XVFB=1 exec xvfb-run -a -s "-screen 0 1600x1200x24 -nolisten tcp" bash "$0" "$@"
fi
export QT_QPA_PLATFORM=xcb

bash scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default

if [[ -n "${1:-}" ]]; then
  for b in build/bench/*/bench_*; do
    [[ -x "$b" && -f "$b" && "$b" == *"$1"* ]] || continue
    # Not Google Benchmark programs: a yardstick window, and the one-call programs this script drives.
    [[ "$b" == *bench_ui_minimal_window || "$b" == *bench_http_json_once || "$b" == *bench_http_first_send* ]] && continue
    echo "== $b"
    "$b" --benchmark_counters_tabular=true
  done
  exit 0
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/larkspan-bench-XXXXXX")"
b=build/bench
rounds="${BENCH_ROUNDS:-7}"
json() { "$@" --benchmark_format=json --benchmark_out_format=json >/dev/null 2>"$work/last.err"; }
ms_now() { date +%s%N; }

echo "running the benchmarks ($rounds rounds; results in $work)" >&2

# Opening the history window in a new process at three sizes, and reading each log once.
echo "  history window" >&2
json "$b/history_window/bench_history_window" --benchmark_filter='BM_ColdOpen' \
  --benchmark_repetitions="$rounds" --benchmark_out="$work/history.json"

# Start-up: the first paint and the idle memory beside the minimal windows, interleaved.
echo "  start-up" >&2
json "$b/ui/bench_ui_startup" --benchmark_repetitions=$((rounds * 2)) \
  --benchmark_enable_random_interleaving=true --benchmark_out="$work/startup.json"

# The body layout. First calls, each in a fresh process, interleaved with their reference.
echo "  body layout" >&2
for shape in array deep; do
  "$b/http/bench_http_json_once" write "$shape" "$work/$shape.json"
done
: > "$work/once.txt"
for _ in $(seq "$rounds"); do
  for shape in array deep; do
    for mode in format simdjson; do
      echo "$shape $mode $("$b/http/bench_http_json_once" "$mode" "$work/$shape.json" | cut -d' ' -f1)" >> "$work/once.txt"
    done
  done
done
# Whole processes: the full sorted layout of the file written out, against `jq -S .`.
: > "$work/process.txt"
for _ in $(seq "$rounds"); do
  for shape in array deep; do
    start=$(ms_now); "$b/http/bench_http_json_once" layout "$work/$shape.json" >/dev/null
    echo "$shape ours $(( ($(ms_now) - start) / 1000000 ))" >> "$work/process.txt"
    start=$(ms_now); jq -S . "$work/$shape.json" >/dev/null
    echo "$shape jq $(( ($(ms_now) - start) / 1000000 ))" >> "$work/process.txt"
  done
done
# Repeated calls in one process: the capped and full layouts and their in-process references.
json "$b/http/bench_http_json" --benchmark_filter='/bytes:52428800|FullLayout|JqSortedDump' \
  --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true --benchmark_out="$work/json.json"

echo "  receiving and sending" >&2
json "$b/http/bench_http_receive" --benchmark_repetitions="$rounds" \
  --benchmark_enable_random_interleaving=true --benchmark_out="$work/receive.json"
json "$b/http/bench_http_send" --benchmark_enable_random_interleaving=true --benchmark_out="$work/send.json"
# The first send of fresh processes, which opens libcurl, beside their second send.
: > "$work/first_send.txt"
for _ in $(seq $((rounds * 4))); do
  "$b/http/bench_http_first_send" >> "$work/first_send.txt"
done
# The same through the window, Enter to the painted card: after a typed URL (typing starts loading
# libcurl) and after one filled in unseen (the send loads it).
: > "$work/first_send_ui.txt"
for _ in $(seq $((rounds * 2))); do
  for mode in typed filled; do
    echo "$mode $("$b/http/bench_http_first_send_ui" "$mode")" >> "$work/first_send_ui.txt"
  done
done

echo "  the response card" >&2
json "$b/ui_send/bench_ui_send_stall" --benchmark_filter='ResponseStall/body:1|CardReference' \
  --benchmark_out="$work/stall.json"

echo "  favorites" >&2
json "$b/storage/bench_storage" --benchmark_filter='Favorite.*/10000|ReplaceFavoritesFileOnly' \
  --benchmark_repetitions="$rounds" --benchmark_enable_random_interleaving=true --benchmark_out="$work/storage.json"

python3 - "$work" <<'EOF'
import json, os, statistics, sys

work = sys.argv[1]

def load(name):
    path = os.path.join(work, name)
    if not os.path.exists(path):
        return []
    with open(path) as f:
        return json.load(f).get("benchmarks", [])

def ms(entry):
    unit = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[entry.get("time_unit", "ns")]
    return entry["real_time"] * unit

def pick(entries, prefix, field=None):
    """The median run of the benchmark whose name starts with prefix (its median aggregate when
    repeated), as milliseconds or as the named counter."""
    runs = [e for e in entries if e["name"].startswith(prefix) and e.get("run_type") != "aggregate"
            and not e.get("error_occurred")]
    medians = [e for e in entries if e["name"].startswith(prefix) and e.get("aggregate_name") == "median"]
    if medians:
        e = medians[0]
        return e[field] if field else ms(e)
    if not runs:
        return None
    values = [r[field] if field else ms(r) for r in runs]
    return statistics.median(values)

def lines(name):
    path = os.path.join(work, name)
    out = {}
    if os.path.exists(path):
        for line in open(path):
            parts = line.split()
            if len(parts) == 3:
                out.setdefault((parts[0], parts[1]), []).append(float(parts[2]))
    return {k: statistics.median(v) for k, v in out.items()}

rows = []
def row(work_name, ours, reference, ref_name, goal, unit="ms", invert=False):
    if ours is None:
        rows.append((work_name, "not built yet", ref_name if reference is None else f"{reference:.1f} {unit} {ref_name}", "", goal))
        return
    ratio = ""
    if reference:
        ratio = f"{(reference / ours if invert else ours / reference):.2f}x"
    ref = "—" if reference is None else f"{reference:.1f} {unit} {ref_name}"
    rows.append((work_name, f"{ours:.1f} {unit}", ref, ratio, goal))

history = load("history.json")
for lines_count, label in ((10000, "10k"), (100000, "100k"), (1000000, "1M")):
    name = f"BM_ColdOpen/lines:{lines_count}/"
    opened = pick(history, name)
    added = pick(history, name, "added_MiB")
    log = pick(history, name, "log_MiB")
    read = pick(history, name, "read_log_ms")
    row(f"history window open, {label} lines (cold process)", opened, read, f"reading the {log or 0:.0f} MB log", "≤ 100 ms")
    if added is not None:
        row(f"  memory added, {label}", added, log, "the log's size", "≤ 0.5x at 1M", unit="MiB")
row("first search keystroke at 1M", pick(history, "BM_ColdOpen/lines:1000000/", "keystroke_ms"), None, "", "≤ 50 ms")

stall = load("stall.json")
to_card = pick(stall, "BM_ResponseStall/body:1", "to_card_ms")
curl_card = pick(stall, "BM_CardReferenceCurl")
simd_card = pick(stall, "BM_CardReferenceSimdjson")
row("Enter → painted card, 50 MB JSON", to_card,
    (curl_card + simd_card) if curl_card and simd_card else None, "curl -o /dev/null + simdjson parse", "≤ 2x")
row("  longest UI stall on the way", pick(stall, "BM_ResponseStall/body:1", "worst_stall_ms"), None, "", "")

receive = load("receive.json")
row("receive 50 MB on loopback", pick(receive, "BM_ReceiveSendRequest"), pick(receive, "BM_ReceiveCurlProcess"),
    "curl -o /dev/null", "≤ 1.5x")
row("  (in-process libcurl writing nowhere)", pick(receive, "BM_ReceiveSendRequest"), pick(receive, "BM_ReceiveBareCurl"),
    "libcurl", "")

once = lines("once.txt")
for shape in ("array", "deep"):
    row(f"format_body_text 50 MB, first call in a fresh process, {shape}", once.get((shape, "format")),
        once.get((shape, "simdjson")), "simdjson one-shot parse, fresh process", "≤ 1.0x")
json_runs = load("json.json")
for shape, index in (("array", 0), ("deep", 1)):
    row(f"format_body_text 50 MB, repeated calls, {shape}", pick(json_runs, f"BM_FormatBodyText/shape:{index}/bytes:52428800"),
        pick(json_runs, f"BM_SimdjsonParse/shape:{index}/bytes:52428800"), "simdjson, reused parser", "")
process = lines("process.txt")
for shape, index in (("array", 0), ("deep", 1)):
    row(f"full sorted layout, {shape}, whole process", process.get((shape, "ours")), process.get((shape, "jq")),
        "jq -S . (speed-up)", "≥ 15x", invert=True)
    row(f"full sorted layout, {shape}, in-process loop", pick(json_runs, f"BM_FullLayout/shape:{index}"),
        pick(json_runs, f"BM_JqSortedDump/shape:{index}"), "libjq parse + sorted dump (speed-up)", "≥ 15x", invert=True)

startup = load("startup.json")
paint = pick(startup, "first_paint/larkspan/")
for yardstick, label in (("minimal_window/", "minimal Qt window"), ("minimal_window_with_text/", "minimal window with a label")):
    row(f"first paint under X11 (against a {label})", paint, pick(startup, "first_paint/" + yardstick), label, "≤ 1.3x")
    row(f"  idle memory", pick(startup, "first_paint/larkspan/", "idle_MiB"),
        pick(startup, "first_paint/" + yardstick, "idle_MiB"), label, "≤ 1.3x", unit="MiB")
    # Processor time barely moves with the machine's load, which the wall time above does.
    row(f"  UI thread's processor time to the first paint", pick(startup, "first_paint/larkspan/", "ui_cpu_ms"),
        pick(startup, "first_paint/" + yardstick, "ui_cpu_ms"), label, "")

send = load("send.json")
row("small GET per send", (lambda v: v and v * 1000)(pick(send, "BM_SendRequest")),
    (lambda v: v and v * 1000)(pick(send, "BM_LibcurlReusedConnection")),
    "libcurl, one easy handle reused", "≤ 1.2x", unit="µs")
first_sends = [line.split() for line in open(os.path.join(work, "first_send.txt")) if line.startswith("first_us ")]
if first_sends:
    row("first send of a fresh process (opens libcurl), new connection", statistics.median(float(f[1]) for f in first_sends),
        statistics.median(float(f[3]) for f in first_sends), "its second send, new connection", "", unit="µs")
window_sends = [line.split() for line in open(os.path.join(work, "first_send_ui.txt")) if "first_us" in line]
typed = [float(f[2]) / 1000 for f in window_sends if f[0] == "typed"]
filled = [float(f[2]) / 1000 for f in window_sends if f[0] == "filled"]
if typed and filled:
    row("first send through the window after a typed URL, Enter to painted card", statistics.median(typed),
        statistics.median(filled), "the same, URL filled in unseen", "")

storage = load("storage.json")
row("add a favorite into 10k", pick(storage, "BM_AddFavorite/10000/"), pick(storage, "BM_ReplaceFavoritesFileOnly/10000/"),
    "replacing the file with the same bytes", "≤ 15 ms")
row("  when another process wrote it last", pick(storage, "BM_AddFavoriteAfterAnotherWriter/10000/"),
    pick(storage, "BM_ReplaceFavoritesFileOnly/10000/"), "replacing the file with the same bytes", "")

widths = [max(len(r[i]) for r in rows + [("work", "Larkspan", "reference, same run", "ratio", "goal")]) for i in range(5)]
header = ("work", "Larkspan", "reference, same run", "ratio", "goal")
print(" | ".join(h.ljust(w) for h, w in zip(header, widths)))
print("-+-".join("-" * w for w in widths))
for r in rows:
    print(" | ".join(c.ljust(w) for c, w in zip(r, widths)))
print(f"\nmedians; the programs' outputs are in {work}")
EOF
