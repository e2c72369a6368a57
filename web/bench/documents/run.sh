#!/bin/sh
# Document benchmarks in Chromium (PDF, CSV) and the start-up bundle size.
set -e
cd "$(dirname "$0")/../.."
exec node bench/documents/run.mjs "$@"
