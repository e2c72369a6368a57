#!/bin/sh
# Wi-Fi sharing on the owner's side, in Chromium with the real host; prints the figures.
set -e
cd "$(dirname "$0")/../.."
exec node bench/wifi/run.mjs "$@"
