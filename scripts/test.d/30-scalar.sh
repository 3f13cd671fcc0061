# The scalar kernels alone: a build without any SIMD code, and the SIMD build's
# tests run again with the SIMD tables masked off.
set -euo pipefail
source "$(dirname "$0")/../lib/step.sh"
dir=build/ci-scalar
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSPRBANK_SCALAR=ON -DSPRBANK_WERROR=ON \
    -DSPRBANK_BUILD_BENCH=OFF >/dev/null
cmake --build "$dir" -j "$JOBS"
ctest --test-dir "$dir" -j "$JOBS" --output-on-failure
native_build gcc
SPRBANK_FORCE_SCALAR=1 ctest --test-dir "$(native_dir gcc)" -j "$JOBS" --output-on-failure
