# The two set-up commands: `make run` and `make test`. Both install what is missing first.
BUILD_DIR ?= build
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=Release
# The sanitized build lives apart, so that `make test` keeps its own fast build.
SANITIZE_BUILD_DIR ?= build-sanitize
SANITIZE_CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DBRENLO_SANITIZE=ON
# Seconds that `make fuzz` runs each fuzz target for.
FUZZ_SECONDS ?= 60

.PHONY: deps configure build run test sanitize bench fuzz clean

deps:
	scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD_DIR)

run: build
	$(BUILD_DIR)/brenlo

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j2

# The whole suite again, built with AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer.
sanitize: deps
	cmake -S . -B $(SANITIZE_BUILD_DIR) -G Ninja $(SANITIZE_CMAKE_FLAGS)
	cmake --build $(SANITIZE_BUILD_DIR) --target brenlo brenlo_tests
	ctest --test-dir $(SANITIZE_BUILD_DIR) --output-on-failure -j2

bench: build
	scripts/run-benchmarks $(BUILD_DIR)

# The record decoders under libFuzzer (clang, ASan, UBSan), each target for FUZZ_SECONDS; not part of
# `make test`.
fuzz: deps
	FUZZ_SECONDS=$(FUZZ_SECONDS) scripts/run-fuzz

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_BUILD_DIR) build-fuzz
