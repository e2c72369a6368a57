#!/bin/sh
# Backup and package benchmarks in Chromium; prints one line of figures per measure.
set -e
cd "$(dirname "$0")/../.."
exec node bench/sync/run.mjs "$@"
