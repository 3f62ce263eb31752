# Front for the two commands a newcomer runs: `make run` and `make test`.
BUILD_DIR  ?= build
BUILD_TYPE ?= Release
SANITIZE   ?= OFF
WERROR     ?= OFF
JOBS       ?= $(shell nproc)
# The build's own make runs print no "Entering/Leaving directory" lines.
MAKEFLAGS  += --no-print-directory

.PHONY: run test build configure deps clean

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DORVEX_SANITIZE=$(SANITIZE) -DORVEX_WERROR=$(WERROR) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# `make run` builds what a user runs or links: the programs and the component libraries, not the tests.
run: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target Orvex IniEdit regsvr duplix imbrelle
	@scripts/run-orvex $(BUILD_DIR)

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD_DIR)
