# make run   installs what is missing, builds, starts Tarvelo.exe under Wine
# make test  installs what is missing, builds, runs every test layer
# make bench measures start-up and footprint against a minimal window program

BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: run test bench deps build build-win build-native clean

run: deps build-win
	scripts/run.sh $(BUILD)/win

test: deps build
	scripts/test.sh $(BUILD)

bench: deps build-win
	scripts/bench.sh $(BUILD)/win

deps:
	@scripts/install-deps.sh

build: build-win build-native

build-win:
	@cmake -S . -B $(BUILD)/win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(BUILD)/win -j $(JOBS)

build-native:
	@cmake -S . -B $(BUILD)/native -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
	@cmake --build $(BUILD)/native -j $(JOBS)

clean:
	rm -rf $(BUILD)
