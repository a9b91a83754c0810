# make run  - build and assemble the bundled example with a full terminal listing
#             (its object file goes to build/)
# make test - build and run every test (optimised, warnings as errors), then again without
#             the vector search and under the sanitizers, then fuzz briefly
# make bench - build, then time generated programs of 20,000 and 60,000 lines (bench/);
#              BENCH_ARGS="--macros --conditionals --xref" passes options on; then
#              the simulator on CPU-bound loops, and v6809run on a CRC of 32 KB
BUILD      ?= build
BUILD_SAN  ?= build-sanitize
BUILD_NOSIMD ?= build-nosimd
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)

PREFIX     ?= /usr/local

.PHONY: all build run test test-plain test-nosimd test-sanitize fuzz bench install clean

all: build

# A user's build: fully optimised, warnings not errors (make test turns them on
# in the same build folder, and the setting stays there). The tests are built
# only where GoogleTest is found, so that make install needs none.
build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DV6809_REQUIRE_TESTS=OFF
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/v6809 examples/demo $(BUILD)/demo -T

test: test-plain test-nosimd test-sanitize
	$(MAKE) fuzz FUZZ_SECONDS=20

# The tests must all be there: a missing GoogleTest or Python stops here.
test-plain:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DV6809_WERROR=ON -DV6809_REQUIRE_TESTS=ON
	cmake --build $(BUILD) -j $(JOBS)
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The character search one character at a time (V6809_NO_SIMD), as on a
# processor without SSE2: the same tests must pass.
test-nosimd:
	cmake -S . -B $(BUILD_NOSIMD) -DCMAKE_BUILD_TYPE=Release -DV6809_NO_SIMD=ON -DV6809_WERROR=ON -DV6809_REQUIRE_TESTS=ON
	cmake --build $(BUILD_NOSIMD) -j $(JOBS)
	ctest --test-dir $(BUILD_NOSIMD) --output-on-failure -j $(JOBS)

test-sanitize:
	cmake -S . -B $(BUILD_SAN) -DCMAKE_BUILD_TYPE=Debug -DV6809_SANITIZE=ON -DV6809_WERROR=ON -DV6809_REQUIRE_TESTS=ON
	cmake --build $(BUILD_SAN) -j $(JOBS)
	ctest --test-dir $(BUILD_SAN) --output-on-failure -j $(JOBS)

# The fuzz targets, run for FUZZ_SECONDS each on the seeds of fuzz/seeds and
# seeds made from the fixtures; FUZZ_FORK=N runs N processes of each at once.
FUZZ_SECONDS ?= 60
FUZZ_FORK    ?= 0
FUZZ_FLAGS    = -max_total_time=$(FUZZ_SECONDS) -timeout=10 -print_final_stats=1 $(if $(filter-out 0,$(FUZZ_FORK)),-fork=$(FUZZ_FORK))
fuzz:
	@if ! command -v clang++ >/dev/null 2>&1; then echo "fuzz: clang++ not found, fuzzing skipped"; exit 0; fi; \
	set -e; \
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DV6809_SANITIZE=ON -DV6809_FUZZ=ON -DV6809_WERROR=ON -DBUILD_TESTING=OFF; \
	cmake --build build-fuzz -j $(JOBS); \
	mkdir -p build-fuzz/corpus-asm build-fuzz/corpus-obj build-fuzz/corpus-image build-fuzz/corpus-sim build-fuzz/corpus-run; \
	cp -L tests/e2e/*.asm build-fuzz/corpus-asm/; \
	for f in build-fuzz/corpus-asm/*.asm; do \
		./build-fuzz/v6809 -q "$$f" build-fuzz/corpus-obj/$$(basename "$$f" .asm).obj >/dev/null || true; \
	done; \
	cp fuzz/seeds/asm/* build-fuzz/corpus-asm/ 2>/dev/null || true; \
	cp fuzz/seeds/obj/* build-fuzz/corpus-obj/ 2>/dev/null || true; \
	for f in build-fuzz/corpus-obj/*.obj; do \
		for format in srec ihex decb; do \
			./build-fuzz/v6809link --format $$format -o build-fuzz/corpus-image/$$(basename "$$f" .obj).$$format "$$f" 2>/dev/null || true; \
		done; \
	done; \
	cp build-fuzz/corpus-obj/*.obj build-fuzz/corpus-image/ 2>/dev/null || true; \
	printf '%s\n' '{"name":"86 41","initial":{"pc":4096,"a":0,"b":0,"dp":0,"x":0,"y":0,"u":0,"s":512,"cc":80,"ram":[[4096,134],[4097,65]]},"id":"\u00e9"}' \
		>build-fuzz/corpus-image/vector.jsonl; \
	printf '%s\n' '* symbols' 'START EQU $$1000' 'LOOP EQU 1003H ; loop' >build-fuzz/corpus-image/symbols.sym; \
	cp build-fuzz/corpus-obj/* build-fuzz/corpus-sim/ 2>/dev/null || true; \
	cp fuzz/seeds/run/* build-fuzz/corpus-run/ 2>/dev/null || true; \
	./build-fuzz/assembler_fuzz $(FUZZ_FLAGS) -max_len=4096 build-fuzz/corpus-asm; \
	./build-fuzz/object_reader_fuzz $(FUZZ_FLAGS) build-fuzz/corpus-obj; \
	./build-fuzz/linker_fuzz $(FUZZ_FLAGS) build-fuzz/corpus-obj; \
	./build-fuzz/image_loader_fuzz $(FUZZ_FLAGS) build-fuzz/corpus-image; \
	./build-fuzz/sim_fuzz $(FUZZ_FLAGS) -max_len=8192 build-fuzz/corpus-sim; \
	./build-fuzz/run_tool_fuzz $(FUZZ_FLAGS) -max_len=4096 build-fuzz/corpus-run; \
	mkdir -p build-fuzz/corpus-expr; \
	cp fuzz/seeds/expr/* build-fuzz/corpus-expr/; \
	./build-fuzz/expr_shortcuts_fuzz $(FUZZ_FLAGS) build-fuzz/corpus-expr

# The programs into PREFIX/bin, the manual pages into PREFIX/share/man/man1.
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# Not part of make test: it measures, it does not check.
bench: build
	python3 bench/run_bench.py --assembler $(BUILD)/v6809 --work $(BUILD)/bench $(BENCH_ARGS)
	cmake --build $(BUILD) -j $(JOBS) --target sim_bench
	./$(BUILD)/sim_bench
	python3 bench/run_sim_bench.py --bin $(BUILD) --work $(BUILD)/bench

clean:
	rm -rf $(BUILD) $(BUILD_SAN) $(BUILD_NOSIMD) build-fuzz
