#!/bin/sh
# The Debian package: configures BUILD_DIR (a Release build of the programs
# alone, prefix /usr, with the compiler and linker flags dpkg-buildflags
# gives with every hardening feature), builds it, and writes
# vigilox_VERSION_ARCH.deb with CPack into OUT_DIR.
#
#   make_package.sh SOURCE_DIR BUILD_DIR OUT_DIR [JOBS]
#
# Every program is linked stripped (-s), before the installer's file table
# and the packing list are made from the programs' sizes: the package
# delivers the bytes they describe. A second run reuses BUILD_DIR and
# rebuilds only what changed; runs on one BUILD_DIR take turns.
set -eu

[ $# -ge 3 ] || { echo "usage: $0 SOURCE_DIR BUILD_DIR OUT_DIR [JOBS]" >&2; exit 2; }
source_dir=$(cd "$1" && pwd)
mkdir -p "$2" "$3"
build_dir=$(cd "$2" && pwd)
out_dir=$(cd "$3" && pwd)
jobs=${4:-$(nproc)}

# Started from make (make package, or ctest under make test): the build
# below is a make of its own with its own -j, not a part of the caller's.
unset MAKEFLAGS MFLAGS MAKELEVEL

exec 9>"$build_dir/.make_package.lock"
flock 9

# dpkg-buildflags maps the directory it runs in to "." in debugging
# information (-ffile-prefix-map): that is the source directory.
cd "$source_dir"
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cppflags=$(dpkg-buildflags --get CPPFLAGS)
cflags=$(dpkg-buildflags --get CFLAGS)
cxxflags=$(dpkg-buildflags --get CXXFLAGS)
ldflags=$(dpkg-buildflags --get LDFLAGS)

# The Release configuration adds only -DNDEBUG: the optimisation level is
# dpkg-buildflags' own.
cmake -S "$source_dir" -B "$build_dir" \
  -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_FLAGS_RELEASE=-DNDEBUG -DCMAKE_CXX_FLAGS_RELEASE=-DNDEBUG \
  -DCMAKE_C_FLAGS="$cppflags $cflags" -DCMAKE_CXX_FLAGS="$cppflags $cxxflags" \
  -DCMAKE_EXE_LINKER_FLAGS="$ldflags -s" \
  -DCMAKE_INSTALL_PREFIX=/usr \
  -DVX_BUILD_TESTS=OFF >/dev/null
cmake --build "$build_dir" -j "$jobs"

rm -f "$build_dir"/vigilox_*.deb
(cd "$build_dir" && cpack -G DEB >/dev/null)
set -- "$build_dir"/vigilox_*.deb
[ -f "$1" ] || { echo "$0: cpack wrote no package into $build_dir" >&2; exit 1; }
rm -f "$out_dir"/vigilox_*.deb
cp "$1" "$out_dir/"
echo "$out_dir/$(basename "$1")"
