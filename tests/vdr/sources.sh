# Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
# Sourced by the scripts that build the plugin as a VDR user does, from a
# copy of its sources; defines nothing else and runs nothing.

# copy_plugin_sources SRC DEST: the plugin's sources from the tree SRC into
# DEST (made as needed), without our own host layer, which the real build
# must not need, and without build products.
copy_plugin_sources() {
  local src=$1 dest=$2 d
  mkdir -p "$dest"
  for d in Makefile host plugin feed text feedlist menus po; do
    if [ -e "$src/$d" ]; then cp -r "$src/$d" "$dest/"; fi
  done
  rm -rf "$dest/host/own"
  find "$dest" \( -name '*.o' -o -name '*.so*' -o -name '*.mo' -o -name '*.pot' \
                  -o -name .dependencies -o -name .vdr-build \) -delete
}
