# A thin wrapper over the CMake presets.
PRESET ?= default
FUZZ_TIME ?= 30
PREFIX ?= /usr/local

.PHONY: all build demo test asan-test fuzz bench install package clean

all: build

build:
	cmake --preset $(PRESET) >/dev/null
	cmake --build --preset $(PRESET)

demo: build
	bash examples/demo.sh build/bin

test: build
	ctest --preset $(PRESET)

asan-test:
	$(MAKE) test PRESET=asan

bench:
	bash bench/run.sh

clean:
	rm -rf build build-asan build-fuzz build-release
