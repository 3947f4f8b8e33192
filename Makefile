# The two commands of the README: `make run` and `make test`.
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)
CMAKE_ARGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: all setup build run test test-sanitize bench soak fuzz package install clean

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

# The Debian package, built by dpkg-buildpackage from a clean copy of the
# tree; the .deb lands in $(BUILD)/.
package: setup
	@JOBS=$(JOBS) packaging/build-deb $(BUILD)

install: build
	@cmake --install $(BUILD) $(if $(PREFIX),--prefix $(PREFIX))

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
