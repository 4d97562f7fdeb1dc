#!/usr/bin/env bash
# Checks of the manual pages, the install tree and the Debian package, as a
# user meets them. Usage: install_checks.sh CHECK SOURCE_DIR BUILD_DIR
set -euo pipefail

check=$1
source_dir=$(cd "$2" && pwd)
build_dir=$(cd "$3" && pwd)
pages=("$source_dir/man/mapgen.1" "$source_dir/man/mapdump.1" "$source_dir/man/streetmap.1"
       "$source_dir/man/streetfile.5")
# GDAL's plugin directory under the prefix, as the build chose it.
plugin_dir=$(sed -n 's/^STREET_GDAL_PLUGIN_DIR:[A-Z]*=//p' "$build_dir/CMakeCache.txt")
# GDAL's programs are not built with the sanitizers: a sanitized driver
# (the asan preset) gets its runtimes preloaded into them.
gdal_env=()
if grep -q '^CMAKE_CXX_FLAGS:[A-Z]*=.*-fsanitize' "$build_dir/CMakeCache.txt"; then
  compiler=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build_dir/CMakeCache.txt")
  gdal_env=("LD_PRELOAD=$("$compiler" -print-file-name=libasan.so):$("$compiler" -print-file-name=libubsan.so)"
            ASAN_OPTIONS=detect_leaks=0)
fi
# Every file that make install and the package install, one program or
# document a line (a new program is one more line: bin/NAME and its page).
installed=(
  bin/mapdump share/man/man1/mapdump.1.gz
  bin/mapgen share/man/man1/mapgen.1.gz
  bin/streetmap share/man/man1/streetmap.1.gz share/bash-completion/completions/streetmap
  libexec/streetmap/streetmap-draw.so libexec/streetmap/streetmap-gis.so
  libexec/streetmap/streetmap-vector.so
  "$plugin_dir/ogr_StreetFile.so"
  share/man/man5/streetfile.5.gz
  share/doc/streetmap/README.md share/doc/streetmap/changelog.gz share/doc/streetmap/copyright
)
# The project's maintainer, whoever builds the package.
maintainer="streetmap authors <maintainers@streetmap.invalid>"

work=$(mktemp -d "${TMPDIR:-/tmp}/install_checks.XXXXXX")
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

need() {
  command -v "$1" >"$work/need.log" || fail "$1 is not installed (Debian package: $2)"
}

# Every message of mandoc's lint, down to style hints, fails the page.
lint_page() {
  local output status=0
  output=$(mandoc -Tlint "$1" 2>&1) || status=$?
  if [ "$status" -ne 0 ] || [ -n "$output" ]; then
    echo "$output" >&2
    return 1
  fi
}

check_man_lint() {
  need mandoc mandoc
  # The check itself must see a fault: an unknown macro and a missing date.
  printf '.TH BROKEN 1\n.SH NAME\nbroken \\- a page\n.XX\n' > "$work/broken.1"
  if lint_page "$work/broken.1" 2>"$work/broken-lint.log"; then fail "mandoc -Tlint found nothing in a broken page"; fi
  for page in "${pages[@]}"; do
    lint_page "$page" || fail "mandoc -Tlint reports on $page"
  done
}

# man -l renders the page without a warning, within 80 columns, with the
# sections that a user looks for.
check_man_render() {
  need man man-db
  for page in "${pages[@]}"; do
    local text="$work/$(basename "$page").txt" errors="$work/errors"
    LC_ALL=C.UTF-8 MANWIDTH=80 MANPAGER=cat man --warnings -l "$page" > "$text" 2> "$errors" ||
      fail "man -l $page failed: $(cat "$errors")"
    [ ! -s "$errors" ] || fail "man -l $page warns: $(cat "$errors")"
    local width
    width=$(LC_ALL=C.UTF-8 wc -L < "$text")
    [ "$width" -le 80 ] || fail "$page renders $width columns wide"
    local sections=(NAME DESCRIPTION "SEE ALSO")
    case "$page" in
      */streetmap.1) sections+=(SYNOPSIS COMMANDS "OUTPUT FILES" "EXIT STATUS" EXAMPLES DIAGNOSTICS) ;;
      *.1) sections+=(SYNOPSIS "THE DIALOGUE" "RUNNING FROM A SCRIPT" FILES "EXIT STATUS" EXAMPLES DIAGNOSTICS) ;;
      *.5) sections+=("THE STREET FILE" "THE STREET TEXT FILE" "THE MAP INFORMATION FILE" "ROUND TRIP") ;;
    esac
    for section in "${sections[@]}"; do
      grep -qx "$section" "$text" || fail "$page has no section $section"
    done
  done
}

