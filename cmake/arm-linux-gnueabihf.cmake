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
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CROSS_TRIPLET arm-linux-gnueabihf)
set(CROSS_QEMU qemu-arm)

# GCC 7.1 changed how some arguments are passed on ARM; its notes about
# that are for mixing objects of older compilers, which nothing here does.
set(CMAKE_CXX_FLAGS_INIT -Wno-psabi)

include(${CMAKE_CURRENT_LIST_DIR}/multiarch-cross.cmake)
