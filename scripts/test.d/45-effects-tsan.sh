# The effect calls on several threads under the thread sanitizer: the lazy
# lightening and shadow tables must be built once with no data race.
set -euo pipefail
source "$(dirname "$0")/../lib/step.sh"
dir=build/ci-tsan
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSPRBANK_SANITIZE=thread -DSPRBANK_BUILD_BENCH=OFF \
    -DSPRBANK_BUILD_TOOLS=OFF -DSPRBANK_WERROR=ON >/dev/null
cmake --build "$dir" -j "$JOBS" --target sprbank_tests
TSAN_OPTIONS=halt_on_error=1 "$dir/tests/sprbank_tests" --gtest_filter='EffectThreads.*:EffectTableLifecycle.*'
