# The front door: every target installs what a fresh Debian 12 machine lacks first.
JOBS ?= $(shell nproc)
BUILD ?= build
TEST_BUILD ?= build-test

.PHONY: setup build demo test bench tsan clean install deb

setup:
	@bash tools/setup
	@bash tools/fetch-assets

build: setup
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DQUIREL_TESTS=OFF >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target quirel quirel_shell_files

# The program, its completion scripts and manual page under PREFIX.
PREFIX ?= /usr/local
install: setup
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DQUIREL_TESTS=OFF >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)
	@cmake --install $(BUILD) --prefix $(PREFIX)

# A Debian package in $(BUILD)/package, for `apt install ./quirel_X.Y.Z_amd64.deb`.
deb: setup
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DQUIREL_TESTS=OFF >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)
	@cd $(BUILD) && cpack -G DEB >/dev/null
	@ls $(BUILD)/package/*.deb

demo: build
	@bash tools/demo $(BUILD)

test: setup
	@cmake -S . -B $(TEST_BUILD) -DCMAKE_BUILD_TYPE=Debug -DQUIREL_SANITIZE=ON >/dev/null
	@cmake --build $(TEST_BUILD) -j $(JOBS)
	@cd $(TEST_BUILD) && ctest --output-on-failure -j $(JOBS)

bench: setup
	@cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DQUIREL_TESTS=OFF -DQUIREL_BENCH=ON >/dev/null
	@cmake --build build-bench -j $(JOBS)
	@bash bench/run build-bench

clean:
	rm -rf $(BUILD) $(TEST_BUILD) build-bench

# Fuzzing: every fuzz target for FUZZ_SECONDS each, from a seed corpus.
FUZZ_SECONDS ?= 60
.PHONY: fuzz
fuzz: setup
	@bash tools/setup-fuzz
	@cmake -S fuzz -B build-fuzz >/dev/null
	@cmake --build build-fuzz -j $(JOBS)
	@bash fuzz/run build-fuzz $(FUZZ_SECONDS)

# The tests whose code runs threads under ThreadSanitizer: the images'
# worker pool, and bind rendering sections side by side.
tsan: setup
	@cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DQUIREL_TSAN=ON >/dev/null
	@cmake --build build-tsan -j $(JOBS) --target test_images test_binder
	@cd build-tsan/tests && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" ./test_images
	@cd build-tsan/tests && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" ./test_binder
