# Two commands do everything on a fresh Debian 12 machine:
#   make demo   installs what is missing, builds, and runs the demo
#   make test   installs what is missing, builds, and runs every test twice:
#               in a normal build and under AddressSanitizer + UBSan
JOBS ?= $(shell nproc)
BUILD ?= build
SANITIZE_BUILD ?= build-asan
DEMO_DIR ?= out

.PHONY: all setup build demo test test-normal test-sanitize bench clean

all: build

setup:
	./scripts/install-deps.sh

build: setup
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMARBLEWICK_BENCHMARKS=ON
	cmake --build $(BUILD) -j $(JOBS)

demo: build
	mkdir -p $(DEMO_DIR)
	$(BUILD)/marblewick example --output-dir $(DEMO_DIR)
	$(BUILD)/marblewick dump $(DEMO_DIR)/example-compressed.swf
	@echo "The movies are in $(DEMO_DIR)/; 'build/marblewick dump FILE --json' shows one as JSON."

test: test-normal test-sanitize

test-normal: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-sanitize: setup
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=Debug -DMARBLEWICK_SANITIZE=ON
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j $(JOBS)

bench: build
	@for b in $(BUILD)/bench/*_bench; do [ -x "$$b" ] && "$$b"; done; true

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(DEMO_DIR)
