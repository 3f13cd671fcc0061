# 32-bit Windows DLL (cdecl, exports by name), its tests under Wine.
set -euo pipefail
source "$(dirname "$0")/../lib/step.sh"
exec bash scripts/cross/windows.sh i686
