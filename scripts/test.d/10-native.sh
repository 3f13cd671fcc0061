# Native builds with g++ and clang (warnings as errors), each running the full
# test suite with the best SIMD table of this processor drawing.
set -euo pipefail
source "$(dirname "$0")/../lib/step.sh"
expect_kernels "$(native_kernels)"
for cc in gcc clang; do
    echo "--- $cc"
    native_build "$cc"
    ctest --test-dir "$(native_dir "$cc")" -j "$JOBS" --output-on-failure
    "$(native_dir "$cc")/tools/sprbank/sprbank" --version
done
