#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks the Debian package that scripts/package.sh built: unpacks it into a scratch root,
# looks for every file a desktop expects, runs the programs from there, and lets the
# ecosystem's validators (desktop-file-validate, appstreamcli, lintian) judge it.
set -euo pipefail
cd "$(dirname "$0")/.."

id=com.quorvin.errorterms
shopt -s nullglob
debs=(build-package/quorvin-error-terms_*.deb)
if [ ${#debs[@]} -ne 1 ]; then
    echo "Expected one package in build-package/, found ${#debs[@]}." >&2
    exit 1
fi
deb=${debs[0]}

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"

failed=0
expect() {
    if [ ! -f "$root/$1" ]; then
        echo "missing from the package: /$1" >&2
        failed=1
    fi
}
expect usr/bin/error-terms
expect usr/bin/vna-sim
expect "usr/share/applications/$id.desktop"
expect "usr/share/metainfo/$id.metainfo.xml"
expect "usr/share/icons/hicolor/scalable/apps/$id.svg"
for size in 16 24 32 48 64 128 256; do
    expect "usr/share/icons/hicolor/${size}x${size}/apps/$id.png"
done
expect usr/share/man/man1/error-terms.1.gz
expect usr/share/man/man1/vna-sim.1.gz
expect usr/share/doc/quorvin-error-terms/copyright
expect usr/share/doc/quorvin-error-terms/changelog.gz
outside=$(cd "$root" && find . -mindepth 1 -maxdepth 1 ! -name usr)
if [ -n "$outside" ]; then
    echo "files outside /usr: $outside" >&2
    failed=1
fi
[ "$failed" -eq 0 ]

# The dependencies are Debian's own Qt packages, found by dpkg-shlibdeps.
depends=$(dpkg-deb -f "$deb" Depends)
for package in libqt5core5a libqt5widgets5 libqt5network5 libqt5charts5; do
    if ! grep -q "$package" <<<"$depends"; then
        echo "Depends lacks $package: $depends" >&2
        exit 1
    fi
done
if ldd "$root/usr/bin/error-terms" "$root/usr/bin/vna-sim" | grep "not found"; then
    exit 1
fi
"$root/usr/bin/vna-sim" --help >/dev/null

desktop-file-validate "$root/usr/share/applications/$id.desktop"
appstreamcli validate --no-net "$root/usr/share/metainfo/$id.metainfo.xml"
lintian --fail-on error "$deb"
echo "Package checked: $deb"
