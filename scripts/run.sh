#!/usr/bin/env bash
# Installs what is missing, builds, and starts Trevindo.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
exec build/Trevindo.app/Contents/MacOS/Trevindo "$@"
