# Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
# Cross-builds for 32-bit ARM (armhf) with Debian's cross compiler and the
# armhf libraries installed through multiarch (scripts/install-deps.sh armhf):
#
#   cmake -S . -B build-armhf -DCMAKE_TOOLCHAIN_FILE=cmake/arm-linux-gnueabihf.cmake
#
# As for arm64 (cmake/aarch64-linux-gnu.cmake): built programs run under
# qemu-user (qemu-arm), started explicitly through
# CMAKE_CROSSCOMPILING_EMULATOR, never through the kernel's binfmt
# registration.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CROSS_TRIPLET arm-linux-gnueabihf)

set(CMAKE_C_COMPILER ${CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${CROSS_TRIPLET}-g++)

# Multiarch: the armhf libraries and headers sit beside the host's, in
# /usr/lib/arm-linux-gnueabihf and /usr/include/arm-linux-gnueabihf.
set(CMAKE_LIBRARY_ARCHITECTURE ${CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)

# pkg-config reads the armhf .pc files only (VDR's among them, where
# vdr-dev:armhf is installed: its large-file flags).
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${CROSS_TRIPLET}/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# GCC 7.1 changed how some arguments are passed on ARM; its notes about
# that are for mixing objects of older compilers, which nothing here does.
set(CMAKE_CXX_FLAGS_INIT -Wno-psabi)

# "-L /": multiarch's own loader (libc6:armhf's /lib/ld-linux-armhf.so.3)
# with multiarch's libc, whatever QEMU_LD_PREFIX says; see the arm64 file.
find_program(QEMU_ARM qemu-arm REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${QEMU_ARM} -L /)
