# Two commands do everything on a fresh Debian 12 machine:
#   make demo   installs what is missing, builds, and runs the demo
#   make test   installs what is missing, builds, and runs every test twice:
#               in a normal build and under AddressSanitizer + UBSan
JOBS ?= $(shell nproc)
BUILD ?= build
SANITIZE_BUILD ?= build-asan
PORT ?= 8080

FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60

.PHONY: all setup build demo serve test test-normal test-sanitize bench fuzz docs install clean

all: build

setup:
	./scripts/install-deps.sh

build: setup
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMARBLEWICK_BENCHMARKS=ON
	cmake --build $(BUILD) -j $(JOBS)

# The Unicode demo on the bundled sample: reads examples/UnicodeInput.txt and
# writes UnicodeDemo.swf beside the program.
demo: build
	cd examples && ../$(BUILD)/marblewick demo
	$(BUILD)/marblewick dump $(BUILD)/UnicodeDemo.swf
	@echo
	@echo "Wrote $(BUILD)/UnicodeDemo.swf. To see it played: make serve, then open"
	@echo "http://127.0.0.1:8080/ and click Load Unicode."

serve: build
	cd examples && ../$(BUILD)/marblewick serve --port $(PORT)

test: test-normal test-sanitize

test-normal: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-sanitize: setup
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=Debug -DMARBLEWICK_SANITIZE=ON
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j $(JOBS)

# Every fuzz target for FUZZ_SECONDS each (clang, libFuzzer, ASan + UBSan);
# fails on any finding, which is kept in $(FUZZ_BUILD)/findings.
fuzz: setup
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMARBLEWICK_FUZZ=ON \
		-DMARBLEWICK_SANITIZE=ON -DMARBLEWICK_BENCHMARKS=OFF -DBUILD_TESTING=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	./scripts/run-fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

# API documentation from the headers, in $(BUILD)/docs/html.
docs: build
	cmake --build $(BUILD) --target docs

# The library, its headers, CMake package and pkg-config file, the program
# and the player files, under PREFIX (default /usr/local).
PREFIX ?= /usr/local
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

bench: build
	@for b in $(BUILD)/bench/*_bench; do [ -x "$$b" ] && "$$b"; done; true
	@python3 bench/commands_bench.py $(BUILD)

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD)
