# 32-bit Wine (wine32) needs the i386 architecture; add it once and refresh the
# package lists so the installation step can see its packages.
set -euo pipefail
if ! dpkg --print-foreign-architectures | grep -qx i386; then
    if [ "$(id -u)" -ne 0 ]; then
        echo ".ci/run: adding the i386 architecture needs root: run it as root, or with sudo (sudo .ci/run)" >&2
        exit 1
    fi
    dpkg --add-architecture i386
    apt-get update -qq
fi
