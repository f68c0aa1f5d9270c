# Orbels: the two commands of the README (run, test) and the developer targets.
# Every target installs missing Debian packages first through scripts/install-deps.

BUILD    ?= build
JOBS     ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX   ?= /usr/local
FUZZ_SECONDS ?= 20

.PHONY: run test check bench install deps configure build clean

run: build
	./$(BUILD)/orbels

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=$(PREFIX) > /dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# Sanitizer build of the tests, then every fuzz target for a short while.
check: deps
	cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DORBELS_SANITIZE=ON -DORBELS_BENCH=OFF -DORBELS_SDL=OFF > /dev/null
	cmake --build build-sanitize -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		ctest --test-dir build-sanitize --output-on-failure -j $(JOBS)
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORBELS_FUZZ=ON -DORBELS_BENCH=OFF -DORBELS_SDL=OFF -DORBELS_TESTS=OFF > /dev/null
	cmake --build build-fuzz -j $(JOBS)
	scripts/run-fuzzers build-fuzz $(FUZZ_SECONDS)

# The benchmarks in a release build of their own; each figure of the game is
# reported beside a memcpy of the play field timed in the same run (x_memcpy).
bench: deps
	@cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DORBELS_TESTS=OFF -DORBELS_SDL=OFF > /dev/null
	@cmake --build build-bench -j $(JOBS) --target orbels_bench orbels-sim
	./build-bench/orbels_bench
	@mkdir -p build-bench/sim && ./build-bench/orbels-sim --dir build-bench/sim --bench \
		--replay tests/replays/ten-minutes.orr
	@./build-bench/orbels-sim --dir build-bench/sim --bench --hashes build-bench/sim/hashes \
		--replay tests/replays/ten-minutes.orr

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD) build-sanitize build-fuzz build-bench
