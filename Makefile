# make run  - build and assemble the bundled example with a full terminal listing
# make test - build and run every test (optimised, warnings as errors), then again under
#             the sanitizers, then fuzz briefly
# make bench - build, then time generated programs of 20,000 and 60,000 lines (bench/);
#              BENCH_ARGS="--macros --conditionals --xref" passes options on
BUILD      ?= build
BUILD_SAN  ?= build-sanitize
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all build run test test-plain test-sanitize fuzz bench clean

all: build

# A user's build: fully optimised, warnings not errors (make test turns them on
# in the same build folder, and the setting stays there).
build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/v6809 examples/demo -T

test: test-plain test-sanitize
	$(MAKE) fuzz FUZZ_SECONDS=20

test-plain:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DV6809_WERROR=ON
	cmake --build $(BUILD) -j $(JOBS)
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-sanitize:
	cmake -S . -B $(BUILD_SAN) -DCMAKE_BUILD_TYPE=Debug -DV6809_SANITIZE=ON -DV6809_WERROR=ON
	cmake --build $(BUILD_SAN) -j $(JOBS)
	ctest --test-dir $(BUILD_SAN) --output-on-failure -j $(JOBS)

# The fuzz targets, run for FUZZ_SECONDS each on seeds made from the fixtures.
FUZZ_SECONDS ?= 60
fuzz:
	@if ! command -v clang++ >/dev/null 2>&1; then echo "fuzz: clang++ not found, fuzzing skipped"; exit 0; fi; \
	set -e; \
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DV6809_SANITIZE=ON -DV6809_FUZZ=ON -DV6809_WERROR=ON -DBUILD_TESTING=OFF; \
	cmake --build build-fuzz -j $(JOBS); \
	mkdir -p build-fuzz/corpus-asm build-fuzz/corpus-obj; \
	cp -L tests/e2e/*.asm build-fuzz/corpus-asm/; \
	for f in build-fuzz/corpus-asm/*.asm; do \
		./build-fuzz/v6809 -q "$$f" build-fuzz/corpus-obj/$$(basename "$$f" .asm).obj >/dev/null || true; \
	done; \
	./build-fuzz/assembler_fuzz -max_total_time=$(FUZZ_SECONDS) -max_len=4096 -timeout=10 -print_final_stats=1 build-fuzz/corpus-asm; \
	./build-fuzz/object_reader_fuzz -max_total_time=$(FUZZ_SECONDS) -timeout=10 -print_final_stats=1 build-fuzz/corpus-obj

# Not part of make test: it measures, it does not check.
bench: build
	python3 bench/run_bench.py --assembler $(BUILD)/v6809 --work $(BUILD)/bench $(BENCH_ARGS)

clean:
	rm -rf $(BUILD) $(BUILD_SAN) build-fuzz