# The number of segments and of name entries of a street text file: one
# segment a line, one name for every line without a ditto mark.
count_segments() { grep -c '' "$1"; }
count_names() { grep -vc '"' "$1"; }

run_mapgen() {  # BIN TEXT INFO OUTPUT
  printf '%s\n%s\n%s\ny' "$2" "$3" "$4" | "$1/mapgen" > "$work/console" ||
    fail "mapgen ($2 -> $4) ended with status $?: $(cat "$work/console")"
  grep -q 'Complete\.' "$work/console" || fail "mapgen did not complete: $(cat "$work/console")"
}

run_mapdump() {  # BIN STREET TEXT INFO
  "$1/mapdump" > "$work/console" <<EOF || fail "mapdump ($2) ended with status $?: $(cat "$work/console")"
$2
$3
$4
y
EOF
  grep -q 'Complete\.' "$work/console" || fail "mapdump did not complete: $(cat "$work/console")"
}

# cmake --install into a fresh prefix gives exactly the programs, their
# pages and the documents; the installed programs convert the example map
# both ways, and man finds the installed pages.
check_install_run() {
  need man man-db
  local prefix="$work/prefix"
  cmake --install "$build_dir" --prefix "$prefix" > "$work/install.log" ||
    fail "cmake --install failed: $(cat "$work/install.log")"
  local found expected
  found=$(cd "$prefix" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
  expected=$(printf '%s\n' "${installed[@]}" | LC_ALL=C sort)
  [ "$found" = "$expected" ] || fail "installed files differ: got"$'\n'"$found"

  local run="$work/run"
  mkdir "$run"
  cp "$source_dir/examples/streets.txt" "$source_dir/examples/mapinfo.txt" "$run/"
  cd "$run"
  run_mapgen "$prefix/bin" streets.txt mapinfo.txt town.str
  local segments names size
  segments=$(count_segments streets.txt)
  names=$(count_names streets.txt)
  size=$(wc -c < town.str)
  [ "$size" -eq $((304 + 32 * segments + 30 * names)) ] ||
    fail "town.str is $size bytes for $segments segments and $names names"
  [ "$(head -c 23 town.str)" = "Street File Version 2.0" ] || fail "town.str has no version 2.0 header"

  run_mapdump "$prefix/bin" town.str back.txt back.inf
  [ "$(grep -c $'\r$' back.txt)" -eq "$segments" ] || fail "back.txt lacks a CR LF line per segment"
  [ "$(grep -c $'\r$' back.inf)" -eq 6 ] || fail "back.inf is not six CR LF lines"
  # Once written by mapdump, the text files come back unchanged.
  run_mapgen "$prefix/bin" back.txt back.inf town2.str
  run_mapdump "$prefix/bin" town2.str back2.txt back2.inf
  cmp back.txt back2.txt || fail "the street text changed on the second round"
  cmp back.inf back2.inf || fail "the map information changed on the second round"
  [ ! -e mapgen.tmp ] && [ ! -e mapdump.tmp ] || fail "a temporary file was left behind"

  # The installed streetmap writes the same files as the dialogue programs.
  "$prefix/bin/streetmap" info town.str > "$work/info" || fail "streetmap info failed"
  grep -qx "segments: $segments" "$work/info" || fail "streetmap info says: $(cat "$work/info")"
  "$prefix/bin/streetmap" build streets.txt -i mapinfo.txt -o built.str -a 2> "$work/warnings" ||
    fail "streetmap build failed: $(cat "$work/warnings")"
  cmp town.str built.str || fail "streetmap build and mapgen differ"
  "$prefix/bin/streetmap" dump town.str -a -i dumped.inf > dumped.txt || fail "streetmap dump failed"
  cmp back.txt dumped.txt && cmp back.inf dumped.inf || fail "streetmap dump and mapdump differ"
  # export and import find the GIS module where it is installed.
  "$prefix/bin/streetmap" export town.str -o town.gpkg || fail "streetmap export failed"
  "$prefix/bin/streetmap" import town.gpkg -o imported.str -a || fail "streetmap import failed"
  cmp town.str imported.str || fail "streetmap export and import changed the map"
  need ogrinfo gdal-bin
  # GDAL's programs open the map through the installed driver, named by
  # GDAL_DRIVER_PATH under a prefix of one's own.
  env "${gdal_env[@]}" GDAL_DRIVER_PATH="$prefix/$plugin_dir" ogrinfo -so town.str streets > "$work/ogrinfo" 2>&1 ||
    fail "ogrinfo with the installed driver failed: $(cat "$work/ogrinfo")"
  grep -q "using driver \`StreetFile' successful" "$work/ogrinfo" && grep -qx "Feature Count: $segments" "$work/ogrinfo" ||
    fail "ogrinfo with the installed driver says: $(cat "$work/ogrinfo")"
  # draw opens its module from the install tree.
  "$prefix/bin/streetmap" draw town.str -o town.png 2> "$work/draw" || fail "streetmap draw failed: $(cat "$work/draw")"
  [ "$(head -c 4 town.png | tail -c 3)" = PNG ] || fail "streetmap draw made no PNG"
  rm built.str dumped.txt dumped.inf town.png

  local file
  for file in "${installed[@]}"; do
    [[ "$file" =~ ^share/man/man([1-9])/(.+)\.[1-9]\.gz$ ]] || continue
    set -- "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}"
    local where
    where=$(man -M "$prefix/share/man" -w "$1" "$2") || fail "man does not find $2($1) in the prefix"
    [ "$where" = "$prefix/share/man/man$1/$2.$1.gz" ] || fail "man finds $2($1) at $where"
  done
}

# The Debian package holds the two programs and the three pages under /usr,
# names its dependencies, installs into a private dpkg root and is removed
# from it without a trace.
check_package() {
  need dpkg-deb dpkg
  need cpack cmake
  cpack --config "$build_dir/CPackConfig.cmake" -G DEB -B "$work/package" > "$work/cpack.log" 2>&1 ||
    fail "cpack failed: $(cat "$work/cpack.log")"
  local debs=("$work"/package/*.deb)
  [ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single .deb: ${debs[*]}"
  local deb=${debs[0]}

  local files expected
  files=$(dpkg-deb -c "$deb" | awk '$1 ~ /^-/ {print $6}' | LC_ALL=C sort)
  expected=$(printf './usr/%s\n' "${installed[@]}" | LC_ALL=C sort)
  [ "$files" = "$expected" ] || fail "the package holds"$'\n'"$files"
  dpkg-deb -c "$deb" | awk '$1 ~ /^-/ && $6 ~ /^\.\/usr\/bin\// && $1 != "-rwxr-xr-x" {exit 1}' ||
    fail "a program in the package is not executable"

  [ "$(dpkg-deb -f "$deb" Package)" = streetmap ] || fail "package name"
  [ "$(dpkg-deb -f "$deb" Architecture)" = "$(dpkg --print-architecture)" ] || fail "architecture"
  local depends
  depends=$(dpkg-deb -f "$deb" Depends)
  [[ "$depends" == *libc6* ]] || fail "dependencies: $depends"
  [[ "$depends" == *libcairo2* && "$depends" == *libpango* && "$depends" == *fonts-dejavu-core* ]] ||
    fail "the drawing's dependencies: $depends"
  [ "$(dpkg-deb -f "$deb" Maintainer)" = "$maintainer" ] || fail "maintainer: $(dpkg-deb -f "$deb" Maintainer)"
  [ -n "$(dpkg-deb -f "$deb" Version)" ] && [ -n "$(dpkg-deb -f "$deb" Description)" ] ||
    fail "version or description missing"
  check_package_documents "$deb"
  check_lintian "$deb"

  # A private dpkg database knows none of the system's packages, hence
  # --force-depends; the dependencies were checked above. Some images keep
  # manual pages and documents out of every install; the path-include
  # overrides that.
  local root="$work/root"
  mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
  : > "$root/var/lib/dpkg/status"
  : > "$root/var/lib/dpkg/available"
  dpkg --root="$root" --force-depends --path-include='/usr/share/man/*' \
    --path-include='/usr/share/doc/*' -i "$deb" > "$work/dpkg.log" 2>&1 ||
    fail "dpkg -i failed: $(cat "$work/dpkg.log")"
  for file in "${installed[@]}"; do
    [ -f "$root/usr/$file" ] || fail "dpkg -i did not install /usr/$file"
  done
  local banner
  banner=$(printf '\n' | "$root/usr/bin/mapgen") || fail "the packaged mapgen failed"
  [[ "$banner" == *"Text To Street Translator"*"bye!" ]] || fail "the packaged mapgen printed: $banner"
  "$root/usr/bin/streetmap" --version | grep -qx 'streetmap 2.01' || fail "the packaged streetmap --version"
  check_packaged_driver "$root"
  dpkg --root="$root" -r streetmap > "$work/dpkg.log" 2>&1 || fail "dpkg -r failed: $(cat "$work/dpkg.log")"
  [ ! -e "$root/usr" ] || fail "dpkg -r left: $(find "$root/usr")"
}

# The system's ogrinfo, with no setting, finds the packaged driver where
# the package put it: the private root's plugin directory is mounted over
# the system's in a mount namespace of the check's own, so that the
# machine's directory is never touched.
check_packaged_driver() {  # ROOT
  need unshare util-linux
  local plugins="$1/usr/$plugin_dir"
  "$1/usr/bin/streetmap" build "$source_dir/examples/streets.txt" -i "$source_dir/examples/mapinfo.txt" \
    -o "$work/packaged.str" 2> "$work/build.log" || fail "the packaged streetmap build failed: $(cat "$work/build.log")"
  env -u GDAL_DRIVER_PATH "${gdal_env[@]}" unshare --mount bash -c \
    'mount --bind "$1" "$2" && ogrinfo -ro -so "$3" streets' \
    check "$plugins" "/usr/$plugin_dir" "$work/packaged.str" > "$work/ogrinfo" 2>&1 ||
    fail "the system's ogrinfo does not open a street file with the packaged driver: $(cat "$work/ogrinfo")"
  grep -q "using driver \`StreetFile' successful" "$work/ogrinfo" ||
    fail "the system's ogrinfo took another driver: $(cat "$work/ogrinfo")"
}

# The documents in the package: the copyright file in Debian's
# machine-readable format with the licence text of LICENSE, the project's
# changelog in Debian's format with this release on top, compressed without
# a name or time, and the README as it is in the source tree.
check_package_documents() {  # DEB
  need dpkg-parsechangelog dpkg-dev
  local tree="$work/unpacked" doc
  dpkg-deb -x "$1" "$tree"
  doc="$tree/usr/share/doc/streetmap"

  local copyright="$doc/copyright"
  [ "$(head -1 "$copyright")" = "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
    fail "copyright: not the machine-readable format: $(head -1 "$copyright")"
  grep -qx "Upstream-Name: streetmap" "$copyright" || fail "copyright: no Upstream-Name"
  grep -qx "Upstream-Contact: $maintainer" "$copyright" || fail "copyright: no Upstream-Contact"
  grep -qx "Files: \*" "$copyright" || fail "copyright: no Files: * paragraph"
  grep -qx "Copyright: 2026 the streetmap authors" "$copyright" || fail "copyright: no copyright line"
  # The stand-alone License paragraph, unindented, is the licence of LICENSE.
  awk '/^License: Expat$/ { n++; next } n == 2 && /^ / { line = substr($0, 2); print (line == ".") ? "" : line }' \
    "$copyright" > "$work/licence"
  sed -n '/^Permission/,$p' "$source_dir/LICENSE" | cmp -s - "$work/licence" ||
    fail "copyright: the licence text differs from LICENSE"
  grep -q '^Copyright (c) 2026 the streetmap authors$' "$source_dir/LICENSE" || fail "LICENSE: no copyright line"

  local changelog="$doc/changelog.gz"
  gzip -t "$changelog" || fail "changelog.gz is not gzip"
  # Byte 3 holds the flags (8: a file name follows), bytes 4 to 7 the time.
  [ "$(od -A n -t u1 -j 3 -N 5 "$changelog" | tr -s ' ')" = " 0 0 0 0 0" ] ||
    fail "changelog.gz carries a file name or a time (gzip -n)"
  gzip -dc "$changelog" > "$work/changelog"
  cmp -s "$work/changelog" "$source_dir/packaging/changelog" || fail "changelog.gz is not packaging/changelog"
  dpkg-parsechangelog -l "$work/changelog" > "$work/parsed" 2> "$work/parse.log" ||
    fail "dpkg-parsechangelog: $(cat "$work/parse.log")"
  [ ! -s "$work/parse.log" ] || fail "dpkg-parsechangelog warns: $(cat "$work/parse.log")"
  grep -qx "Source: streetmap" "$work/parsed" || fail "changelog: not of streetmap"
  grep -qx "Version: $(dpkg-deb -f "$1" Version)" "$work/parsed" || fail "changelog: the top entry is not this release"
  grep -qx "Maintainer: $maintainer" "$work/parsed" || fail "changelog: the top entry is not the maintainer's"

  cmp -s "$doc/README.md" "$source_dir/README.md" || fail "README.md differs from the source tree's"
}

# lintian reports no error on the package; its warnings are shown. The
# check must see a fault: the package without its copyright file.
check_lintian() {  # DEB
  need lintian lintian
  local broken="$work/broken"
  dpkg-deb -R "$1" "$broken"
  rm "$broken/usr/share/doc/streetmap/copyright"
  dpkg-deb -b "$broken" "$work/broken.deb" > "$work/dpkg-deb.log"
  lintian --fail-on error "$work/broken.deb" > "$work/lintian.log" 2>&1 &&
    fail "lintian found no error in a package without copyright: $(cat "$work/lintian.log")"
  grep -q "^E: streetmap: no-copyright-file" "$work/lintian.log" ||
    fail "lintian did not name the missing copyright: $(cat "$work/lintian.log")"
  lintian --fail-on error "$1" > "$work/lintian.log" 2>&1 || fail "lintian: $(cat "$work/lintian.log")"
  grep '^[EW]: ' "$work/lintian.log" >&2 || true
}

# The maintainer comes from the build files, never from the builder: a copy
# of the source tree that is a git repository of someone else, built by
# someone with another git identity and DEBFULLNAME, DEBEMAIL and EMAIL,
# still names the project's maintainer.
check_package_maintainer() {
  need git git
  local copy="$work/clone" home="$work/home"
  mkdir -p "$copy" "$home"
  (cd "$source_dir" && git ls-files -co --exclude-standard -z 2>"$work/ls-files.log" ||
      find . \( -name '.git' -o -name 'build*' \) -prune -o -type f -print0) |
    (cd "$source_dir" && xargs -0 cp --parents -t "$copy" 2>"$work/copy.log") || true
  [ -f "$copy/CMakeLists.txt" ] || fail "could not copy the source tree"
  git -C "$copy" init -q
  git -C "$copy" config user.name "Someone Else"
  git -C "$copy" config user.email "someone@else.example"
  printf '[user]\n\tname = Another Builder\n\temail = builder@else.example\n' > "$home/.gitconfig"
  HOME="$home" DEBFULLNAME="Another Builder" DEBEMAIL="builder@else.example" EMAIL="builder@else.example" \
    cmake -S "$copy" -B "$work/clone-build" -G Ninja -DSTREET_BUILD_TESTS=OFF > "$work/configure.log" 2>&1 ||
    fail "cmake on the copy failed: $(cat "$work/configure.log")"
  local found
  found=$(sed -n 's/^set(CPACK_DEBIAN_PACKAGE_MAINTAINER "\(.*\)")$/\1/p' "$work/clone-build/CPackConfig.cmake")
  [ "$found" = "$maintainer" ] || fail "the copy's package names the maintainer '$found'"
}

case "$check" in
  man_lint) check_man_lint ;;
  man_render) check_man_render ;;
  install_run) check_install_run ;;
  package) check_package ;;
  package_maintainer) check_package_maintainer ;;
  *) fail "unknown check $check" ;;
esac
echo "ok: $check"
