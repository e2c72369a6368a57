#!/bin/sh
# Data-core benchmarks in Chromium; prints one line of figures per measure.
set -e
cd "$(dirname "$0")/.."
exec node bench/run.mjs "$@"
