# The two set-up commands: `make run` and `make test`. Both install what is missing first.
BUILD_DIR ?= build
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=Release
# The sanitized build lives apart, so that `make test` keeps its own fast build.
SANITIZE_BUILD_DIR ?= build-sanitize
SANITIZE_CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DBRENLO_SANITIZE=ON

.PHONY: deps configure build run test sanitize bench clean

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

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_BUILD_DIR)
