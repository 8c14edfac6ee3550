# Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
#
# Builds the plugin for the real VDR host, the way VDR plugins are built:
# compiler flags, directories and API version come from VDR's pkg-config file.
#
#   make                 build libvdr-deverezu.so.$(APIVERSION)
#   make install         install it into VDR's plugin directory (honours DESTDIR)
#   make clean           remove what the build made
#   make dist            source archive deverezu-$(VERSION).tgz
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

# Sources include the host as "host/X.h", which includes <vdr/X.h>: the
# repository root goes on the include path, VDR's headers are found through
# the standard path or VDR's own flags (never our host/own layer here).
INCLUDES += -I.

# In a VDR source tree its headers come in through an -I of VDR's flags,
# and -Wextra would then report on VDR's own code: naming the directory as
# a system one as well keeps the warnings to ours.
VDRINCDIR = $(if $(VDRDIR),$(VDRDIR)/include,../../../include)
ifneq ($(wildcard $(VDRINCDIR)/vdr/plugin.h),)
INCLUDES += -isystem $(VDRINCDIR)
endif
DEFINES  += -DPLUGIN_NAME_I18N='"$(PLUGIN)"'
# REFERENCE=1 sends all text cleaning to the reference path (text/reference.h).
ifdef REFERENCE
DEFINES  += -DDEVEREZU_REFERENCE
endif
WARNINGS  = -Wall -Wextra

CURL_CFLAGS  = $(shell pkg-config --cflags libcurl)
CURL_LIBS    = $(shell pkg-config --libs libcurl)
EXPAT_CFLAGS = $(shell pkg-config --cflags expat)
EXPAT_LIBS   = $(shell pkg-config --libs expat)

INCLUDES += $(CURL_CFLAGS) $(EXPAT_CFLAGS)
LIBS     += $(CURL_LIBS) $(EXPAT_LIBS)

SRCS = $(sort $(wildcard plugin/*.cpp feed/*.cpp text/*.cpp feedlist/*.cpp menus/*.cpp))
OBJS = $(SRCS:.cpp=.o)

### Targets

.PHONY: all install install-lib clean dist

all: $(SOFILE).$(APIVERSION)

%.o: %.cpp
	$(CXX) $(CXXFLAGS) -std=gnu++17 $(WARNINGS) -c $(DEFINES) $(INCLUDES) -o $@ $<

# Header dependencies of all objects, in one file.
DEPFILE = .dependencies
$(DEPFILE): Makefile $(SRCS)
	@for f in $(SRCS); do \
	  $(CXX) $(CXXFLAGS) -std=gnu++17 -MM -MG -MT $${f%.cpp}.o $(DEFINES) $(INCLUDES) $$f || exit 1; \
	done > $@

ifneq ($(MAKECMDGOALS),clean)
ifneq ($(MAKECMDGOALS),dist)
-include $(DEPFILE)
endif
endif

$(SOFILE): $(OBJS)
	$(CXX) $(CXXFLAGS) $(LDFLAGS) -shared $(OBJS) $(LIBS) -o $@

# VDR loads libvdr-NAME.so.APIVERSION; the unversioned file is what a VDR
# source tree's local build ("make plugins" with LCLBLD) picks up.
$(SOFILE).$(APIVERSION): $(SOFILE)
	cp -f $< $@

install-lib: $(SOFILE)
	install -D -m 0755 $^ $(DESTDIR)$(LIBDIR)/$^.$(APIVERSION)

install: install-lib

DISTFILES = Makefile README.md host/*.h $(SRCS) $(wildcard plugin/*.h feed/*.h text/*.h feedlist/*.h menus/*.h)

dist: clean
	@-rm -rf $(TMPDIR)/$(ARCHIVE)
	@mkdir -p $(TMPDIR)/$(ARCHIVE)
	@cp -p --parents $(DISTFILES) $(TMPDIR)/$(ARCHIVE)
	@tar czf $(PACKAGE).tgz -C $(TMPDIR) $(ARCHIVE)
	@-rm -rf $(TMPDIR)/$(ARCHIVE)
	@echo Distribution package created as $(PACKAGE).tgz

clean:
	@-rm -f $(OBJS) $(DEPFILE) $(SOFILE) $(SOFILE).* $(PACKAGE).tgz
