# Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
# Cross-builds for arm64 (aarch64) with Debian's cross compiler and the arm64
# libraries installed through multiarch (scripts/install-deps.sh arm64):
#
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
#
# Built programs run under qemu-user (qemu-aarch64), started explicitly, so
# nothing depends on the kernel's binfmt registration: CTest, the test
# discovery and the tests that start a built program go through
# CMAKE_CROSSCOMPILING_EMULATOR.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CROSS_TRIPLET aarch64-linux-gnu)

set(CMAKE_C_COMPILER ${CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${CROSS_TRIPLET}-g++)

# Multiarch: the arm64 libraries and headers sit beside the host's, in
# /usr/lib/aarch64-linux-gnu and /usr/include/aarch64-linux-gnu, which the
# cross compiler searches; CMake's find_* look there through the
# architecture's library path, never in the host's own.
set(CMAKE_LIBRARY_ARCHITECTURE ${CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)

# pkg-config reads the arm64 .pc files only.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${CROSS_TRIPLET}/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# "-L /": no guest library prefix, whatever QEMU_LD_PREFIX says. The arm64
# programs must start with multiarch's own loader (libc6:arm64's
# /lib/ld-linux-aarch64.so.1), the one that belongs to the libc.so.6 they
# load. A prefix such as /usr/aarch64-linux-gnu puts the cross toolchain's
# loader (another build of glibc) in front of multiarch's libc, and with
# that pair every new thread and every forked child spins for ever.
find_program(QEMU_AARCH64 qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${QEMU_AARCH64} -L /)
