# A thin wrapper over the CMake presets.
PRESET ?= default
FUZZ_TIME ?= 30
PREFIX ?= /usr/local

.PHONY: all build demo test asan-test fuzz bench install package clean

all: build

# Each target first installs what its groups in tools/packages.txt need
# (tools/setup.sh: as root it installs them, otherwise it names them).
SETUP_GROUPS = build
test asan-test: SETUP_GROUPS = build test
package: SETUP_GROUPS = build package

build:
	bash tools/setup.sh $(SETUP_GROUPS)
	cmake --preset $(PRESET) >/dev/null
	cmake --build --preset $(PRESET)

demo: build
	bash examples/demo.sh build/bin

test: build
	ctest --preset $(PRESET)

asan-test:
	$(MAKE) test PRESET=asan

# Builds the libFuzzer targets (clang) and runs each FUZZ_TIME seconds from
# its seed corpus; fails on any finding, which is left in build-fuzz/findings/.
# The targets are those of tests/fuzz/CMakeLists.txt: its build target `fuzz`
# builds and runs them all.
fuzz:
	bash tools/setup.sh build fuzz
	cmake --preset fuzz >/dev/null
	FUZZ_TIME=$(FUZZ_TIME) cmake --build --preset fuzz --target fuzz

bench:
	bash bench/run.sh

clean:
	rm -rf build build-asan build-fuzz build-release

# The build tree of the preset: build, build-asan, build-release ...
BUILD_DIR = $(if $(filter default,$(PRESET)),build,build-$(PRESET))

# Installs the three programs and the manual pages under PREFIX
# (bin/, share/man/man1, share/man/man5).
install: build
	cmake --install $(BUILD_DIR) --prefix "$(PREFIX)" --strip

# Builds the Debian package in the build tree and checks it with lintian.
package: build
	cd $(BUILD_DIR) && cpack -G DEB
	lintian --fail-on error $(BUILD_DIR)/streetmap_*.deb
