# 64-bit Windows DLL, its tests under wine64.
set -euo pipefail
exec bash scripts/cross/windows.sh x86_64
