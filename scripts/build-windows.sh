#!/usr/bin/env bash
# Builds the 64-bit Windows programs on Debian with mingw-w64: afsvantrel.exe, adxencd.exe and
# adx2mp3.exe in build-windows/, and the zip AFSVantrel-VERSION-win64.zip with them, the README
# and the licence. They are linked statically and need no DLL beyond Windows' own.
#
# The libraries they link are built for Windows once, into a cache folder outside the checkout
# ($AFSVANTREL_WINDOWS_CACHE, else ~/.cache/afsvantrel-windows) under a key made of the versions
# they were built from: zlib is Debian's mingw package, every other library is built from
# Debian's own source package of the version this machine has installed (apt-get source, with a
# deb-src line for the same release added when there is none), so nothing else is downloaded.
#
#   scripts/build-windows.sh           the programs and the zip
#   scripts/build-windows.sh --test    and then, under wine, the core suites built for Windows
#                                      (ctest in build-windows/) and the test that the Windows
#                                      programs write byte for byte what the Linux build writes
#                                      (ctest, with the Linux build in build/)
#   scripts/build-windows.sh --gui     and the windows, AFSVantrel.exe and Mirelant.exe, with
#                                      Qt's base module built for Windows once into the cache
#                                      (scripts/windows/qt-base.sh; some 20 minutes on two cores)
set -euo pipefail
shopt -s inherit_errexit
cd "$(dirname "$0")/.."
root=$(pwd)
run_tests=0
gui=0
for arg in "$@"; do
  case "$arg" in
    --test) run_tests=1 ;;
    --gui) gui=1 ;;
    *) echo "usage: $0 [--test] [--gui]" >&2; exit 2 ;;
  esac
done
jobs=${VANTREL_JOBS:-4}
triple=x86_64-w64-mingw32
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"

# ---- Tools and the native packages whose versions the Windows libraries follow.
packages=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  libz-mingw-w64-dev wine64 dpkg-dev cmake ninja-build make autoconf automake libtool zip unzip
  libpng-dev libsamplerate0-dev libmp3lame-dev libiso9660-dev libimagequant-dev libgtest-dev
  libmpg123-dev libzip-dev nettle-dev nlohmann-json3-dev
)
# The windows: the host's Qt tools, and Windows' fonts for them under wine (scripts/windows/qt-base.sh).
[ $gui = 1 ] && packages+=(qt6-base-dev qt6-base-dev-tools perl fonts-wine)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Source package and version of each library, from the installed development package.
declare -A sources
for dev in libpng-dev libsamplerate0-dev libmp3lame-dev libiso9660-dev libimagequant-dev libgtest-dev libmpg123-dev \
           libzip-dev nettle-dev; do
  src=$(dpkg-query -W -f='${source:Package}=${source:Version}' "$dev")
  sources[$dev]=$src
done
zlib_version=$(dpkg-query -W -f='${Version}' libz-mingw-w64-dev)
json_version=$(dpkg-query -W -f='${Version}' nlohmann-json3-dev)
compiler_version=$(dpkg-query -W -f='${Version}' g++-mingw-w64-x86-64-posix)
recipe_hash=$(sed -n '/^# ---- Libraries/,/^# ---- End of libraries/p' "$0" | cat - scripts/windows/patches/libcdio-*.patch | sha256sum | cut -c1-12)
key=$(printf '%s\n' "${sources[@]}" "zlib=$zlib_version" "json=$json_version" "gcc=$compiler_version" "recipe=$recipe_hash" | sort | sha256sum | cut -c1-16)
cache=${AFSVANTREL_WINDOWS_CACHE:-$HOME/.cache/afsvantrel-windows}/$key
prefix=$cache/prefix

# A deb-src line for the release the binary packages come from.
have_deb_src() {
  grep -rqsE '^(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/ 2>/dev/null
}
add_deb_src() {
  have_deb_src && return 0
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
      $SUDO tee /etc/apt/sources.list.d/afsvantrel-deb-src.sources >/dev/null
  else
    grep -hE '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' |
      $SUDO tee /etc/apt/sources.list.d/afsvantrel-deb-src.list >/dev/null
  fi
  $SUDO apt-get update -qq
}

