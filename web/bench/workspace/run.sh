#!/bin/sh
# Module workspace benchmark in Chromium; prints the medians per measure.
set -e
cd "$(dirname "$0")/../.."
exec node bench/workspace/run.mjs "$@"
