# Every target sets up what it needs on a fresh Debian machine first.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

# Builds of the renderer and its GoogleTest suites without Qt, each with its
# toolchain file in cmake/toolchains/: 64-bit Arm Linux under qemu, Windows
# under wine, WebAssembly under node, and x86-64 with the integer Extended.
PLATFORMS := arm64 windows wasm soft-extended

.PHONY: all deps configure build package test test-valgrind test-package test-sanitize test-platforms \
        $(addprefix test-,$(PLATFORMS)) test-consumer test-web web run-web measure-web fuzz run bench subdivided-table clean

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	cmake --preset default

build: configure
	cmake --build --preset default -j $(JOBS)

# The Debian package of both programs, in build/package/ (the folder holds
# only the newest one).
package: build
	rm -f build/package/*.deb
	cmake --build --preset default --target package

# The plain run first, then the damaged-texture cases under valgrind, the
# Debian package, the other platforms (all four, even when one fails; the
# WebAssembly build runs the renderer tests and golden digests under node), a
# project that includes texmap, the web page in Chromium, the same tests under
# the sanitizers, and a bounded run of each fuzz target.
test: build
	ctest --preset default -j $(JOBS)
	$(MAKE) --no-print-directory test-valgrind
	$(MAKE) --no-print-directory test-package
	$(MAKE) --no-print-directory -k test-platforms
	$(MAKE) --no-print-directory test-consumer
	$(MAKE) --no-print-directory test-web
	$(MAKE) --no-print-directory test-sanitize
	$(MAKE) --no-print-directory fuzz

# The damaged-texture cases of the command-line tests again, with
# texmap-render under valgrind's memcheck: the sanitizers do not see reads of
# uninitialised memory.
test-valgrind: build
	TEXMAP_RENDER_VALGRIND=1 ./build/bin/cli_tests --gtest_filter='CliFaultTest.DamagedTexturesAreRefused'

# The package's files in their places, lintian and the AppStream validator.
test-package: package
	bash tests/package/check_package.sh build/package

test-sanitize: deps
	cmake --preset sanitize
	cmake --build --preset sanitize -j $(JOBS)
	ctest --preset sanitize -j $(JOBS)

test-platforms: $(addprefix test-,$(PLATFORMS))

$(addprefix test-,$(PLATFORMS)): test-%: deps
	cmake --preset $*
	cmake --build --preset $* -j $(JOBS)
	ctest --preset $* -j $(JOBS)

# tests/consumer builds texmap with add_subdirectory and runs one pass.
test-consumer: deps
	cmake -S tests/consumer -B build-consumer -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build-consumer -j $(JOBS)
	./build-consumer/texmap_consumer

# The web page: the native build first, for the texture table it embeds and
# for texmap-render, which the page's tests compare with.
web: build
	cmake --preset web
	cmake --build --preset web -j $(JOBS)

run-web: web
	@echo "texmap in the browser: http://127.0.0.1:8000/ (Ctrl+C ends it)"
	cd build-web/site && python3 -m http.server --bind 127.0.0.1 8000

# Playwright as web/package-lock.json pins it, driving Debian's chromium: it
# downloads no browser of its own.
WEB_TESTS = cd web && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error && \
            JOBS=$(JOBS) npx playwright test

test-web: web
	$(WEB_TESTS) --project page

# Transfer size, load to first frame and the pass in the page against the
# native pass, printed and written to build-web/measurements.txt.
measure-web: web
	$(WEB_TESTS) --project measure

fuzz: deps
	JOBS=$(JOBS) bash fuzz/run.sh

run: build
	@bash scripts/run.sh

bench: deps
	cmake --preset bench
	cmake --build --preset bench -j $(JOBS)
	./build-bench/bin/texmap-bench
	./build-bench/bin/texmap-instruments-bench

# The README's table of the subdivided mode (texel distance to perspective
# and pass time against affine at the default corners), regenerated in place.
subdivided-table: deps
	cmake --preset bench
	cmake --build --preset bench -j $(JOBS) --target texmap-subdivided-table
	bash scripts/subdivided-table.sh

clean:
	rm -rf build build-sanitize build-bench build-fuzz \
	       build-arm64 build-windows build-wasm build-soft build-consumer build-web web/node_modules
