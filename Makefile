# The verbs of the project; see README.md.
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60

.PHONY: all deps build build-host build-windows test demo dist bench fuzz clean

all: build

deps:
	@tools/deps.sh

build: build-host build-windows

build-host:
	cmake --preset host >/dev/null
	cmake --build --preset host -j $(JOBS)

build-windows:
	cmake --preset windows >/dev/null
	cmake --build --preset windows -j $(JOBS)

test: deps build
	ctest --preset host -j $(JOBS)

demo: build-host
	@echo "== cells (examples/sheet.txt) through brisvol-pipe, attributes from examples/brisvol.ini =="
	@build/host/brisvol-pipe --attributes examples/brisvol.ini < examples/sheet.txt
	@echo

clean:
	rm -rf build
