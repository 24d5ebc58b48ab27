# Kibbo's two front doors: `make run` puts the dog on your desktop, `make test`
# checks everything. Both install what is missing first (scripts/install-deps).
WERROR := $(if $(CI),-DKIBBO_WERROR=ON,)

.PHONY: all deps build build-native build-release build-windows run test clean

all: build

deps:
	@scripts/install-deps

build-native: deps
	cmake --preset native $(WERROR) >/dev/null
	cmake --build --preset native

build-release: deps
	cmake --preset release $(WERROR) >/dev/null
	cmake --build --preset release

build-windows: deps
	cmake --preset windows $(WERROR) >/dev/null
	cmake --build --preset windows

build: build-native build-release build-windows

run: deps build-release
	@scripts/run-pet

test: build-native build-release build-windows
	ctest --preset native

clean:
	rm -rf build out
