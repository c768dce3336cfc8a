# The front door: every target installs what a fresh Debian 12 machine lacks first.
JOBS ?= $(shell nproc)
BUILD ?= build
TEST_BUILD ?= build-test

.PHONY: setup build demo test bench tsan clean

setup:
	@bash tools/setup
	@bash tools/fetch-assets

build: setup
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DQUIREL_TESTS=OFF >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target quirel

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
