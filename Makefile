# Orbels: the two commands of the README (run, test) and the developer targets.
# Every target installs missing Debian packages first through scripts/install-deps.

BUILD    ?= build
WEB      ?= build-web
WEB_PORT ?= 8025
JOBS     ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX   ?= /usr/local
FUZZ_SECONDS ?= 20

.PHONY: run test check bench install deps test-deps configure build web web-serve clean format

run: build
	./$(BUILD)/orbels

deps:
	@scripts/install-deps

test-deps:
	@scripts/install-deps --test

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=$(PREFIX) \
		-DORBELS_WEB_SITE=$(abspath $(WEB)) > /dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# With Chromium installed the page is built too, and tested in the browser.
test: test-deps build
	@if command -v chromium > /dev/null; then $(MAKE) --no-print-directory web; fi
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The web page (Emscripten, its own configuration): $(WEB)/ gets orbels.html,
# orbels.js, orbels.wasm and sounds/. The JavaScript optimiser needs Debian's acorn.
web:
	@scripts/install-deps --web
	@NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B $(WEB)/cmake -DCMAKE_BUILD_TYPE=Release \
		-DORBELS_WEB_SITE=$(abspath $(WEB)) > /dev/null
	@NODE_PATH=/usr/share/nodejs cmake --build $(WEB)/cmake -j $(JOBS)

# Serves the page on 127.0.0.1 and prints its address.
web-serve: web
	scripts/serve-web $(WEB) --port $(WEB_PORT)

# Sanitizer build of the tests, then every fuzz target for a short while.
check: deps
	scripts/check-layers
	cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DORBELS_SANITIZE=ON -DORBELS_BENCH=OFF -DORBELS_SDL=OFF \
		-DORBELS_WEB_TEST=OFF > /dev/null
	cmake --build build-sanitize -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		ctest --test-dir build-sanitize --output-on-failure -j $(JOBS)
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORBELS_FUZZ=ON -DORBELS_BENCH=OFF -DORBELS_SDL=OFF -DORBELS_TESTS=OFF > /dev/null
	cmake --build build-fuzz -j $(JOBS)
	scripts/run-fuzzers build-fuzz $(FUZZ_SECONDS)

bench: build
	./$(BUILD)/orbels_bench

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD) $(WEB) build-sanitize build-fuzz

# The one formatting style of .clang-format, applied to every tracked source.
format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i
