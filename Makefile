# Two commands do all set-up on a fresh Debian machine:
#   make run    install what is missing, build, play the sample game headless
#   make test   install what is missing, build with sanitizers, run every test
JOBS ?= $(shell nproc)
RUN_SECONDS ?= 5
BUILD := build
GEN := -G Ninja

.PHONY: deps build run test bench fuzz tsan format clean

deps:
	@bash scripts/install-deps

$(BUILD)/release/build.ninja: | deps
	cmake -S . -B $(BUILD)/release $(GEN) -DCMAKE_BUILD_TYPE=Release -DLUMARA_TESTS=OFF

build: deps $(BUILD)/release/build.ninja
	cmake --build $(BUILD)/release -j $(JOBS)

run: build
	$(BUILD)/release/apps/lumara/lumara --device $(BUILD)/release/device \
	  --packaged $(BUILD)/release/sample/packaged --builtin $(BUILD)/release/sample/builtin --seconds $(RUN_SECONDS)

test: deps
	cmake -S . -B $(BUILD)/asan $(GEN) -DCMAKE_BUILD_TYPE=Debug -DLUMARA_SANITIZE=ON -DLUMARA_TESTS=ON
	cmake --build $(BUILD)/asan -j $(JOBS)
	cd $(BUILD)/asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS) -LE tsan-only
	cmake -S . -B $(BUILD)/tsan $(GEN) -DCMAKE_BUILD_TYPE=Debug -DLUMARA_TSAN=ON -DLUMARA_TESTS=ON
	cmake --build $(BUILD)/tsan -j $(JOBS) --target tsan_tests
	cd $(BUILD)/tsan && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -j $(JOBS) -L threads

tsan: deps
	cmake -S . -B $(BUILD)/tsan $(GEN) -DCMAKE_BUILD_TYPE=Debug -DLUMARA_TSAN=ON -DLUMARA_TESTS=ON
	cmake --build $(BUILD)/tsan -j $(JOBS) --target tsan_tests
	cd $(BUILD)/tsan && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -j $(JOBS) -L threads

bench: deps
	cmake -S . -B $(BUILD)/bench $(GEN) -DCMAKE_BUILD_TYPE=Release -DLUMARA_TESTS=OFF -DLUMARA_BENCH=ON
	cmake --build $(BUILD)/bench -j $(JOBS)
	@for b in $$(find $(BUILD)/bench/bench -maxdepth 3 -type f -executable -name 'bench_*' | sort); do \
	  echo "== $$b"; $$b --benchmark_min_time=0.05 || exit 1; done

fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(BUILD)/fuzz $(GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DLUMARA_SANITIZE=ON -DLUMARA_LIBFUZZER=ON -DLUMARA_TESTS=ON
	cmake --build $(BUILD)/fuzz -j $(JOBS) --target fuzz_targets

format:
	find src tests bench fuzz tools apps -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD)
