# make run  - build and assemble the bundled example with a full terminal listing
# make test - build and run every test, then again under the sanitizers
BUILD      ?= build
BUILD_SAN  ?= build-sanitize
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all build run test test-plain test-sanitize fuzz clean

all: build

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/v6809 examples/demo -T

test: test-plain test-sanitize

test-plain: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-sanitize:
	cmake -S . -B $(BUILD_SAN) -DCMAKE_BUILD_TYPE=Debug -DV6809_SANITIZE=ON
	cmake --build $(BUILD_SAN) -j $(JOBS)
	ctest --test-dir $(BUILD_SAN) --output-on-failure -j $(JOBS)

fuzz:
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DV6809_SANITIZE=ON -DV6809_FUZZ=ON -DBUILD_TESTING=OFF
	cmake --build build-fuzz -j $(JOBS)
	mkdir -p build-fuzz/corpus-asm build-fuzz/corpus-obj
	cp tests/e2e/*.asm examples/*.asm build-fuzz/corpus-asm/
	./build-fuzz/assembler_fuzz -max_total_time=60 -max_len=4096 build-fuzz/corpus-asm
	./build-fuzz/object_reader_fuzz -max_total_time=60 build-fuzz/corpus-obj

clean:
	rm -rf $(BUILD) $(BUILD_SAN) build-fuzz
