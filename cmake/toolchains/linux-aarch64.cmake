# Builds for 64-bit Arm Linux with Debian's cross compiler. The libraries come
# from Debian's arm64 multiarch packages in /usr/lib/aarch64-linux-gnu
# (libre2-dev:arm64 with its static archive, libgtest-dev:arm64); headers
# that every architecture shares, nlohmann_json's among them, stay in
# /usr/include, which this compiler searches after its own.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

# Only arm64 .pc files, never the build machine's.
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig")

# Test programs run under user-mode qemu. Their dynamic loader and
# libraries are Debian's arm64 ones (libc6:arm64 and libstdc++6:arm64, which
# the arm64 -dev packages bring), found at their multiarch paths as on an
# arm64 machine. Rooting qemu in the cross compiler's /usr/aarch64-linux-gnu
# (-L) would pair that tree's loader with the multiarch C library, a
# different build of glibc, and threaded programs then hang.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/qemu-aarch64-static)
