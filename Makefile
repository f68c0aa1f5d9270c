# Orbels: the two commands of the README (run, test) and the developer targets.
# Each target first installs the Debian packages it needs through
# scripts/install-deps: `run` only what building and playing takes, `test`
# also the test, sanitizer and fuzzer tools (DEPS=skip skips the step).
# build/ is one configuration: `run` configures it without tests when it is
# new and builds only the game and its data; `test` turns the tests on in the
# same folder and builds everything, so nothing is built twice.

BUILD    ?= build
WEB      ?= build-web
WEB_PORT ?= 8025
JOBS     ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX   ?= /usr/local
FUZZ_SECONDS ?= 20
# DEPS=skip: the packages are provided some other way. V=1: show every command.
DEPS     ?=
V        ?=

MAKEFLAGS += --no-print-directory
# Each target drives a parallel build of its own (JOBS); make -j running two
# goals side by side (make -j clean test) would configure, build or remove
# the same folder at once, so the goals run one after the other.
.NOTPARALLEL:
ifeq ($(DEPS),skip)
export ORBELS_SKIP_DEPS := 1
endif
# Quiet builds: compiler warnings and errors only, no progress lines. The
# same whatever V is: these settings are written into every target's rules,
# so a change would link and generate again all that is built. V=1 has the
# build show its commands instead, in a folder configured before as well
# (a name of its own: CMake's makefiles read VERBOSE from the environment).
QUIET    := -DCMAKE_RULE_MESSAGES=OFF -DCMAKE_TARGET_MESSAGES=OFF -DCMAKE_VERBOSE_MAKEFILE=OFF
VERBOSE_BUILD := $(if $(V),--verbose)
CONFIGURE = cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(QUIET)
# Runs a configure step with its output in a log, shown only when it fails.
logged    = mkdir -p $(dir $(2)) && { $(1) > $(2) 2>&1 || { cat $(2); exit 1; }; }
say       = @printf '%s\n' "$(1)"
# A folder counts as configured once CMake has generated it: a configure
# that failed or was stopped leaves CMakeCache.txt and CMakeFiles/ without
# cmake_install.cmake, and building there would only fail for want of a Makefile.
configured = [ -f "$(1)/cmake_install.cmake" ]
checking  = $(if $(filter skip,$(DEPS)),Not checking the packages (DEPS=skip),Checking the packages for $(1))

.PHONY: run game deps configure build test web web-serve check release bench install uninstall package clean format

run: game
	$(call say,Starting $(BUILD)/orbels)
	@"$(BUILD)/orbels"

# The game and its data (sounds, icons); a new build/ leaves the tests out.
define build-game
	@if ! $(call configured,$(BUILD)); then \
	  printf '%s\n' "Configuring $(BUILD)/ (the game only)"; \
	  $(call logged,$(CONFIGURE) -DORBELS_TESTS=OFF -DORBELS_BENCH=OFF,$(BUILD)/configure.log); \
	fi
	$(call say,Building the game)
	@cmake --build $(BUILD) $(VERBOSE_BUILD) -j $(JOBS) --target orbels
endef

game:
	$(call say,$(call checking,building and running))
	@scripts/install-deps run
	$(build-game)

# Everything: the packages of the test set, build/ with the tests, all targets.
deps:
	$(call say,$(call checking,building and testing))
	@scripts/install-deps test

configure: deps
	$(call say,Configuring $(BUILD)/ with the tests)
	@$(call logged,$(CONFIGURE) -DORBELS_TESTS=ON -DORBELS_BENCH=ON -DORBELS_WEB_SITE="$(abspath $(WEB))",$(BUILD)/configure.log)

build: configure
	$(call say,Building the game with all tools and tests)
	@cmake --build $(BUILD) $(VERBOSE_BUILD) -j $(JOBS)

# With Chromium installed the page is built too, and tested in the browser.
test: build
	@if command -v chromium > /dev/null; then $(MAKE) web DEPS=skip; fi
	$(call say,Running the tests)
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The web page, Emscripten's own configuration in $(WEB)/cmake/: $(WEB)/ gets
# orbels.html, orbels.js, orbels.wasm and sounds/. Emscripten's JavaScript
# optimiser loads the acorn module, which Debian keeps in /usr/share/nodejs.
web: export NODE_PATH := /usr/share/nodejs
web:
	$(call say,$(call checking,the web page))
	@scripts/install-deps web
	@if ! $(call configured,$(WEB)/cmake); then \
	  printf '%s\n' "Configuring $(WEB)/cmake/ (Emscripten)"; \
	  $(call logged,emcmake cmake -S . -B $(WEB)/cmake -DCMAKE_BUILD_TYPE=Release \
	    -DORBELS_WEB_SITE="$(abspath $(WEB))" $(QUIET),$(WEB)/configure.log); \
	fi
	$(call say,Building the web page in $(WEB)/)
	@cmake --build $(WEB)/cmake $(VERBOSE_BUILD) -j $(JOBS)

