# The library in WebAssembly: the whole test suite under Node with the SIMD128
# rows drawing (the JavaScript module's tests check them too), the size of the
# library's .wasm, the JavaScript module against the native sprbank tool, the
# npm package installed in a fresh project, and the bank viewer in headless
# Chromium (puppeteer-core from web/test/package-lock.json, using the
# installed browser).
set -euo pipefail
source "$(dirname "$0")/../lib/step.sh"
dir=build/ci-web
bash scripts/cross/wasm.sh "$dir" -DSPRBANK_GTEST_SOURCE_DIR=/usr/src/googletest
cmake --build "$dir" -j "$JOBS"
expect_kernels simd128
ctest --test-dir "$dir" -j "$JOBS" --output-on-failure

wasm=$dir/web/package/sprbank.wasm
size=$(stat -c %s "$wasm")
echo "$wasm: $size bytes"
if [ "$size" -ge 250000 ]; then
    echo "the library's .wasm must stay under 250 KB" >&2
    exit 1
fi

# The native tool the module is compared with, from the native tree.
native_build gcc sprbank_cli
native=$(native_dir gcc)

node=/usr/bin/node
[ -x "$node" ] || node=$(command -v node)
(cd web/test && npm ci --no-audit --no-fund --loglevel=error)
SPRBANK_WEB_BUILD=$dir/web SPRBANK_TOOL=$native/tools/sprbank/sprbank \
    "$node" --test --test-reporter=spec web/test/module.test.mjs web/test/package.test.mjs web/test/browser.test.mjs
