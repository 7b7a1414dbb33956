#!/usr/bin/env bash
# Builds the Debian package of zrconf, zrctl and zrsim into build/package/ and prints its
# path. Install it with `sudo apt install ./build/package/zrconf_<version>_<arch>.deb`.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/build.sh >/dev/null
desktop-file-validate packaging/zrconf.desktop
rm -rf build/package
if ! (cd build && cpack -G DEB -B "$PWD/package" >cpack.log 2>&1); then
  cat build/cpack.log >&2
  exit 1
fi
deb=$(ls build/package/zrconf_*.deb)
dpkg-deb --field "$deb" Package Version Architecture Depends Installed-Size >&2
echo "$deb"
