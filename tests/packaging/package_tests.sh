#!/usr/bin/env bash
# Builds the Debian package from the build folder with cpack and checks it as a distribution
# would: the exact file list, dependencies computed from the executable, lintian without an error
# or a warning, and the shipped desktop entry, AppStream metadata and icons valid and under one id.
#   package_tests.sh <build folder> <application id> <version>
set -euo pipefail
build=$1 id=$2 version=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" > "$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  echo "FAIL: cpack -G DEB" >&2
  exit 1
fi
deb="$work/out/larkspan_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { ls "$work/out" >&2; echo "FAIL: no $deb" >&2; exit 1; }

# The file list, exactly: the program and its desktop files, nothing of the tests or the tools.
{
  echo /usr/bin/larkspan
  echo "/usr/share/applications/$id.desktop"
  echo /usr/share/doc/larkspan/changelog.gz
  echo /usr/share/doc/larkspan/copyright
  for size in 16 22 24 32 48 64 128 256; do echo "/usr/share/icons/hicolor/${size}x${size}/apps/$id.png"; done
  echo "/usr/share/icons/hicolor/scalable/apps/$id.svg"
  for language in de en_XA; do echo "/usr/share/larkspan/translations/larkspan_$language.qm"; done
  echo /usr/share/man/man1/larkspan.1.gz
  echo "/usr/share/metainfo/$id.metainfo.xml"
} | sort > "$work/expected"
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' | grep -v '/$' | sort > "$work/actual"
diff -u "$work/expected" "$work/actual" >&2 || fail "the package's file list"

# Dependencies from dpkg-shlibdeps, beside the plugins loaded at run time.
depends=$(dpkg-deb -f "$deb" Depends)
names=$(sed 's/ *([^)]*)//g; s/, */\n/g' <<< "$depends")
for package in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6svg6 libcurl4 libsodium23 \
               libsecret-1-0 qt6-qpa-plugins qt6-wayland; do
  grep -Fxq "$package" <<< "$names" || fail "Depends does not name $package: $depends"
done
grep -Eq 'libqt6core6 \(>= [0-9]' <<< "$depends" || fail "Depends has no computed version for libqt6core6: $depends"
# Wanted, not needed: without them the web site does not open and Qt's own texts stay English.
recommends=$(dpkg-deb -f "$deb" Recommends)
[ "$recommends" = "xdg-utils, qt6-translations-l10n" ] || fail "Recommends is not xdg-utils and Qt's catalogs: $recommends"
grep -Fq 'qt6-translations' <<< "$depends" && fail "Depends names Qt's catalogs, which only Recommends should: $depends"
info=$(dpkg-deb -I "$deb")
grep -q '^ Depends: .*libqt6core6' <<< "$info" || fail "dpkg-deb -I names no dependencies"

# lintian: neither errors nor warnings.
lintian --info "$deb" > "$work/lintian.txt" 2> "$work/lintian.err" || true
if grep -E '^[EW]: ' "$work/lintian.txt" >&2; then fail "lintian"; fi
grep -v 'root privileges' "$work/lintian.err" >&2 || true

# What the package ships, validated where it lands.
root="$work/root"
dpkg-deb -x "$deb" "$root"
desktop="$root/usr/share/applications/$id.desktop"
metainfo="$root/usr/share/metainfo/$id.metainfo.xml"
output=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate failed"
[ -z "$output" ] || fail "desktop-file-validate: $output"
appstreamcli validate --no-net --explain "$metainfo" > "$work/appstream.txt" 2>&1 || fail "appstreamcli validate failed"
if grep -E '^ *[EW]: ' "$work/appstream.txt" >&2; then fail "appstreamcli reports errors or warnings"; fi
appstreamcli validate-tree --no-net "$root" > "$work/tree.txt" 2>&1 || { cat "$work/tree.txt" >&2; fail "appstreamcli validate-tree"; }

# One id everywhere.
grep -qx "Icon=$id" "$desktop" || fail "the desktop entry's Icon is not $id"
grep -qx "StartupWMClass=$id" "$desktop" || fail "the desktop entry's StartupWMClass is not $id"
grep -qx 'Exec=larkspan %u' "$desktop" || fail "the desktop entry does not pass the URL"
grep -q "<id>$id</id>" "$metainfo" || fail "the AppStream id is not $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" || fail "the launchable is not $id.desktop"
grep -q "<release version=\"$version\" date=\"[0-9]\{4\}-[0-9][0-9]-[0-9][0-9]\"" "$metainfo" ||
  fail "the newest release is not $version with a date"
grep -q '<project_license>MIT</project_license>' "$metainfo" || fail "the project license is not MIT"

# Each PNG has the size its folder names.
for size in 16 22 24 32 48 64 128 256; do
  file "$root/usr/share/icons/hicolor/${size}x${size}/apps/$id.png" | grep -q "PNG image data, $size x $size," ||
    fail "the ${size}px icon is not ${size}x${size}"
done

[ "$failures" -eq 0 ] || exit 1
echo "package $(basename "$deb"): file list, dependencies, lintian, desktop entry and AppStream metadata pass"
