# Configures a WebAssembly build tree with Debian's Emscripten (emcmake):
#   bash scripts/cross/wasm.sh DIR [CMake options]
# Node is pinned to Debian's /usr/bin/node when it is there (Emscripten's own
# configuration runs that one too) for the test programs and the bundling of
# the viewer; its optimizer's NODE_PATH is set by cmake/wasm.cmake.
set -euo pipefail
dir=$1
shift
node=/usr/bin/node
[ -x "$node" ] || node=$(command -v node)
major=$("$node" -p 'process.versions.node.split(".")[0]')
if [ "$major" -lt 18 ]; then
    echo "$node is Node $major: the module and its tests need Node 18 or later" >&2
    exit 1
fi
# (emcmake announces the command it runs on standard error.)
emcmake cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSPRBANK_WERROR=ON \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$node" -DSPRBANK_NODE="$node" "$@" >/dev/null 2> >(grep -v '^configure: ' >&2)
