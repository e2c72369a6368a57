#!/usr/bin/env bash
# Desktop host figures: cold start of the window to the front end mounted
# (under Xvfb), resident memory of the host and its web processes, and the
# sizes of the executable and of the asset store against web/dist.
#   bench/host/run.sh [runs]      (default 5 runs)
set -euo pipefail
cd "$(dirname "$0")/../.."
BIN=${BIN:-build/veldra-ondivo}
RUNS=${1:-5}
[ -x "$BIN" ] || { echo "bench/host: $BIN is missing: run scripts/build first" >&2; exit 1; }

. bench/lib.sh
bench_start_xvfb
now_ms() { date +%s%3N; }

echo "== cold start to front end mounted ($RUNS runs, fresh profile each run)"
mounts=() walls=()
for i in $(seq "$RUNS"); do
  profile="$work/profile-$i"
  t0=$(now_ms)
  HOME="$profile" XDG_DATA_HOME="$profile" "$BIN" --self-test >"$work/out" 2>"$work/err" || { cat "$work/out" "$work/err" >&2; exit 1; }
  t1=$(now_ms)
  m=$(sed -n 's/^front end monté en \([0-9]*\) ms$/\1/p' "$work/out")
  mounts+=("$m"); walls+=($((t1 - t0)))
  echo "  run $i: mounted after $m ms; whole self-test $((t1 - t0)) ms"
done
echo "  median mount time:      $(printf '%s\n' "${mounts[@]}" | median) ms"
echo "  median whole self-test: $(printf '%s\n' "${walls[@]}" | median) ms"

echo "== warm start (same profile again)"
warm=()
for i in $(seq "$RUNS"); do
  HOME="$work/profile-1" XDG_DATA_HOME="$work/profile-1" "$BIN" --self-test >"$work/out" 2>"$work/err" || { cat "$work/out" "$work/err" >&2; exit 1; }
  warm+=("$(sed -n 's/^front end monté en \([0-9]*\) ms$/\1/p' "$work/out")")
done
echo "  median mount time:      $(printf '%s\n' "${warm[@]}" | median) ms"

echo "== resident memory of the running window (host + web processes)"
XDG_DATA_HOME="$work/profile-1" "$BIN" >/dev/null 2>"$work/err" &
host=$!
sleep "${SETTLE_SECONDS:-5}"
rss_total=0 pss_total=0
while read -r p; do
  [ -r /proc/"$p"/status ] || continue
  name=$(sed -n 's/^Name:\s*//p' /proc/"$p"/status)
  rss=$(sed -n 's/^VmRSS:\s*\([0-9]*\) kB/\1/p' /proc/"$p"/status)
  pss=$(sed -n 's/^Pss:\s*\([0-9]*\) kB/\1/p' /proc/"$p"/smaps_rollup 2>/dev/null || true)
  [ -n "$rss" ] || continue
  printf '  %-22s pid %-7s RSS %7s kB  PSS %7s kB\n' "$name" "$p" "$rss" "${pss:-?}"
  rss_total=$((rss_total + rss)); pss_total=$((pss_total + ${pss:-0}))
done < <(tree "$host")
kill "$host"; wait "$host" 2>/dev/null || true
echo "  total RSS: $((rss_total / 1024)) MiB ($rss_total kB); total PSS: $((pss_total / 1024)) MiB ($pss_total kB)"

echo "== sizes"
exe=$(stat -c %s "$BIN")
strip -o "$work/stripped" "$BIN"
stripped=$(stat -c %s "$work/stripped")
dist=$(find web/dist -type f -printf '%s\n' | awk '{s+=$1} END {print s+0}')
files=$(find web/dist -type f | wc -l)
gen=${GEN:-build/veldra_gen_assets}
store=$("$gen" web/dist "$work/table.cpp" | sed -n 's/.*-> \([0-9]*\) bytes compressed$/\1/p')
echo "  executable:              $exe bytes ($((exe / 1024)) KiB; stripped $stripped bytes, $((stripped / 1024)) KiB)"
echo "  web/dist (uncompressed): $dist bytes in $files files ($((dist / 1024)) KiB)"
echo "  asset store (brotli):    $store bytes ($((store / 1024)) KiB), $(awk -v a="$store" -v b="$dist" 'BEGIN {printf "%.1f", 100*a/b}')% of web/dist"
