#!/usr/bin/env bash
# The two windows side by side, in one run on one X server: the WebKitGTK web
# view and the browser in app mode (--app-window, Debian's Chromium). Prints
# the time from process start to the front end mounted (cold: fresh profile;
# warm: the same profile again) and the resident memory of the whole process
# tree (host + web or browser processes) once the window has settled.
#   bench/window/start.sh [runs]      (default 5 runs of each)
set -euo pipefail
cd "$(dirname "$0")/../.."
BIN=${BIN:-build/veldra-ondivo}
RUNS=${1:-5}
[ -x "$BIN" ] || { echo "bench/window: $BIN is missing: run scripts/build first" >&2; exit 1; }
# Chromium refuses to run as root with its sandbox.
if [ "$(id -u)" = 0 ]; then export VELDRA_APP_BROWSER_ARGS="--no-sandbox --disable-gpu"; fi

. bench/lib.sh
bench_start_xvfb

# mount <kind> <profile folder>: milliseconds from start to mounted.
mount() {
  local flags=()
  [ "$1" = app ] && flags=(--app-window)
  HOME="$2" XDG_DATA_HOME="$2" "$BIN" "${flags[@]}" --self-test >"$work/out" 2>"$work/err" || {
    cat "$work/out" "$work/err" >&2
    exit 1
  }
  sed -n 's/^front end monté en \([0-9]*\) ms$/\1/p' "$work/out"
}

declare -A cold warm
for i in $(seq "$RUNS"); do
  for kind in gtk app; do
    cold[$kind]+="$(mount $kind "$work/$kind-$i") "
    warm[$kind]+="$(mount $kind "$work/$kind-$i") "
  done
done
echo "== start to front end mounted ($RUNS runs each, interleaved)"
for kind in gtk app; do
  c=$(printf '%s\n' ${cold[$kind]} | median)
  w=$(printf '%s\n' ${warm[$kind]} | median)
  printf '  %-4s cold (fresh profile): median %6s ms   [%s]\n' "$kind" "$c" "${cold[$kind]% }"
  printf '  %-4s warm (same profile):  median %6s ms   [%s]\n' "$kind" "$w" "${warm[$kind]% }"
done


echo "== resident memory of the running window, settled ${SETTLE_SECONDS:-6} s after start (warm profile)"
for kind in gtk app; do
  flags=()
  [ "$kind" = app ] && flags=(--app-window)
  HOME="$work/$kind-1" XDG_DATA_HOME="$work/$kind-1" "$BIN" "${flags[@]}" >/dev/null 2>"$work/err" &
  host=$!
  sleep "${SETTLE_SECONDS:-6}"
  rss_total=0 pss_total=0 count=0
  while read -r p; do
    [ -r /proc/"$p"/status ] || continue
    rss=$(sed -n 's/^VmRSS:\s*\([0-9]*\) kB/\1/p' /proc/"$p"/status)
    pss=$(sed -n 's/^Pss:\s*\([0-9]*\) kB/\1/p' /proc/"$p"/smaps_rollup 2>/dev/null || true)
    [ -n "$rss" ] || continue
    rss_total=$((rss_total + rss)); pss_total=$((pss_total + ${pss:-0})); count=$((count + 1))
  done < <(tree "$host")
  kill "$host"; wait "$host" 2>/dev/null || true
  printf '  %-4s %2d processes: RSS sum %4d MiB (%d kB); PSS sum %4d MiB (%d kB)\n' \
    "$kind" "$count" $((rss_total / 1024)) "$rss_total" $((pss_total / 1024)) "$pss_total"
done
