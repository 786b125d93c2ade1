#!/usr/bin/env bash
# Sets up, builds and starts the program in run/ (it writes QUELVOR.DEF and its outputs there).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
bash tools/build.sh build
mkdir -p run
cd run
exec ../build/app/quelvor "$@"
