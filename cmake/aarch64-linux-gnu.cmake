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
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CROSS_TRIPLET aarch64-linux-gnu)
set(CROSS_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/multiarch-cross.cmake)
