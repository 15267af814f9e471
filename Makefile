# make run   installs what is missing, builds, starts Tarvelo.exe under Wine
# make test  installs what is missing, builds, runs every test layer
# make test ONLY='ui_tests -tc="..."'  one test program (core_tests, win32_tests,
#            ui_tests) with doctest's options, as the whole run would run it
# make bench measures start-up, footprint, Run and About against baselines that do the same work
# make bench-same  the benchmark's own error: Tarvelo.exe against a copy of itself
# make soak  kills Tarvelo in the middle of Runs (SOAK_TRIALS, default 500)
# make fuzz  fuzzes the INI entry writer (FUZZ_SECONDS, default 60)
# make reproducible  builds Tarvelo.exe twice from HEAD and compares the bytes
# make mutate  small faults put into the lines changed since BASE, each built and tested
#              (BASE=commit FILES=path-prefixes MAX=N; see scripts/mutate.sh)

BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: run test bench bench-same soak fuzz reproducible mutate deps build build-win build-win64 build-native clean

run: deps build
	scripts/run.sh $(BUILD)

# ONLY reaches scripts/test.sh through the environment, quotes and all.
test: deps $(if $(ONLY),$(if $(filter core_tests%,$(firstword $(ONLY))),build-native,build-win build-win64),build)
	scripts/test.sh $(BUILD)

bench: deps build
	scripts/bench.sh $(BUILD)

bench-same: deps build
	BENCH_SAME=1 scripts/bench.sh $(BUILD)

soak: deps build
	scripts/soak.sh $(BUILD) $(SOAK_TRIALS)

fuzz: deps
	scripts/fuzz.sh $(BUILD) $(or $(FUZZ_SECONDS),60)

reproducible: deps
	scripts/check-reproducible.sh $(BUILD)

mutate: deps build
	BASE="$(BASE)" FILES="$(FILES)" MAX="$(MAX)" LIST="$(LIST)" scripts/mutate.sh $(BUILD)

deps:
	@scripts/install-deps.sh

# build/win is the product (32-bit). build/win64 is the same sources for 64-bit
# Windows, which the tests run where 32-bit Wine cannot start (see wine-env.sh).
build: build-win build-win64 build-native

# The toolchain goes in through the environment: CMake reads it there only when
# it first configures a folder, where -DCMAKE_TOOLCHAIN_FILE on every later
# run would be warned about as unused.
build-win:
	@CMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-i686.cmake cmake -S . -B $(BUILD)/win -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(BUILD)/win -j $(JOBS)

build-win64:
	@CMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-x86_64.cmake cmake -S . -B $(BUILD)/win64 -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(BUILD)/win64 -j $(JOBS)

build-native:
	@cmake -S . -B $(BUILD)/native -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
	@cmake --build $(BUILD)/native -j $(JOBS)

clean:
	rm -rf $(BUILD)
