# Zibble Room: the two commands that matter are `make run` and `make test`.
# Every target installs what it needs first (scripts/install-deps.sh is idempotent).

JOBS ?= $(shell nproc)
GEN := -G Ninja
WERROR ?= ON
FUZZ_RUNS ?= 20000
ARGS ?=

.PHONY: deps run build release test test-sanitize test-clang test-web web web-sdl2 fuzz bench bench-web clean

deps:
	./scripts/install-deps.sh

release: deps
	cmake -S . -B build/release $(GEN) -DCMAKE_BUILD_TYPE=Release -DZIBBLE_WERROR=$(WERROR)
	cmake --build build/release -j $(JOBS)

build: release

# Starts the program: the room server when there is no display, else the game.
# Builds only the program and its client module.
run: deps
	cmake -S . -B build/release $(GEN) -DCMAKE_BUILD_TYPE=Release -DZIBBLE_WERROR=$(WERROR)
	cmake --build build/release -j $(JOBS) --target zibble
	./build/release/zibble $(ARGS)

test: deps
	cmake -S . -B build/test $(GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZIBBLE_WERROR=$(WERROR)
	cmake --build build/test -j $(JOBS)
	cd build/test && ctest --output-on-failure -j $(JOBS)

# The tests under the sanitizers (the benchmarks are built by `make test`).
test-sanitize: deps
	cmake -S . -B build/asan $(GEN) -DCMAKE_BUILD_TYPE=Debug -DZIBBLE_SANITIZE=ON -DZIBBLE_BENCH=OFF -DZIBBLE_WERROR=$(WERROR)
	cmake --build build/asan -j $(JOBS)
	cd build/asan && ctest --output-on-failure -j $(JOBS)

# The determinism test built with Clang, with fused multiply-add instructions
# where this CPU has them, then run again with the C library told the CPU has
# none: a seeded replay must hash as it does with GCC, on any x86-64 CPU.
CLANG_FMA := $(shell grep -qw fma /proc/cpuinfo && grep -qw avx2 /proc/cpuinfo && echo -mavx2 -mfma)
test-clang: deps
	CC=clang CXX=clang++ cmake -S . -B build/clang $(GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZIBBLE_WERROR=$(WERROR) -DZIBBLE_CLIENT=OFF -DZIBBLE_BENCH=OFF -DCMAKE_CXX_FLAGS="$(CLANG_FMA)"
	cmake --build build/clang -j $(JOBS) --target sim_determinism_tests
	./build/clang/tests/sim/sim_determinism_tests
	GLIBC_TUNABLES=glibc.cpu.hwcaps=-FMA ./build/clang/tests/sim/sim_determinism_tests

# The web build: the client as a page in build/web (Emscripten, offline).
web: deps
	./scripts/build-web.sh $(JOBS)

# Only the SDL2 that the web build links (built once per machine and kept).
web-sdl2: deps
	./scripts/build-web.sh --sdl2-only $(JOBS)

# The web build in headless Chromium, with the room server of the test build
# on loopback.
test-web: web
	cmake -S . -B build/test $(GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZIBBLE_WERROR=$(WERROR)
	cmake --build build/test -j $(JOBS) --target zibble
	./scripts/test-web.sh build/test/zibble

# Builds the libFuzzer targets with clang and runs each for a fixed number of inputs.
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B build/fuzz $(GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZIBBLE_FUZZ=ON -DZIBBLE_CLIENT=OFF -DZIBBLE_TESTS=OFF
	cmake --build build/fuzz -j $(JOBS)
	./scripts/run-fuzzers.sh build/fuzz $(FUZZ_RUNS)

bench: release
	./scripts/run-benchmarks.sh build/release

# The benchmark match's frame time: the page in headless Chromium beside the
# desktop build on a virtual display.
bench-web: web release
	node bench/web/frame_time.mjs

clean:
	rm -rf build
