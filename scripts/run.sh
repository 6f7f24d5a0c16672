#!/usr/bin/env bash
# Sets up the machine, builds Brevano optimised and starts it. Arguments go to the program.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$here/scripts/setup.sh"
cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBREVANO_TESTS=OFF >/dev/null
cmake --build "$here/build" --target brevano
exec "$here/build/brevano" "$@"
