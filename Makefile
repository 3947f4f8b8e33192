# The two commands of the README: `make run` and `make test`.
BUILD      ?= build
ASAN_BUILD ?= build-asan
# Settings for CMake (e.g. CMAKE_ARGS=-DCMAKE_BUILD_TYPE=Debug); the build
# type is RelWithDebInfo when none is named.
CMAKE_ARGS ?=
WEB_BUILD  ?= build-web
WEB_TREE   ?= build-web-tree
WEB_PORT   ?= 8000
export JOBS ?= $(shell nproc)

.PHONY: all setup setup-test build build-tests run test test-sanitize bench soak fuzz package install clean web web-serve

all: build

# What building and running the drill needs; the tests' tools come with
# setup-test.
setup:
	@scripts/setup run

setup-test:
	@scripts/setup test

# The program alone. A build folder made here leaves the tests out, so their
# tools need not be installed; one that `make test` made keeps them.
build: setup
	@scripts/build $(BUILD) --initial -DBUILD_TESTING=OFF $(CMAKE_ARGS) --target tallywick

build-tests: setup-test
	@scripts/build $(BUILD) -DBUILD_TESTING=ON $(CMAKE_ARGS)

run: build
	@$(BUILD)/src/tallywick $(ARGS)

test: build-tests
	@scripts/test $(BUILD)

# The same tests under AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize: setup-test
	@scripts/build $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=ON -DTALLYWICK_SANITIZE=ON -DTALLYWICK_BENCH=OFF
	@scripts/test $(ASAN_BUILD)

bench: build-tests
	@bench/run $(BUILD)

# The long soak: thousands of sheets on the test machine, with peak memory.
soak: build-tests
	@cd $(BUILD) && TALLYWICK_SOAK_SHEETS=10000 ctest --output-on-failure -R soak -V

# Each fuzz target for a bounded time (FUZZ_SECONDS, a minute by default).
fuzz: setup-test
	@fuzz/run $(FUZZ_SECONDS)

# The Debian package, built by dpkg-buildpackage from a clean copy of the
# tree; the .deb lands in $(BUILD)/.
package: setup-test
	@JOBS=$(JOBS) packaging/build-deb $(BUILD)

install: setup
	@scripts/build $(BUILD) --initial -DBUILD_TESTING=OFF $(CMAKE_ARGS)
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD) $(if $(PREFIX),--prefix $(PREFIX))

# The web page's static files in $(WEB_BUILD), built with Debian's emscripten.
web: setup-test
	@emcmake cmake -S . -B $(WEB_TREE) -DCMAKE_BUILD_TYPE=MinSizeRel -DTALLYWICK_WEB_OUTPUT=$(CURDIR)/$(WEB_BUILD) >/dev/null
	@cmake --build $(WEB_TREE) -j $(JOBS)

# Serves the page to this machine alone, compressed as a static host sends it.
web-serve: web
	@python3 web/serve.py $(WEB_BUILD) $(WEB_PORT)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(WEB_BUILD) $(WEB_TREE)