# Unpacks Debian's source package `name=version` (its patches applied) into $cache/src and
# prints the folder. When the archive no longer holds that exact revision (an update replaced
# it), the newest revision of the same upstream version is taken: the same code with Debian's
# later fixes.
fetch_source() {
  local name=${1%%=*} version=${1#*=}
  local upstream=${version#*:}
  upstream=${upstream%-*}
  local dir=$cache/src/$name-$upstream
  if [ ! -d "$dir" ]; then
    add_deb_src
    local chosen="" v
    for v in $(apt-cache showsrc "$name" | sed -n 's/^Version: //p'); do
      [ "$v" = "$version" ] && { chosen=$v; break; }
      local u=${v#*:}
      [ "${u%-*}" = "$upstream" ] || continue
      if [ -z "$chosen" ] || dpkg --compare-versions "$v" gt "$chosen"; then chosen=$v; fi
    done
    [ -n "$chosen" ] || { echo "no source package $name of version $upstream" >&2; return 1; }
    mkdir -p "$cache/src"
    (cd "$cache/src" && apt-get source -qq "$name=$chosen" >/dev/null 2>&1) || fetch_by_files "$name=$chosen"
  fi
  echo "$dir"
}

# apt-get source refuses a package when the mirror lacks one of its files. Then the files are
# fetched one by one through apt: without the upstream tarball's detached signature (the .asc)
# the description's other files are unpacked by dpkg-source, checked against its checksums;
# without Debian's packaging tarball the upstream tarball of the same version is unpacked as it
# is (Debian's patches to these libraries touch their packaging and tests, not the code we
# link), and the script says so.
fetch_by_files() {
  local package=$1 name=${1%%=*} version=${1#*=} uri file
  local upstream=${version#*:}
  upstream=${upstream%-*}
  (cd "$cache/src" &&
   apt-get source -qq --print-uris "$package" | while read -r uri file _; do
     uri=${uri//\'/}
     /usr/lib/apt/apt-helper download-file "$uri" "$file" >/dev/null 2>&1 || rm -f "$file"
   done)
  local dsc="$cache/src/${name}_${version#*:}.dsc"
  local orig
  orig=$(ls "$cache/src/${name}_${upstream}.orig.tar."* 2>/dev/null | grep -v '\.asc$' | head -1)
  [ -n "$orig" ] || { echo "the mirror holds no source of $name $upstream" >&2; return 1; }
  if ls "$cache/src/${name}_${version#*:}.debian.tar."* >/dev/null 2>&1; then
    sed -i '/\.asc$/d' "$dsc"
    (cd "$cache/src" && dpkg-source -q --no-check -x "$dsc" >/dev/null)
  else
    echo "note: the mirror lacks Debian's packaging of $name $version; building upstream $upstream as released" >&2
    mkdir -p "$cache/src/$name-$upstream"
    tar -xf "$orig" -C "$cache/src/$name-$upstream" --strip-components=1
  fi
}

cmake_lib() {  # source folder, then CMake options
  local src=$1
  shift
  cmake -S "$src" -B "$src/build-win64" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DVANTREL_WINDOWS_PREFIX="$prefix" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >/dev/null
  cmake --build "$src/build-win64" -j "$jobs" >/dev/null
  cmake --install "$src/build-win64" >/dev/null
}

autotools_lib() {  # source folder, then configure options
  local src=$1
  shift
  (cd "$src" && ./configure -q --host=$triple --prefix="$prefix" --disable-shared --enable-static \
     CC=$triple-gcc-posix CXX=$triple-g++-posix "$@" >/dev/null &&
   make -s -j "$jobs" >/dev/null && make -s install >/dev/null)
}

# ---- Libraries (this part of the script is part of the cache key)
build_libraries() {
  mkdir -p "$prefix/lib" "$prefix/include"
  local zlib=(-DZLIB_INCLUDE_DIR=/usr/$triple/include -DZLIB_LIBRARY=/usr/$triple/lib/libz.a)
  local src

  src=$(fetch_source "${sources[libpng-dev]}")
  cmake_lib "$src" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF "${zlib[@]}"

  src=$(fetch_source "${sources[libsamplerate0-dev]}")
  cmake_lib "$src" -DBUILD_TESTING=OFF -DLIBSAMPLERATE_EXAMPLES=OFF -DLIBSAMPLERATE_INSTALL=ON

  src=$(fetch_source "${sources[libmp3lame-dev]}")
  autotools_lib "$src" --disable-frontend --disable-decoder --disable-gtktest

  src=$(fetch_source "${sources[libmpg123-dev]}")
  autotools_lib "$src" --disable-modules --with-default-audio=dummy --with-audio=dummy --with-cpu=generic_fpu

  # Our patches to the library (scripts/windows/patches/libcdio-*.patch), once per unpacked source.
  src=$(fetch_source "${sources[libiso9660-dev]}")
  for p in scripts/windows/patches/libcdio-*.patch; do
    patch -d "$src" -p1 -R -s -f --dry-run <"$p" >/dev/null 2>&1 || patch -d "$src" -p1 -s <"$p"
  done
  autotools_lib "$src" --disable-cxx --disable-cpp-progs --disable-example-progs --without-cd-drive \
    --without-cd-info --without-cdda-player --without-cd-read --without-iso-info --without-iso-read \
    --disable-rpath --disable-vcd-info

  # The C library of libimagequant has no build system for Windows; its sources compile as they are.
  src=$(fetch_source "${sources[libimagequant-dev]}")
  (cd "$src" && rm -rf build-win64 && mkdir build-win64 &&
   for c in blur kmeans libimagequant mediancut mempool nearest pam; do
     $triple-gcc-posix -O2 -std=c99 -DNDEBUG -c "$c.c" -o "build-win64/$c.o"
   done &&
   $triple-ar rcs "$prefix/lib/libimagequant.a" build-win64/*.o &&
   cp libimagequant.h "$prefix/include/")

  # Zips without encryption (no crypto library) and with deflate alone, which is what patches use.
  src=$(fetch_source "${sources[libzip-dev]}")
  cmake_lib "$src" -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF \
    -DENABLE_WINDOWS_CRYPTO=OFF -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF \
    -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF "${zlib[@]}"
  # The library's declarations import from a DLL unless told that it is linked statically.
  sed -i 's|^Cflags: \(.*\)|Cflags: \1 -DZIP_STATIC|' "$prefix/lib/pkgconfig/libzip.pc"

  # Nettle's hashes and ciphers without its public-key half, which would need GMP.
  src=$(fetch_source "${sources[nettle-dev]}")
  (cd "$src" && ./configure -q --host=$triple --prefix="$prefix" --disable-shared --enable-static \
     --disable-public-key --disable-documentation --disable-openssl CC=$triple-gcc-posix >/dev/null &&
   make -s -j "$jobs" libnettle.a >/dev/null && make -s install-headers install-static install-pkgconfig >/dev/null)

  # nlohmann-json is headers alone: Debian's, with their CMake description, as they are.
  mkdir -p "$prefix/share/cmake"
  cp -r /usr/include/nlohmann "$prefix/include/"
  cp -r /usr/share/cmake/nlohmann_json "$prefix/share/cmake/"

  src=$(fetch_source "${sources[libgtest-dev]}")
  cmake_lib "$src" -DBUILD_GMOCK=ON -Dgtest_force_shared_crt=OFF

  # pkg-config descriptions for the two libraries whose own build writes none here; every
  # library is static, so what a library needs in turn is linked with it.
  local pc=$prefix/lib/pkgconfig
  printf 'prefix=%s\nName: lame\nDescription: MP3 encoder\nVersion: %s\nLibs: -L${prefix}/lib -lmp3lame\nCflags: -I${prefix}/include/lame\n' \
    "$prefix" "$(echo "${sources[libmp3lame-dev]#*=}" | sed 's/-.*//')" >"$pc/lame.pc"
  printf 'prefix=%s\nName: imagequant\nDescription: palette quantisation\nVersion: %s\nLibs: -L${prefix}/lib -limagequant\nCflags: -I${prefix}/include\n' \
    "$prefix" "$(echo "${sources[libimagequant-dev]#*=}" | sed 's/-.*//')" >"$pc/imagequant.pc"
  for f in "$pc"/*.pc; do
    private=$(sed -n 's/^Libs.private: *//p' "$f")
    [ -n "$private" ] && sed -i "s|^Libs: \(.*\)|Libs: \1 $private|" "$f"
  done
  return 0
}
# ---- End of libraries

if [ ! -f "$cache/done" ]; then
  echo "Building the Windows libraries into $cache (once for these versions)"
  libraries_start=$SECONDS
  rm -rf "$prefix"
  build_libraries
  # Only the installed libraries are kept: the sources and their builds would take gigabytes.
  rm -rf "$cache/src"
  touch "$cache/done"
  echo "Windows libraries built in $((SECONDS - libraries_start)) s"
fi

# ---- The tests' wine: a prefix of its own in a temporary folder (never the user's), made once
# before the first test program runs (the build lists each suite's tests by running it), and one
# wineserver kept for the whole run instead of one started and stopped per test program. No
# display is used: the programs are console ones.
if [ $run_tests = 1 ]; then
  wine=/usr/lib/wine/wine64 wineserver=/usr/lib/wine/wineserver
  wine_home=$(mktemp -d "${TMPDIR:-/tmp}/afsvantrel-wine-XXXXXX")
  # wine's own errors stay on (a program that wine fails to start says why); its notes of what
  # it does not implement go.
  export WINEPREFIX=$wine_home/prefix WINEDEBUG=fixme-all WINEDLLOVERRIDES="mscoree,mshtml="
  unset DISPLAY WAYLAND_DISPLAY
  trap '"$wineserver" -k 2>/dev/null || true; rm -rf "$wine_home"' EXIT
  mkdir -p "$WINEPREFIX"
  if ! "$wineserver" -p; then
    echo "wine's server does not start for $WINEPREFIX" >&2
    exit 1
  fi
  if ! timeout 300 "$wine" wineboot -i >"$wine_home/wineboot.log" 2>&1; then
    echo "wine could not set up its prefix in $WINEPREFIX within 300 s:" >&2
    cat "$wine_home/wineboot.log" >&2
    exit 1
  fi
fi

# ---- The programs.
stage_start=$SECONDS
gui_options=(-DVANTREL_GUI=OFF)
[ $gui = 1 ] && { source scripts/windows/qt-base.sh; build_qt_base; gui_options=("${qt_gui_options[@]}"); }
export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig PKG_CONFIG_PATH=
cmake -S . -B build-windows -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DVANTREL_WINDOWS_PREFIX="$prefix" \
  "${gui_options[@]}" -DVANTREL_BUILD_TESTS=$([ $run_tests = 1 ] && echo ON || echo OFF) >/dev/null
cmake --build build-windows -j "$jobs"

version=$(sed -n 's/^project(AFSVantrel VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
stage=build-windows/AFSVantrel-$version-win64
rm -rf "$stage" "$stage.zip"
mkdir -p "$stage"
# Each program may import only DLLs every Windows has; any other (a library's DLL picked up
# through its import library) fails the build.
system_dlls='^((KERNEL32|USER32|GDI32|SHELL32|ADVAPI32|OLE32|OLEAUT32|COMDLG32|COMCTL32|UXTHEME|IMM32|WINMM|WS2_32|VERSION|DWMAPI|SHLWAPI|NETAPI32|USERENV|WTSAPI32|SETUPAPI|AUTHZ|SHCORE|WINSPOOL\.DRV|CRYPT32|BCRYPT|SECUR32|NTDLL|MPR|IPHLPAPI|DWRITE|D2D1|D3D9|D3D11|D3D12|DXGI|msvcrt)|api-ms-win-[a-z0-9-]+)\.dll$'
for exe in afsvantrel adxencd adx2mp3 $([ $gui = 1 ] && echo AFSVantrel Mirelant); do
  foreign=$($triple-objdump -p "build-windows/bin/$exe.exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | grep -viE "$system_dlls" || true)
  if [ -n "$foreign" ]; then
    echo "$exe.exe needs DLLs that Windows does not have:" $foreign >&2
    exit 1
  fi
  cp "build-windows/bin/$exe.exe" "$stage/"
  $triple-strip "$stage/$exe.exe"
done
cp README.md "$stage/README.md"
cp LICENSE "$stage/LICENSE.txt"
[ $gui = 1 ] && cp converter/LEIAME-Mirelant.txt "$stage/"
(cd build-windows && zip -q -r "AFSVantrel-$version-win64.zip" "AFSVantrel-$version-win64")
echo "build-windows/AFSVantrel-$version-win64.zip"
echo "Windows programs$([ $run_tests = 1 ] && echo " and test suites") built in $((SECONDS - stage_start)) s"

if [ $run_tests = 1 ]; then
  stage_start=$SECONDS
  # A test program that wine failed to start (seen once in a few hundred on a loaded machine,
  # with no output) runs once more; a test that fails twice fails the run, and those that
  # passed only the second time are named.
  if ! ctest --test-dir build-windows --output-on-failure -j "$jobs" --timeout 300; then
    failed=$(sed 's/^[0-9]*://' build-windows/Testing/Temporary/LastTestsFailed.log)
    echo "running again under wine what failed:" $failed
    if ! ctest --test-dir build-windows --output-on-failure --rerun-failed --timeout 300; then
      echo "the Windows build failed tests under wine (above; build-windows/Testing/Temporary/LastTestsFailed.log lists them)" >&2
      exit 1
    fi
    echo "note: passed under wine only when run a second time:" $failed
  fi
  # The Linux build finds the Linux libraries, not the Windows ones pkg-config was pointed at.
  env -u PKG_CONFIG_LIBDIR -u PKG_CONFIG_PATH \
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTREL_WINDOWS_BIN="$root/build-windows/bin" >/dev/null
  env -u PKG_CONFIG_LIBDIR -u PKG_CONFIG_PATH cmake --build build -j "$jobs"
  if ! ctest --test-dir build -R '^windows_' --output-on-failure; then
    echo "the Windows programs wrote otherwise than the Linux build (above)" >&2
    exit 1
  fi
  echo "Windows suites under wine passed in $((SECONDS - stage_start)) s"
fi