# Serves the page on 127.0.0.1 and prints its address.
web-serve: web
	@scripts/serve-web $(WEB) --port $(WEB_PORT)

# The layers and the format checked, a sanitizer build of the tests, then
# every fuzz target for a short while. The sources are listed before the
# format check: piped, a git that fails (no checkout) would hand clang-format
# no file at all, and the check would pass having looked at nothing. So would
# an empty list, which a git above the tree gives where it tracks none of it
# (an archive unpacked inside another checkout, a home kept in git).
check: deps
	scripts/check-layers
	sources=$$(git ls-files '*.cpp' '*.h') && \
	  { [ -n "$$sources" ] || { echo "make check: git tracks no source here to check the format of" >&2; exit 1; }; } && \
	  clang-format --dry-run --Werror $$sources
	cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DORBELS_SANITIZE=ON -DORBELS_BENCH=OFF -DORBELS_SDL=OFF -DORBELS_WEB_TEST=OFF $(QUIET) > /dev/null
	cmake --build build-sanitize $(VERBOSE_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		ctest --test-dir build-sanitize --output-on-failure -j $(JOBS)
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORBELS_FUZZ=ON -DORBELS_BENCH=OFF -DORBELS_SDL=OFF -DORBELS_TESTS=OFF $(QUIET) > /dev/null
	cmake --build build-fuzz $(VERBOSE_BUILD) -j $(JOBS)
	scripts/run-fuzzers build-fuzz $(FUZZ_SECONDS)

# The release build (GCC -O3) and its tests; CI then wants the golden games to
# replay to the same pictures from it, the normal build and the Clang fuzz build.
release: deps
	cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DORBELS_BENCH=OFF -DORBELS_WEB_TEST=OFF $(QUIET) > /dev/null
	cmake --build build-release $(VERBOSE_BUILD) -j $(JOBS)
	ctest --test-dir build-release --output-on-failure -j $(JOBS)

# The benchmarks in a release build of their own, build-bench/; each figure
# of the game is reported beside a memcpy of the play field timed in the same
# run (x_memcpy), and so is a pass of orbels-sim on the ten-minute recording,
# without and with --hashes.
bench: deps
	$(call say,Configuring build-bench/ (release))
	@$(call logged,cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DORBELS_TESTS=OFF -DORBELS_SDL=OFF -DORBELS_BENCH=ON -DORBELS_WEB_TEST=OFF $(QUIET),build-bench/configure.log)
	@cmake --build build-bench $(VERBOSE_BUILD) -j $(JOBS) --target orbels_bench orbels-sim
	./build-bench/orbels_bench
	@mkdir -p build-bench/sim
	./build-bench/orbels-sim --dir build-bench/sim --bench --replay tests/replays/ten-minutes.orr
	./build-bench/orbels-sim --dir build-bench/sim --bench --hashes build-bench/sim/hashes \
		--replay tests/replays/ten-minutes.orr

# Installs into PREFIX without touching build/'s configuration, and keeps a
# manifest there so that `make uninstall PREFIX=...` removes exactly that.
# DESTDIR=... stages the tree under it instead; install-tree reads it from
# the environment, where make puts a variable given on its command line.
install: game
	$(call say,Installing into $(DESTDIR)$(PREFIX))
	@scripts/install-tree "$(BUILD)" "$(PREFIX)"

uninstall:
	$(call say,Removing the installed game from $(DESTDIR)$(PREFIX))
	@scripts/install-tree --uninstall "$(PREFIX)"

# The package of an earlier version goes first: left in the folder, it too
# would be named by apt install ./build/orbels_*.deb, and apt installs the
# highest version it is given, which after checking out an older commit is
# not the package just made.
package:
	$(call say,$(call checking,building and packaging))
	@scripts/install-deps package
	$(build-game)
	$(call say,Packaging $(BUILD)/orbels_*.deb)
	@rm -f $(BUILD)/orbels_*.deb
	@cd $(BUILD) && $(call logged,cpack -G DEB,cpack.log)
	@ls $(BUILD)/orbels_*.deb

clean:
	rm -rf $(BUILD) $(WEB) build-sanitize build-fuzz build-release build-bench

# The one formatting style of .clang-format, applied to every tracked source.
format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i
