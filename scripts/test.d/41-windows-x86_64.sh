# 64-bit Windows DLL, its tests under wine64.
set -euo pipefail
source "$(dirname "$0")/../lib/step.sh"
exec bash scripts/cross/windows.sh x86_64
