# Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
#
# Builds the plugin for the real VDR host, the way VDR plugins are built:
# compiler flags, directories and API version come from VDR's pkg-config file.
#
#   make                 build libvdr-deverezu.so.$(APIVERSION)
#   make install         install it and the message catalogues (honours DESTDIR)
#   make i18n            extract the texts into po/, merge them into each
#                        po/LL_CC.po and compile the catalogues
#   make clean           remove what the build made
#   make dist            source archive vdr-deverezu-$(VERSION).tgz
#   make -s print-domain the translation domain, for scripts
#   make -s print-vdr-cxxflags
#                        VDR's flags and include directories, for what else
#                        is built against VDR (after check-vdr-api)
#   make check-vdr-api   stop unless the compiler reads the headers of
#                        vdr.pc's API version (every build checks this first)
#
# Inside a VDR source tree (PLUGINS/src/deverezu) the flags come from that
# tree's vdr.pc: $(VDRDIR)/vdr.pc when VDRDIR is given (VDR's "make plugins"
# passes it), else ../../../vdr.pc.

PLUGIN = deverezu

# The version is the one the plugin reports; read it from the source.
VERSION = $(shell sed -n 's/^static const char \*VERSION *= *"\([^"]*\)".*/\1/p' plugin/deverezu.cpp)

### VDR's build settings

PKGCFG = $(if $(VDRDIR),$(shell pkg-config --variable=$(1) $(VDRDIR)/vdr.pc),$(shell PKG_CONFIG_PATH="$$PKG_CONFIG_PATH:../../.." pkg-config --variable=$(1) vdr))
LIBDIR = $(call PKGCFG,libdir)
LOCDIR = $(call PKGCFG,locdir)
PLGCFG = $(call PKGCFG,plgcfg)
TMPDIR ?= /tmp

export CFLAGS   = $(call PKGCFG,cflags)
export CXXFLAGS = $(call PKGCFG,cxxflags)

APIVERSION = $(call PKGCFG,apiversion)

# Local settings a VDR source tree may provide.
-include $(PLGCFG)

### Our settings

ARCHIVE = $(PLUGIN)-$(VERSION)
PACKAGE = vdr-$(ARCHIVE)
SOFILE  = libvdr-$(PLUGIN).so

# Sources include their own headers as "dir/X.h" from the repository root
# and VDR's as <vdr/X.h>, found through the standard path or VDR's own
# flags (never our host/own layer here).
INCLUDES += -I.

# VDR's include directories: the -I directories of vdr.pc's flags (a VDR
# source tree names its headers so) and its incdir (an installed VDR of
# one's own names them only there), each as a system directory: the
# compiler then reads them before /usr/include (where a distribution's VDR
# headers may be too), and -Wextra leaves VDR's own code alone. /usr/include
# and /usr/local/include are searched anyway; naming them with -isystem
# would reorder the compiler's own search (libstdc++'s #include_next).
# "make -s print-vdr-cxxflags" gives VDR's flags with these directories to
# whatever else is built against VDR (tests/vdr/build.sh).
VDRINCDIR  := $(patsubst %/,%,$(call PKGCFG,incdir))
VDRINCDIRS := $(strip $(patsubst -I%,%,$(filter -I%,$(call PKGCFG,cxxflags))) \
               $(filter-out /usr/include /usr/local/include,$(VDRINCDIR)))
VDRINCLUDES := $(addprefix -isystem ,$(VDRINCDIRS))
INCLUDES += $(VDRINCLUDES)
DEFINES  += -DPLUGIN_NAME_I18N='"$(PLUGIN)"' -DDEVEREZU_I18N_NAME='"$(I18NNAME)"'
WARNINGS  = -Wall -Wextra

CURL_CFLAGS  = $(shell pkg-config --cflags libcurl)
CURL_LIBS    = $(shell pkg-config --libs libcurl)
EXPAT_CFLAGS = $(shell pkg-config --cflags expat)
EXPAT_LIBS   = $(shell pkg-config --libs expat)

INCLUDES += $(CURL_CFLAGS) $(EXPAT_CFLAGS)
LIBS     += $(CURL_LIBS) $(EXPAT_LIBS)

# The compiler with VDR's flags, the preprocessor's from the environment
# (Debian's build flags) and the language standard.
COMPILE = $(CXX) $(CXXFLAGS) $(CPPFLAGS) -std=gnu++17

