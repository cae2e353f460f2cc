# Thin wrapper over CMake.
#   make demo      install the compiler and CMake if missing, build the two
#                  programs (release), export the bundled sample table in
#                  build-release/demo and show the first lines written
#   make check     install what the tests need, run cppcheck, build, run
#                  every test, then the same under AddressSanitizer and UBSan
#                  (warnings are errors in these builds)
#   make build     configure and build (debug, with tests)
#   make bench     release build and the benchmarks under bench/
#   make install   release build of both programs and their manual pages
#                  under PREFIX (default /usr/local)
#   make deb       a Debian package of both programs and their manual pages
#   make fuzz      install afl++, fuzz every target in tests/fuzz for
#                  FUZZ_TIME seconds (60) each, FUZZ_JOBS (1) at once with
#                  FUZZ_INSTANCES (1) engines each; fails when a target
#                  crashed, hung or tripped a sanitizer. The new corpus and
#                  the failing inputs stay in build-fuzz/ unless FUZZ_KEEP=1,
#                  which keeps them in tests/fuzz/inputs

JOBS   ?= $(shell nproc)
GEN    := -G Ninja
PREFIX ?= /usr/local

FUZZ_TIME ?= 60
FUZZ_JOBS ?= 1
FUZZ_INSTANCES ?= 1
FUZZ_KEEP ?= 0

.PHONY: demo check deps lint build test asan bench programs release install deb fuzz clean

# Each step after the one before, also under make -j.
demo:
	@scripts/install-deps build
	$(MAKE) programs
	@FLAT_BUILD=$(CURDIR)/build-release scripts/demo

check:
	$(MAKE) deps
	$(MAKE) lint
	$(MAKE) test
	$(MAKE) asan

deps:
	@scripts/install-deps

build:
	cmake -S . -B build $(GEN) -DCMAKE_BUILD_TYPE=Debug -DFLAT_WERROR=ON
	cmake --build build -j $(JOBS)

# Static analysis of the library and the programs; a finding fails.
lint:
	cppcheck --quiet --std=c++20 --language=c++ -I lib -I programs --inline-suppr \
	  --enable=warning,performance,portability --error-exitcode=1 -j $(JOBS) lib programs

test: build
	ctest --test-dir build --output-on-failure -j $(JOBS)

asan:
	cmake -S . -B build-asan $(GEN) -DCMAKE_BUILD_TYPE=Debug -DFLAT_SANITIZE=ON -DFLAT_WERROR=ON
	cmake --build build-asan -j $(JOBS)
	ctest --test-dir build-asan --output-on-failure -j $(JOBS)

bench: deps
	cmake -S . -B build-release $(GEN) -DCMAKE_BUILD_TYPE=Release -DFLAT_TESTS=OFF -DFLAT_BENCH=ON
	cmake --build build-release -j $(JOBS)
	@for b in build-release/bench/bench_*; do [ -x "$$b" ] && "$$b" || exit 1; done

# The two programs alone, release.
programs:
	cmake -S . -B build-release $(GEN) -DCMAKE_BUILD_TYPE=Release -DFLAT_TESTS=OFF -DFLAT_BENCH=OFF
	cmake --build build-release -j $(JOBS) --target flatout flatin

release:
	@scripts/install-deps build
	$(MAKE) programs

install: release
	cmake --install build-release --prefix "$(PREFIX)"

deb: release
	cd build-release && cpack -G DEB

fuzz:
	FUZZ_TIME=$(FUZZ_TIME) FUZZ_JOBS=$(FUZZ_JOBS) FUZZ_INSTANCES=$(FUZZ_INSTANCES) FUZZ_KEEP=$(FUZZ_KEEP) \
	  scripts/fuzz $(FUZZ_TARGETS)

clean:
	rm -rf build build-asan build-release build-fuzz
