# Cross build for 64-bit Windows with Debian's mingw-w64, the posix thread model (std::thread and
# std::mutex need it). Programs are linked statically, so they need no DLL beyond Windows' own.
# VANTREL_WINDOWS_PREFIX names the folder the Windows builds of the libraries were installed in
# (scripts/build-windows.sh), VANTREL_WINDOWS_QT_PREFIX the Windows Qt for the windows
# (scripts/windows/qt-base.sh); the tests run under wine through the cross-compiling emulator.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)
set(CMAKE_AR ${triple}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${triple}-ranlib CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/${triple} ${VANTREL_WINDOWS_PREFIX} ${VANTREL_WINDOWS_QT_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Static libraries only (set again by the project once the platform files have run): an import
# library would make the program need the DLL.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
set(ZLIB_LIBRARY /usr/${triple}/lib/libz.a CACHE FILEPATH "zlib, static")
set(ZLIB_INCLUDE_DIR /usr/${triple}/include CACHE PATH "")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# pkg-config finds the Windows libraries only. (The file is read again for the compiler checks,
# which are not handed the prefix: they need no libraries.)
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VANTREL_WINDOWS_PREFIX VANTREL_WINDOWS_QT_PREFIX)
if(VANTREL_WINDOWS_PREFIX)
  set(ENV{PKG_CONFIG_LIBDIR} ${VANTREL_WINDOWS_PREFIX}/lib/pkgconfig)
  set(ENV{PKG_CONFIG_PATH} "")
endif()

find_program(VANTREL_WINE NAMES wine64 wine PATHS /usr/lib/wine)
if(VANTREL_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VANTREL_WINE})
endif()
