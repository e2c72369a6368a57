#!/bin/sh
# Farm dashboard benchmark in Chromium; prints one line of figures per measure.
set -e
cd "$(dirname "$0")/../.."
exec node bench/charts/run.mjs "$@"
