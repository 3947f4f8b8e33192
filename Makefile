# The two commands of the README: `make run` and `make test`.
BUILD      ?= build
ASAN_BUILD ?= build-asan
WEB_BUILD  ?= build-web
WEB_TREE   ?= build-web-tree
WEB_PORT   ?= 8000
JOBS       ?= $(shell nproc)
CMAKE_ARGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: all setup build run test test-sanitize bench soak fuzz package install clean web web-serve

all: build

setup:
	@scripts/setup

build: setup
	@cmake -S . -B $(BUILD) $(CMAKE_ARGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@$(BUILD)/src/tallywick $(ARGS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The same tests under AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize: setup
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DTALLYWICK_SANITIZE=ON -DTALLYWICK_BENCH=OFF >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	@bench/run $(BUILD)

# The long soak: thousands of sheets on the test machine, with peak memory.
soak: build
	@cd $(BUILD) && TALLYWICK_SOAK_SHEETS=10000 ctest --output-on-failure -R soak -V

# Each fuzz target for a bounded time (FUZZ_SECONDS, a minute by default).
fuzz: setup
	@fuzz/run $(FUZZ_SECONDS)

package: build
	@cd $(BUILD) && cpack -G DEB

install: build
	@cmake --install $(BUILD) $(if $(PREFIX),--prefix $(PREFIX))

# The web page's static files in $(WEB_BUILD), built with Debian's emscripten.
web: setup
	@emcmake cmake -S . -B $(WEB_TREE) -DTALLYWICK_WEB_OUTPUT=$(CURDIR)/$(WEB_BUILD) >/dev/null
	@cmake --build $(WEB_TREE) -j $(JOBS)

# Serves the page to this machine alone.
web-serve: web
	@echo "Tallywick's page: http://127.0.0.1:$(WEB_PORT)/  (Ctrl+C stops the server)"
	@python3 -m http.server --bind 127.0.0.1 --directory $(WEB_BUILD) $(WEB_PORT)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(WEB_BUILD) $(WEB_TREE)
