# Every target sets up what it needs on a fresh Debian machine first.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps configure build test test-sanitize fuzz run bench clean

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	cmake --preset default

build: configure
	cmake --build --preset default -j $(JOBS)

# The plain run first, then the same tests under the sanitizers, then a
# bounded run of each fuzz target.
test: build
	ctest --preset default -j $(JOBS)
	$(MAKE) --no-print-directory test-sanitize
	$(MAKE) --no-print-directory fuzz

test-sanitize: deps
	cmake --preset sanitize
	cmake --build --preset sanitize -j $(JOBS)
	ctest --preset sanitize -j $(JOBS)

fuzz: deps
	JOBS=$(JOBS) bash fuzz/run.sh

run: build
	@bash scripts/run.sh

bench: deps
	cmake --preset bench
	cmake --build --preset bench -j $(JOBS)
	./build-bench/bin/texmap-bench

clean:
	rm -rf build build-sanitize build-bench build-fuzz
