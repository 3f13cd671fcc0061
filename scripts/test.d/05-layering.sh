# Includes between the library's folders run one way (scripts/check-layering).
set -euo pipefail
scripts/check-layering
