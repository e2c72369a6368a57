#!/bin/sh
# Collaborator mode on an emulated slow phone link; needs the host built (scripts/build).
set -e
cd "$(dirname "$0")/../.."
exec node bench/collab/run.mjs "$@"