SRCS = $(sort $(wildcard plugin/*.cpp feed/*.cpp text/*.cpp feedlist/*.cpp menus/*.cpp))
OBJS = $(SRCS:.cpp=.o)

### Internationalization, in VDR's convention: the plugin registers I18NNAME
### with VDR, which looks its texts up in the domain vdr-I18NNAME (see
### host/i18n.h); the translation macros are trDeverezu and trNOOP.

I18NNAME   = kovablog
I18NDOMAIN = vdr-$(I18NNAME)
PODIR      = po
I18Npo     = $(wildcard $(PODIR)/*.po)
I18Nmo     = $(addsuffix .mo, $(foreach file, $(I18Npo), $(basename $(file))))
I18Nmsgs   = $(addprefix $(DESTDIR)$(LOCDIR)/, $(addsuffix /LC_MESSAGES/$(I18NDOMAIN).mo, $(notdir $(foreach file, $(I18Npo), $(basename $(file))))))
I18Npot    = $(PODIR)/$(I18NDOMAIN).pot

### Targets

.PHONY: all i18n install install-lib install-i18n clean dist print-domain \
        check-vdr-api print-vdr-cxxflags

all: $(SOFILE).$(APIVERSION) i18n

### The guard: the API version of the vdr/config.h the compiler reads with
### these flags must be vdr.pc's. A plugin built against the headers of
### another VDR than the one that loads it crashes that VDR; a build that
### stops costs a minute.

# Where vdr.pc came from.
VDRPC := $(abspath $(if $(VDRDIR),$(VDRDIR)/vdr.pc,$(shell PKG_CONFIG_PATH="$$PKG_CONFIG_PATH:../../.." pkg-config --path vdr)))

# "FILE VERSION": the vdr/config.h the compiler reads and its APIVERSION;
# empty when it reads none.
VDRHEADERAPI = $(shell printf '\043include <vdr/config.h>\n' | \
  $(COMPILE) $(DEFINES) $(INCLUDES) -x c++ -E -dD - 2>/dev/null | \
  awk '/^\# [0-9]+ ".*\/vdr\/config\.h"/ && f == "" { f = $$3 } \
       /^\#define APIVERSION / { v = $$3 } \
       END { gsub(/"/, "", f); gsub(/"/, "", v); if (f != "") print f, v }')

NOVDRPC     = VDR's vdr.pc not found: set PKG_CONFIG_PATH=<VDR's prefix>/lib/pkgconfig (in a VDR source tree: VDRDIR=<the tree>)
NOVDRHEADER = VDR's headers not found: no vdr/config.h in $(or $(VDRINCDIRS),the system's include path) (from the incdir and -I flags of $(VDRPC))
VDRMISMATCH = VDR's headers are not its vdr.pc's: $(word 1,$(VDRHEADERAPI)) has APIVERSION "$(word 2,$(VDRHEADERAPI))", $(VDRPC) has apiversion=$(APIVERSION)

# Stops with one of the lines above; the recipe is empty when all is well.
check-vdr-api:
	$(if $(wildcard $(VDRPC)),,$(error $(NOVDRPC)))$(if $(VDRHEADERAPI),,$(error $(NOVDRHEADER)))$(if $(filter $(APIVERSION),$(word 2,$(VDRHEADERAPI))),,$(error $(VDRMISMATCH)))

# VDR's flags with its include directories, for what else is built against it.
print-vdr-cxxflags: check-vdr-api
	@echo $(CXXFLAGS) $(VDRINCLUDES)

%.o: %.cpp
	$(COMPILE) $(WARNINGS) -c $(DEFINES) $(INCLUDES) -o $@ $<

### Objects follow the VDR they are built against. Which VDR the flags
### name (vdr.pc's file, its include directories, API version and flags)
### is kept in $(VDRSTAMP), rewritten only when it changes; every object
### and the header dependencies depend on it, so a build against another
### VDR (PKG_CONFIG_PATH, VDRDIR) recompiles everything. The header
### dependencies name every header an object reads, VDR's in the system's
### include path too (-M, not -MM: -MM leaves out whatever is found through
### -isystem or in /usr/include), so an upgraded VDR's headers recompile
### the objects that include them.

VDRSTAMP = .vdr-build
VDRSTATE = vdr.pc=$(VDRPC) api=$(APIVERSION) incdirs=$(VDRINCDIRS) cxx=$(CXX) cxxflags=$(CXXFLAGS) cppflags=$(CPPFLAGS)

.PHONY: FORCE
$(VDRSTAMP): FORCE
	@if [ "$$(cat $@ 2>/dev/null)" != '$(VDRSTATE)' ]; then echo '$(VDRSTATE)' > $@; fi

$(OBJS): $(VDRSTAMP)

# Header dependencies of all objects, in one file.
DEPFILE = .dependencies
$(DEPFILE): Makefile $(SRCS) $(VDRSTAMP)
	@for f in $(SRCS); do \
	  $(COMPILE) -M -MG -MT $${f%.cpp}.o $(DEFINES) $(INCLUDES) $$f || exit 1; \
	done > $@

# Goals that compile nothing leave the tree without a $(DEPFILE).
NODEPGOALS = clean dist print-domain check-vdr-api print-vdr-cxxflags
ifeq ($(MAKECMDGOALS),)
-include $(DEPFILE)
else ifneq ($(filter-out $(NODEPGOALS),$(MAKECMDGOALS)),)
-include $(DEPFILE)
endif

# Nothing is compiled before the guard has passed.
$(OBJS): | check-vdr-api

$(SOFILE): $(OBJS)
	$(CXX) $(CXXFLAGS) $(LDFLAGS) -shared $(OBJS) $(LIBS) -o $@

# VDR loads libvdr-NAME.so.APIVERSION; the unversioned file is what a VDR
# source tree's local build ("make plugins" with LCLBLD) picks up.
$(SOFILE).$(APIVERSION): $(SOFILE)
	cp -f $< $@

install-lib: $(SOFILE)
	install -D -m 0755 $^ $(DESTDIR)$(LIBDIR)/$^.$(APIVERSION)

%.mo: %.po
	msgfmt -c -o $@ $<

$(I18Npot): $(SRCS)
	xgettext -C -cTRANSLATORS --no-wrap --no-location -k -ktrDeverezu -ktrNOOP \
	  --from-code=UTF-8 --package-name=vdr-$(PLUGIN) --package-version=$(VERSION) \
	  --msgid-bugs-address='<see README>' -o $@ $(sort $^)

%.po: $(I18Npot)
	msgmerge -U --no-wrap --no-location --backup=none -q -N $@ $<
	@touch $@

$(I18Nmsgs): $(DESTDIR)$(LOCDIR)/%/LC_MESSAGES/$(I18NDOMAIN).mo: $(PODIR)/%.mo
	install -D -m 0644 $< $@

i18n: $(I18Nmo) $(I18Npot)

install-i18n: $(I18Nmsgs)

install: install-lib install-i18n

print-domain:
	@echo $(I18NDOMAIN)

# What a build from source and a Debian package build need: debian/'s files
# but what a package build leaves there, which debian/.gitignore names.
DEBIANBUILT = $(subst *,%,$(patsubst /%,debian/%,$(patsubst %/,%,$(filter /%,$(shell cat debian/.gitignore)))))
DEBIANFILES = $(filter-out $(DEBIANBUILT) $(addsuffix /%,$(DEBIANBUILT)),$(shell find debian -type f))
DISTFILES = Makefile README.md COPYING HISTORY $(SRCS) $(I18Npo) \
            $(wildcard host/*.h plugin/*.h feed/*.h text/*.h feedlist/*.h menus/*.h) \
            $(wildcard docs/*.md docs/*.png) \
            samples $(DEBIANFILES)

dist: clean
	@-rm -rf $(TMPDIR)/$(ARCHIVE)
	@mkdir -p $(TMPDIR)/$(ARCHIVE)
	@cp -pr --parents $(DISTFILES) $(TMPDIR)/$(ARCHIVE)
	@tar czf $(PACKAGE).tgz -C $(TMPDIR) $(ARCHIVE)
	@-rm -rf $(TMPDIR)/$(ARCHIVE)
	@echo Distribution package created as $(PACKAGE).tgz

clean:
	@-rm -f $(OBJS) $(DEPFILE) $(VDRSTAMP) $(SOFILE) $(SOFILE).* $(PACKAGE).tgz $(I18Nmo) $(I18Npot)
