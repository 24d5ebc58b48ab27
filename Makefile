# Kibbo's front doors: `make run` puts the dog on your desktop, `make test`
# checks everything; `make install` / `make uninstall`, `make deb` and
# `make zip` install it or package it. Each installs the Debian packages it
# is missing first (scripts/install-deps GROUP).
WERROR := $(if $(CI),-DKIBBO_WERROR=ON,)
PREFIX ?= /usr/local
DESTDIR ?=
# What `make install` installed, for `make uninstall`.
INSTALL_MANIFEST ?= build/release/installed-by-make.txt

.PHONY: all deps build build-native build-release build-windows kibbo run test clean \
        install uninstall deb zip

all: build

deps:
	@scripts/install-deps test

build-native: deps
	cmake --preset native $(WERROR) >/dev/null
	cmake --build --preset native

# The whole release preset: the pet, kibbo-sim, the benchmarks.
build-release: deps
	cmake --preset release $(WERROR) >/dev/null
	cmake --build --preset release

build-windows: deps
	cmake --preset windows $(WERROR) >/dev/null
	cmake --build --preset windows

build: build-native build-release build-windows

# The pet alone (build/release/kibbo), with nothing of the tests configured.
# Installs nothing itself: the targets that call it do.
kibbo:
	cmake --preset release -DKIBBO_TESTS=OFF $(WERROR) >/dev/null
	cmake --build --preset release --target kibbo

run:
	@scripts/install-deps run
	@$(MAKE) --no-print-directory kibbo
	@scripts/run-pet

# The tests: the native preset's (sanitized unit and scenario tests), the
# Windows build's under Wine, and the release kibbo that users run, which the
# X11 end-to-end tests and the package checks start (build/release/kibbo).
test: build-native build-windows
	@$(MAKE) --no-print-directory kibbo
	ctest --preset native

install:
	@scripts/install-deps install
	@$(MAKE) --no-print-directory kibbo
	@dist/install.sh "$(PREFIX)" "$(DESTDIR)" "$(INSTALL_MANIFEST)"

uninstall:
	@dist/uninstall.sh "$(INSTALL_MANIFEST)"

# out/kibbo_VERSION_ARCH.deb
deb:
	@scripts/install-deps package
	@$(MAKE) --no-print-directory kibbo
	cd build/release && cpack -G DEB

# out/kibbo-VERSION-windows.zip
zip:
	@scripts/install-deps package
	cmake --preset windows $(WERROR) >/dev/null
	cmake --build --preset windows --target kibbo
	cd build/windows && cpack -G ZIP

clean:
	rm -rf build out
