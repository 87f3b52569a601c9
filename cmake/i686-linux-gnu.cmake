# The 32-bit (i386) build on a 64-bit Debian: Debian's i686 cross compiler
# over the i386 libraries that multiarch installs beside the 64-bit ones
# (scripts/install-deps-i386). Qt's code generators (moc) are the 64-bit ones.
#
#   cmake -S . -B build-i386 -G Ninja --toolchain cmake/i686-linux-gnu.cmake
#
# On a kernel that cannot run i386 programs, scripts/test-i386 adds
# -DCMAKE_CROSSCOMPILING_EMULATOR=/usr/bin/qemu-i386 (see QemuUser.cmake).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(CMAKE_C_COMPILER i686-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)

# Where multiarch puts the i386 libraries, headers and CMake packages (Qt,
# QtKeychain, curl); the 64-bit ones in x86_64-linux-gnu are never looked at.
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
set(CMAKE_PREFIX_PATH /usr/lib/i386-linux-gnu/cmake)
set(QT_HOST_PATH /usr)
# pkg-config (through which curl is found) reads the i386 .pc files only.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/i386-linux-gnu/pkgconfig:/usr/share/pkgconfig)

# Debian's i686 baseline has no SSE2, but its i386 Qt 6 libraries are built
# with it, so no processor that runs them lacks it. The text scans take their
# SSE2 paths (as a 32-bit Windows build does by default), and floating point
# works in SSE registers as in 64 bits, not in x87's extended precision.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
