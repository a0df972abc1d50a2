# Vigilox: `make run` builds and starts the guard from the user's copy,
# `make test` builds and runs every test. Both install missing Debian
# packages first when run as root, or print the apt-get line to run.

# libncurses-dev: ncursesw for the benchmarks' comparison, and the terminfo
# library (tinfo) that the tests hold the terminal host's own reader of the
# bce flag against. libpng-dev and console-data: PNG pictures of screens,
# drawn with console-data's 8x16 font, which is read at run time. dpkg-dev
# (dpkg-buildflags, dpkg-shlibdeps) and lintian: `make package` and the
# package's tests.
PACKAGES := cmake g++ make pkg-config libgtest-dev libgmock-dev libbenchmark-dev \
            libsodium-dev libsdl2-2.0-0 libvterm-dev libncurses-dev clang libclang-rt-14-dev \
            screen tmux man-db libpng-dev console-data lintian dpkg-dev
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD := build
ASAN_BUILD := build-asan
FUZZ_BUILD := build-fuzz
PACKAGE_BUILD := build-package
FUZZ_SECONDS ?= 20
PREFIX ?= /usr/local

.PHONY: all deps build run test unit asan fuzz bench docs install package clean

all: build

deps:
	@missing=""; \
	for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "Installing:$$missing"; \
	    apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y $$missing || exit 1; \
	  else \
	    echo "Missing packages. Run:"; \
	    echo "  sudo apt-get update && sudo apt-get install -y$$missing"; \
	    exit 1; \
	  fi; \
	fi

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

# Builds only the launcher and the distribution directory it copies from,
# and starts the launcher: the guard from the user's own copy on drive C.
run: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target dist vx_launcher
	./$(BUILD)/vigilox

# Every test: the normal build, the AddressSanitizer/UBSan build, and the
# fuzz targets for a bounded time.
test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory asan fuzz

unit: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -L 'unit|scenario'

asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Asan
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS)

fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=Debug \
	  -DVX_BUILD_TESTS=OFF -DVX_BUILD_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	@set -e; for f in $(FUZZ_BUILD)/tests/fuzz/fuzz_*; do \
	  [ -x "$$f" ] || continue; \
	  dict=tests/fuzz/$$(basename "$$f").dict; opts=""; [ -f "$$dict" ] && opts="-dict=$$dict"; \
	  echo "fuzzing $$f for $(FUZZ_SECONDS) s"; \
	  log="$$f.log"; rc=0; \
	  "$$f" -max_total_time=$(FUZZ_SECONDS) -rss_limit_mb=2048 -print_final_stats=1 $$opts > "$$log" 2>&1 || rc=$$?; \
	  if [ $$rc -ne 0 ]; then tail -n 60 "$$log"; echo "$$f failed ($$rc)"; exit $$rc; fi; \
	  tail -n 3 "$$log"; \
	done

# Every benchmark program; bench_performance_report writes docs/performance.md.
bench: build
	@for b in $(BUILD)/bench/bench_*; do [ -x "$$b" ] && "$$b"; done

# The pictures of the programs in docs/pictures/, drawn again by the
# programs themselves on the headless PC (the pictures test fails until
# they are, once a screen they show has changed).
docs: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target docs

# The launcher, vxboot, vxscreens, the distribution, the man pages and the
# docs under PREFIX (DESTDIR, when set, is put in front of every path).
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# The Debian package build/vigilox_VERSION_ARCH.deb: a Release build of its
# own in build-package/ with dpkg-buildflags' hardening flags, stripped
# programs, made by CPack (packaging/make_package.sh).
package: deps
	sh packaging/make_package.sh . $(PACKAGE_BUILD) $(BUILD) $(JOBS)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(PACKAGE_BUILD)
