# 32-bit Windows DLL (cdecl, exports by name), its tests under Wine.
set -euo pipefail
exec bash scripts/cross/windows.sh i686
