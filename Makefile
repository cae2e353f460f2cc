# Thin wrapper over CMake.
#   make demo      install what is missing, build, export the bundled sample
#                  table in build/demo and show the first lines written
#   make check     install what the tests need, build both editions, run every
#                  test, then the same under AddressSanitizer and UBSan
#   make build     configure and build (debug, with tests)
#   make bench     release build and the benchmarks under bench/
#   make install   release build of both programs and their manual pages
#                  under PREFIX (default /usr/local)
#   make fuzz      install afl++, fuzz every target in tests/fuzz for
#                  FUZZ_TIME seconds (60) each, FUZZ_JOBS (1) at once with
#                  FUZZ_INSTANCES (1) engines each, and keep the minimized
#                  corpus and the failing inputs

JOBS   ?= $(shell nproc)
GEN    := -G Ninja
PREFIX ?= /usr/local

FUZZ_TIME ?= 60
FUZZ_JOBS ?= 1
FUZZ_INSTANCES ?= 1

.PHONY: demo check deps build test asan bench release install fuzz clean

# Each step after the one before, also under make -j.
demo:
	$(MAKE) deps
	$(MAKE) build
	@scripts/demo

check:
	$(MAKE) deps
	$(MAKE) test
	$(MAKE) asan

deps:
	@scripts/install-deps

build:
	cmake -S . -B build $(GEN) -DCMAKE_BUILD_TYPE=Debug
	cmake --build build -j $(JOBS)

test: build
	ctest --test-dir build --output-on-failure -j $(JOBS)

asan:
	cmake -S . -B build-asan $(GEN) -DCMAKE_BUILD_TYPE=Debug -DFLAT_SANITIZE=ON
	cmake --build build-asan -j $(JOBS)
	ctest --test-dir build-asan --output-on-failure -j $(JOBS)

bench: deps
	cmake -S . -B build-release $(GEN) -DCMAKE_BUILD_TYPE=Release -DFLAT_TESTS=OFF -DFLAT_BENCH=ON
	cmake --build build-release -j $(JOBS)
	@for b in build-release/bench/bench_*; do [ -x "$$b" ] && "$$b" || exit 1; done

release: deps
	cmake -S . -B build-release $(GEN) -DCMAKE_BUILD_TYPE=Release -DFLAT_TESTS=OFF
	cmake --build build-release -j $(JOBS) --target flatout flatin

install: release
	cmake --install build-release --prefix "$(PREFIX)"

fuzz:
	FUZZ_TIME=$(FUZZ_TIME) FUZZ_JOBS=$(FUZZ_JOBS) FUZZ_INSTANCES=$(FUZZ_INSTANCES) scripts/fuzz $(FUZZ_TARGETS)

clean:
	rm -rf build build-asan build-release build-fuzz
