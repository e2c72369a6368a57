#!/bin/sh
# Certificate PDF benchmark in Chromium; prints one line of figures per measure.
set -e
cd "$(dirname "$0")/../.."
exec node bench/training/run.mjs "$@"
