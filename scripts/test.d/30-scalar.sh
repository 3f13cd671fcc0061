# The kernel tables one by one: a build without any SIMD code, then the SIMD
# build's tests with the AVX-512 table turned off (so the AVX2 rows draw every
# family), with both turned off (the SSE2 rows) and with every SIMD table
# turned off.
set -euo pipefail
source "$(dirname "$0")/../lib/step.sh"
dir=build/ci-scalar
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSPRBANK_SCALAR=ON -DSPRBANK_WERROR=ON \
    -DSPRBANK_BUILD_BENCH=OFF >/dev/null
cmake --build "$dir" -j "$JOBS"
expect_kernels scalar
ctest --test-dir "$dir" -j "$JOBS" --output-on-failure
native_build gcc
if [ "$(native_kernels)" = avx512 ]; then
    echo "--- AVX-512 table turned off"
    expect_kernels avx2
    SPRBANK_DISABLE=avx512 ctest --test-dir "$(native_dir gcc)" -j "$JOBS" --output-on-failure
fi
echo "--- AVX-512 and AVX2 tables turned off"
case $(native_kernels) in
    avx512 | avx2 | sse2) expect_kernels sse2 ;;
    *) expect_kernels "$(native_kernels)" ;;
esac
SPRBANK_DISABLE=avx512,avx2 ctest --test-dir "$(native_dir gcc)" -j "$JOBS" --output-on-failure
echo "--- every SIMD table turned off"
expect_kernels scalar
SPRBANK_FORCE_SCALAR=1 ctest --test-dir "$(native_dir gcc)" -j "$JOBS" --output-on-failure
