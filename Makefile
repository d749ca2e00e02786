# Two commands do all set-up on a fresh Debian machine:
#   make run    install what is missing, build, play the sample game headless (the
#               runner taps the login window's start button, as a player would)
#   make test   install what is missing, build with sanitizers, run every test
#   make bench  build the benchmarks, run every one, print the table of figures and aims
#               (BENCH_OPTS=--quick: each once, briefly, as CI does)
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

ifeq ($(GAME_SERVER),1)
# make run GAME_SERVER=1: the same run with a game server, the demo echo server
# on 127.0.0.1 (a free port) in the background, stopped when the run ends.
run: build
	@set -e; out=$(BUILD)/release; rm -f $$out/echo-server.port; \
	$$out/apps/echo-server/echo-server --port-file $$out/echo-server.port --seconds 600 & echo_pid=$$!; \
	trap 'kill $$echo_pid 2>/dev/null || true; wait $$echo_pid 2>/dev/null || true' EXIT; \
	for i in $$(seq 100); do [ -f $$out/echo-server.port ] && break; sleep 0.1; done; \
	port=$$(cat $$out/echo-server.port); \
	$$out/apps/lumara/lumara --device $$out/device --packaged $$out/sample/packaged \
	  --builtin $$out/sample/builtin --seconds $(RUN_SECONDS) --click Btn_Start --game-server 127.0.0.1:$$port
else
run: build
	$(BUILD)/release/apps/lumara/lumara --device $(BUILD)/release/device \
	  --packaged $(BUILD)/release/sample/packaged --builtin $(BUILD)/release/sample/builtin --seconds $(RUN_SECONDS) \
	  --click Btn_Start
endif

test: deps
	cmake -S . -B $(BUILD)/asan $(GEN) -DCMAKE_BUILD_TYPE=Debug -DLUMARA_SANITIZE=ON -DLUMARA_TESTS=ON
	cmake --build $(BUILD)/asan -j $(JOBS)
	cd $(BUILD)/asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS) -LE tsan-only
	cmake -S . -B $(BUILD)/tsan $(GEN) -DCMAKE_BUILD_TYPE=Debug -DLUMARA_TSAN=ON -DLUMARA_TESTS=ON
	cmake --build $(BUILD)/tsan -j $(JOBS) --target tsan_tests
	cd $(BUILD)/tsan && TSAN_OPTIONS="halt_on_error=1 suppressions=$(CURDIR)/tests/tsan.supp" ctest --output-on-failure -j $(JOBS) -L threads

tsan: deps
	cmake -S . -B $(BUILD)/tsan $(GEN) -DCMAKE_BUILD_TYPE=Debug -DLUMARA_TSAN=ON -DLUMARA_TESTS=ON
	cmake --build $(BUILD)/tsan -j $(JOBS) --target tsan_tests
	cd $(BUILD)/tsan && TSAN_OPTIONS="halt_on_error=1 suppressions=$(CURDIR)/tests/tsan.supp" ctest --output-on-failure -j $(JOBS) -L threads

bench: deps
	cmake -S . -B $(BUILD)/bench $(GEN) -DCMAKE_BUILD_TYPE=Release -DLUMARA_TESTS=OFF -DLUMARA_BENCH=ON
	cmake --build $(BUILD)/bench -j $(JOBS)
	python3 scripts/run-benchmarks $(BENCH_OPTS) $(BUILD)/bench --benchmark_min_time=0.05

fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(BUILD)/fuzz $(GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DLUMARA_SANITIZE=ON -DLUMARA_LIBFUZZER=ON -DLUMARA_TESTS=ON
	cmake --build $(BUILD)/fuzz -j $(JOBS) --target fuzz_targets

format:
	find src tests bench fuzz tools apps -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD)
