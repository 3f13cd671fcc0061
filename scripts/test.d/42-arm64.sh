# ARM64 Linux cross build, its tests under qemu user emulation with the NEON
# table drawing.
set -euo pipefail
source "$(dirname "$0")/../lib/step.sh"
dir=build/arm64
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/aarch64-linux-gnu.cmake" \
    -DSPRBANK_WERROR=ON -DSPRBANK_GTEST_SOURCE_DIR=/usr/src/googletest >/dev/null
cmake --build "$dir" -j "$JOBS"
grep -q 'Machine:.*AArch64' <<<"$(readelf -h "$dir/tests/sprbank_tests")" || { echo "$dir: test binary is not ARM64" >&2; exit 1; }
expect_kernels neon
ctest --test-dir "$dir" -j "$JOBS" --output-on-failure
# The shared library names the rows it draws with.
qemu=$(sed -n 's/^SPRBANK_QEMU:FILEPATH=//p' "$dir/CMakeCache.txt")
echo "run kernels of the shared library: $("$qemu" -L /usr/aarch64-linux-gnu "$dir/sprbank_dll_bench" --kernels)"
