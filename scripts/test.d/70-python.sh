# The Python package: installed with pip from python/ into a virtual
# environment that sees Debian's NumPy, Pillow and pytest, then its tests
# (against the sprbank command, built here too) and the example.
set -euo pipefail
source "$(dirname "$0")/../lib/step.sh"
py=/usr/bin/python3
dir=build/python
jobs=$JOBS
cmake -S . -B "$dir/tool" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSPRBANK_WERROR=ON \
    -DSPRBANK_BUILD_TESTS=OFF -DSPRBANK_BUILD_BENCH=OFF >/dev/null
cmake --build "$dir/tool" -j "$jobs" --target sprbank_cli

rm -rf "$dir/venv"
"$py" -m venv --system-site-packages "$dir/venv"
SPRBANK_WERROR=ON CMAKE_BUILD_PARALLEL_LEVEL=$jobs \
    "$dir/venv/bin/pip" install --no-build-isolation --no-index --disable-pip-version-check -q ./python

SPRBANK_TOOL="$PWD/$dir/tool/tools/sprbank/sprbank" "$dir/venv/bin/python" -m pytest -q -p no:cacheprovider python/tests
"$dir/venv/bin/python" python/examples/contact_sheet.py -o "$dir/contact-sheet.png"
