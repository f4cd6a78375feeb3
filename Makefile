# The two commands of the README: `make run` and `make test`.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

.PHONY: setup build run test clean

setup:
	@tools/setup.sh

build: setup
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@tools/run_suite.sh $(BUILD_DIR)

test: build
	tools/run_tests.sh $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR)
