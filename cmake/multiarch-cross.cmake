# Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
# What the cross toolchain files share; each sets CMAKE_SYSTEM_PROCESSOR,
# CROSS_TRIPLET (Debian's triplet: its cross compiler's prefix and
# multiarch's directory) and CROSS_QEMU (the qemu-user program), then
# includes this.
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${CROSS_TRIPLET}-g++)

# Multiarch: the target's libraries and headers sit beside the host's, in
# /usr/lib/${CROSS_TRIPLET} and /usr/include/${CROSS_TRIPLET}, which the
# cross compiler searches; CMake's find_* look there through the
# architecture's library path, never in the host's own.
set(CMAKE_LIBRARY_ARCHITECTURE ${CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)

# pkg-config reads the target's .pc files only (VDR's among them, where its
# vdr-dev is installed: its large-file flags).
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${CROSS_TRIPLET}/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# "-L /": no guest library prefix, whatever QEMU_LD_PREFIX says. The
# programs must start with multiarch's own loader (libc6's for the target,
# /lib/ld-linux-*.so.*), the one that belongs to the libc.so.6 they load.
# A prefix such as /usr/${CROSS_TRIPLET} puts the cross toolchain's loader
# (another build of glibc) in front of multiarch's libc, and with that pair
# every new thread and every forked child spins for ever.
find_program(CROSS_EMULATOR ${CROSS_QEMU} REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CROSS_EMULATOR} -L /)
