# Native builds with g++ and clang (warnings as errors), each running the full
# test suite.
set -euo pipefail
source "$(dirname "$0")/../lib/step.sh"
for cc in gcc clang; do
    echo "--- $cc"
    native_build "$cc"
    ctest --test-dir "$(native_dir "$cc")" -j "$JOBS" --output-on-failure
done
