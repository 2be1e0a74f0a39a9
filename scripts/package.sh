#!/usr/bin/env bash
# Builds the .deb into build-package/deb/ and checks it: the dependencies it
# declares, the programs run from the extracted package, the data files against
# their validators, lintian.
#   scripts/package.sh
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh package

fail() {
  echo "package.sh: $*" >&2
  exit 1
}

# Only what the package holds, built with Debian's hardening flags (fortified
# functions, stack protector, read-only relocations, immediate binding), in the
# program's own build folder: ./run.sh and ./test.sh build there with the same
# flags and options (scripts/hardening.sh), so that after them nothing is
# compiled again here.
dir=build
source scripts/hardening.sh
[ ${#hardening[@]} -gt 0 ] || fail "dpkg-buildflags, which gives the hardening flags, is not installed"
scripts/build.sh "$dir" "${hardening[@]}" -DVELMIRA_BUILD_TESTS=OFF -DVELMIRA_BUILD_BENCH=OFF -DVELMIRA_BUILD_UI=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >/dev/null

out=build-package/deb
rm -rf "$out"
cpack -G DEB --config "$dir/CPackConfig.cmake" -B "$out" >/dev/null
debs=("$out"/velmira_*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  fail "cpack made no single velmira_*.deb in $out"
fi
deb=${debs[0]}
echo "Built $deb"

# The Depends line dpkg-shlibdeps worked out must name the Qt libraries the window links.
dpkg-deb --info "$deb" >/dev/null
depends=$(dpkg-deb --field "$deb" Depends)
[ -n "$depends" ] || fail "$deb declares no Depends"
for lib in libqt6core6 libqt6gui6 libqt6widgets6 libqcustomplot libstdc++6; do
  grep -q "$lib" <<<"$depends" || fail "Depends does not name $lib: $depends"
done
echo "Depends: $depends"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
dpkg-deb -x "$deb" "$tmp/root"
root=$tmp/root
cli=$root/usr/bin/velmira-cli
for program in "$cli" "$root/usr/bin/velmira"; do
  [ -x "$program" ] || fail "the package has no executable ${program#"$root"}"
  if ldd "$program" | grep -q 'not found'; then
    fail "${program#"$root"} links libraries that are not installed: $(ldd "$program" | grep 'not found')"
  fi
done

# The extracted programs run: the version the package is named by, a seeded run
# equal byte for byte to the build tree's, the window starting (and killed).
version=$(dpkg-deb --field "$deb" Version)
got=$("$cli" --version) || fail "the packaged velmira-cli --version failed"
[ "$got" = "velmira-cli $version" ] || fail "the packaged velmira-cli --version says '$got', the package is $version"
[ "$got" = "$("$dir/cli/velmira-cli" --version)" ] || fail "the packaged and the built velmira-cli give different versions"
"$cli" --seed 1 --json >"$tmp/packaged.json" || fail "the packaged velmira-cli --seed 1 --json failed"
"$dir/cli/velmira-cli" --seed 1 --json >"$tmp/built.json"
[ -s "$tmp/packaged.json" ] || fail "the packaged velmira-cli printed nothing"
cmp -s "$tmp/packaged.json" "$tmp/built.json" || fail "the packaged velmira-cli's seeded run differs from the build tree's"
echo "Extracted velmira-cli: '$got', seeded run as the build tree's"
status=0
QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$tmp timeout 3 "$root/usr/bin/velmira" >"$tmp/window.log" 2>&1 || status=$?
[ "$status" -eq 124 ] || fail "the packaged velmira stopped (status $status) instead of running: $(cat "$tmp/window.log")"
echo "Extracted velmira: running after 3 s"

# The release named by the changelog and the AppStream metadata is the package's.
[ "$(dpkg-parsechangelog -l packaging/changelog -S Version)" = "$version" ] ||
  fail "packaging/changelog's latest entry is not version $version"
grep -o '<release version="[^"]*"' packaging/*.metainfo.xml | head -n 1 | grep -qF "\"$version\"" ||
  fail "the metainfo's latest release is not version $version"

# The data files, as installed.
desktop-file-validate "$root/usr/share/applications/velmira.desktop"
echo "desktop-file-validate: velmira.desktop valid"
# validate-tree also checks that the metainfo's launchable desktop file is installed.
echo -n "appstreamcli validate-tree: "
appstreamcli validate-tree --no-net "$root"
icon=$root/usr/share/icons/hicolor/scalable/apps/velmira.svg
[ "$(file -b --mime-type "$icon")" = image/svg+xml ] || fail "the icon is not an SVG image"
for page in "$root"/usr/share/man/man1/*.1.gz; do
  lexgrog "$page" >/dev/null || fail "lexgrog finds no NAME line in ${page#"$root"}"
  warnings=$(zcat "$page" | LC_ALL=C.UTF-8 groff -man -Tutf8 -Kutf8 -wall -z 2>&1)
  [ -z "$warnings" ] || fail "groff warns on ${page#"$root"}: $warnings"
done
manual=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$root/usr/share/man/man1/velmira-cli.1.gz")
for option in $("$cli" --help | sed -n 's/^ *\(-[^ ]*\).*/\1/p' | tr ',' ' '); do
  grep -qF -- "$option" <<<"$manual" || fail "the manual page of velmira-cli does not describe $option"
done
echo "Manual pages: clean, every option of velmira-cli --help described"

# Lintian: no error or warning; its notes (info tags) are shown. The tags it
# may raise are in packaging/lintian-overrides, each with its reason.
lintian --fail-on error,warning --display-info "$deb" 2> >(grep -v 'root privileges' >&2)
echo "Lintian: no errors or warnings; overridden: $(grep -v '^#' packaging/lintian-overrides | sed '/^$/d' | tr '\n' ' ')"
