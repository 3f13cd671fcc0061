# 32-bit Wine (wine32) needs the i386 architecture; add it once and refresh the
# package lists so the installation step can see its packages.
set -euo pipefail
if ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
    apt-get update -qq
fi
