# Qt's base module for the Windows windows, sourced by scripts/build-windows.sh --gui after the
# libraries are built (it uses that script's cache root, fetch_source, $prefix, $triple, $jobs;
# that script installs the packages it needs: qt6-base-dev, qt6-base-dev-tools, perl).
#
# Debian packages no Qt for Windows, so the base module is built from Debian's own source package
# of the version the machine's qt6-base-dev has, once, into its own folder of the cache keyed by
# that version, the compiler, the libpng it links and the recipe below. It is built statically
# (the programs need no DLL beyond Windows' own) with Core, Gui and Widgets only and the windows
# platform plugin linked in; moc, rcc and uic are the host's (qt6-base-dev-tools). zlib and
# libpng are the ones the programs link anyway: Qt's bundled copies would clash with them in
# one static program.
#
# After sourcing: build_qt_base; then $qt_prefix holds the Windows Qt.

qt_source=$(dpkg-query -W -f='${source:Package}=${source:Version}' qt6-base-dev)
qt_host_cmake=/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake
qt_recipe=$(sed -n '/^# ---- Qt recipe/,/^# ---- End of Qt recipe/p' "${BASH_SOURCE[0]}" | sha256sum | cut -c1-12)
qt_key=$(printf '%s\n' "$qt_source" "${sources[libpng-dev]}" "zlib=$zlib_version" "gcc=$compiler_version" "recipe=$qt_recipe" |
  sha256sum | cut -c1-16)
qt_cache=${AFSVANTREL_WINDOWS_CACHE:-$HOME/.cache/afsvantrel-windows}/qt6-base-$qt_key
qt_prefix=$qt_cache/prefix

# ---- Qt recipe (this part of the file is part of the Qt cache key)
qt_configure() {  # source folder
  local off=(
    # Modules the windows do not use.
    sql network dbus opengl vulkan printsupport concurrent xml testlib
    # The tablet and Direct2D back ends need headers Debian's source leaves out (wintab).
    tabletevent direct2d
    # Image formats: PNG and BMP are part of Gui; no other format is read or written by a window.
    jpeg gif ico
    # Fonts come from Windows through GDI. (Qt's DirectWrite font database is built only
    # together with the Direct2D back end.)
    freetype directwrite3
  )
  local args=() f
  for f in "${off[@]}"; do args+=("-DFEATURE_$f=OFF"); done
  cmake -S "$1" -B "$1/build-win64" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DVANTREL_WINDOWS_PREFIX="$prefix" \
    -DCMAKE_INSTALL_PREFIX="$qt_prefix" -DBUILD_SHARED_LIBS=OFF \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="$qt_host_cmake" -DQT_QMAKE_TARGET_MKSPEC=win32-g++ \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF -DQT_BUILD_TOOLS_BY_DEFAULT=OFF \
    -DINPUT_opengl=no -DFEATURE_system_zlib=ON -DFEATURE_system_png=ON \
    -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_doubleconversion=OFF \
    "${args[@]}"
}
# ---- End of Qt recipe

build_qt_base() {
  [ -f "$qt_cache/done" ] && return 0
  echo "Building Qt's base module for Windows into $qt_cache (once for this version)"
  local src
  src=$(cache=$qt_cache fetch_source "$qt_source")
  qt_configure "$src" >"$qt_cache/configure.log" 2>&1 ||
    { tail -40 "$qt_cache/configure.log" >&2; return 1; }
  cmake --build "$src/build-win64" -j "${VANTREL_QT_JOBS:-$jobs}" >"$qt_cache/build.log" 2>&1 ||
    { grep -B2 -A12 -m3 'error' "$qt_cache/build.log" >&2; return 1; }
  rm -rf "$qt_prefix"
  cmake --install "$src/build-win64" >/dev/null
  # The installed module is a few hundred megabytes; its source and build would be gigabytes.
  rm -rf "$qt_cache/src"
  touch "$qt_cache/done"
}

# What the programs' configuration is given to build the windows with this Qt.
qt_gui_options=(-DVANTREL_GUI=ON -DVANTREL_WINDOWS_QT_PREFIX="$qt_prefix"
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="$qt_host_cmake")
