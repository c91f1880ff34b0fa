# Entry points: `make run` builds the program alone and starts it, `make test`
# builds everything and runs every test, `make bench` runs the benchmarks.
# Each target first installs whatever Debian packages it is missing: `make run`
# only what building and running the program need, `make test` the test beds
# as well (see scripts/install-deps.sh).
BUILD ?= build
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
PREFIX ?= /usr/local
# A build folder configured for the program alone: no tests, no benchmarks,
# so that neither their libraries nor their build time are needed.
PROGRAM_ONLY = -DBUILD_TESTING=OFF -DVEKTA_BENCHMARKS=OFF

.PHONY: all deps configure build run test bench bench-long kill-test sigterm-test clean install uninstall package install-autostart uninstall-autostart sanitize fuzz

all: build

deps:
	@scripts/install-deps.sh test

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) -DBUILD_TESTING=ON -DVEKTA_BENCHMARKS=ON >/dev/null

build: configure
	@cmake --build $(BUILD)

# Only the program and what it needs (its sound cues): no tests, no benchmarks.
# Ctrl-C ends the clock, and `make run` with it, as the way to stop it: the
# script takes the terminal's Ctrl-C for itself (see run-clock.sh).
run:
	@scripts/install-deps.sh run
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) $(PROGRAM_ONLY) >/dev/null
	@cmake --build $(BUILD) --target vekta-dezez
	@scripts/run-clock.sh $(BUILD)/vekta-dezez

test: build
	@cd $(BUILD) && ctest --output-on-failure --timeout 600
	@$(MAKE) --no-print-directory sanitize

# A simulated week of the clock's timers under AddressSanitizer,
# UndefinedBehaviorSanitizer and LeakSanitizer, in a build folder of its own.
SANITIZE_BUILD ?= build-sanitize
SANITIZE_FLAGS = -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all
sanitize: deps
	@cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    "-DCMAKE_CXX_FLAGS=$(SANITIZE_FLAGS)" "-DCMAKE_EXE_LINKER_FLAGS=$(SANITIZE_FLAGS)" >/dev/null
	@cmake --build $(SANITIZE_BUILD) --target long_run_tests
	@ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	    $(SANITIZE_BUILD)/tests/long_run/long_run_tests

# `make fuzz [FUZZ_SECONDS=60]`: each libFuzzer fuzzer that long, built with clang.
FUZZ_SECONDS ?= 60
fuzz:
	@scripts/install-fuzz-deps.sh
	@fuzz/run-fuzzers.sh build-fuzz $(FUZZ_SECONDS)

bench: build
	@scripts/bench.sh $(BUILD)

# `make bench-long [LONG_RUN_SECONDS=600]`: the clock's resident memory while
# its windows are opened and closed over and over (also in `make bench` with
# BENCH_LONG_RUN=1).
LONG_RUN_SECONDS ?= 600
bench-long: build
	@LONG_RUN_SECONDS=$(LONG_RUN_SECONDS) bench/long_run.sh $(BUILD)

# `make kill-test [KILL_TRIES=1000]`: kill -9 against the running program at
# random moments while it writes its settings; after every kill the file must
# hold each set of values whole, old or new. Takes about 25 minutes.
KILL_TRIES ?= 1000
kill-test: build
	@tests/desktop/with-desktop.sh -- $(BUILD)/tests/desktop/kill_test $(KILL_TRIES)

# `make sigterm-test [SIGTERM_TRIES=1000]`: SIGTERM against the running
# program at random moments during and up to 4 s after a sound cue, on a
# sound server that answers, then a tenth as many times on one that is
# frozen (SIGSTOP). Every try must end with status 0 and the place stored;
# prints the aborts and the median and worst time to exit. Takes about an
# hour.
SIGTERM_TRIES ?= 1000
sigterm-test: build
	@tests/desktop/with-desktop.sh -- $(BUILD)/tests/desktop/sigterm_test $(SIGTERM_TRIES)

# `make install PREFIX=... [DESTDIR=...]`: the program and its cues in
# PREFIX/lib/vekta-dezez, a link in PREFIX/bin, desktop entry, icons, metainfo,
# manual page. Only the program and its files are built for it.
install:
	@scripts/install-deps.sh run
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) $(PROGRAM_ONLY) >/dev/null
	@cmake --build $(BUILD)
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# `make uninstall [DESTDIR=...]`: removes every file the last `make install`
# from $(BUILD) put in place (give the same DESTDIR), as listed in its install_manifest.txt, and the
# program's folder. The settings in ~/.config stay.
uninstall:
	@DESTDIR="$(DESTDIR)" packaging/uninstall.sh $(BUILD)/install_manifest.txt

# The Debian package, built as Debian builds its packages (its build flags,
# the program alone) in a folder of its own, then checked with lintian and
# the desktop entry and AppStream validators.
PACKAGE_BUILD ?= build-package
package:
	@scripts/install-deps.sh package
	@packaging/build-package.sh $(PACKAGE_BUILD)

# Start the clock at every login of the current user: the installed program
# if there is one, otherwise the one built here.
AUTOSTART_BINARY = $(firstword $(wildcard $(PREFIX)/bin/vekta-dezez /usr/bin/vekta-dezez))
install-autostart: $(if $(AUTOSTART_BINARY),,build)
	@packaging/autostart.sh install "$(or $(AUTOSTART_BINARY),$(BUILD)/vekta-dezez)"

uninstall-autostart:
	@packaging/autostart.sh uninstall

clean:
	rm -rf $(BUILD)

# ---- Windows -----------------------------------------------------------------
# `make windows`: vekta-dezez.exe in $(WINDOWS_BUILD), cross-built with
# mingw-w64 against a Qt for Windows that is built once from Debian's
# qt6-base source into ~/.cache/vekta-dezez (about an hour the first time).
# `make windows-package`: the portable zip and the installer in
# $(WINDOWS_BUILD)/packages. `make test-windows`: the unit tests and the
# desktop tests of the .exe under Wine on a private X desktop.
WINDOWS_BUILD ?= build-windows
.PHONY: windows windows-package test-windows

windows:
	@scripts/windows/build.sh $(WINDOWS_BUILD)

windows-package: windows
	@scripts/windows/build.sh $(WINDOWS_BUILD) windows_package

test-windows: windows
	@scripts/windows/test.sh $(WINDOWS_BUILD)
