#!/usr/bin/env bash
# Static assets through --serve (the HTTP core and the asset responder):
# requests/s and p99 for index.html and for the largest script, wrk on
# loopback with "Connection: close" answers.
#   bench/http/serve.sh       (BIN=build/veldra-ondivo, DURATION=8, CONNECTIONS=32)
# BIN may point at another build to compare. Prints its figures; stops by itself.
set -euo pipefail
cd "$(dirname "$0")/../.."
BIN=${BIN:-build/veldra-ondivo}
DURATION=${DURATION:-8}
CONNECTIONS=${CONNECTIONS:-32}
[ -x "$BIN" ] || { echo "bench/http: $BIN is missing: run scripts/build first" >&2; exit 1; }
command -v wrk >/dev/null || {
  echo "bench: installing wrk"
  SUDO=""; [ "$(id -u)" = 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq && DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq wrk >/dev/null
}

work=$(mktemp -d /tmp/veldra-bench-XXXXXX)
server_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

"$BIN" --serve --port 0 >"$work/out" 2>&1 &
server_pid=$!
for _ in $(seq 100); do grep -q 'servi sur' "$work/out" 2>/dev/null && break; sleep 0.1; done
base=$(sed -n 's/^VELDRA Ondivo servi sur \(http[^ ]*\)$/\1/p' "$work/out")
[ -n "$base" ] || { echo "bench/http: --serve did not start"; cat "$work/out"; exit 1; }
script=$(cd web/dist && ls -S assets/*.js | head -1)

# wrk -> "requests/s p99(ms) non2xx errors"
measure() {
  local out
  out=$(wrk -t1 -c"${CONNECTIONS}" -d"${DURATION}s" --latency "$1" 2>&1)
  python3 - "$out" <<'PY'
import re, sys
t = sys.argv[1]
rps = float(re.search(r"Requests/sec:\s+([\d.]+)", t).group(1))
m = re.search(r"^\s+99%\s+([\d.]+)(us|ms|s)\s*$", t, re.M)
p99 = float(m.group(1)) * {"us": 0.001, "ms": 1, "s": 1000}[m.group(2)] if m else float("nan")
bad = re.search(r"Non-2xx or 3xx responses:\s+(\d+)", t)
err = re.search(r"Socket errors: (.*)", t)
print(f"{rps:.0f} {p99:.2f} {bad.group(1) if bad else 0} {(err.group(1).replace(' ', '') if err else '-')}")
PY
}

echo "--serve static assets: $BIN, wrk -t1 -c$CONNECTIONS -d${DURATION}s, $(nproc) cores"
for path in index.html "$script"; do
  read -r rps p99 bad err < <(measure "$base$path")
  printf '%-40s %8s req/s  p99 %8s ms  non-2xx %s  socket errors %s  (%s bytes)\n' \
    "$path" "$rps" "$p99" "$bad" "$err" "$(stat -c %s "web/dist/$path")"
done
