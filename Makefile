# Entry points: `make run` starts the clock, `make test` builds and runs every test.
# Each target first installs whatever Debian packages are missing.
BUILD ?= build
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: all deps configure build run test bench clean

all: build

deps:
	@scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD)

run: build
	@scripts/run-clock.sh $(BUILD)/vekta-dezez

test: build
	@cd $(BUILD) && ctest --output-on-failure --timeout 600

bench: build
	@scripts/bench.sh $(BUILD)

clean:
	rm -rf $(BUILD)
