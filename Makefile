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

demo: build-windows
	@tools/demo.sh

dist: build-windows
	rm -rf build/dist
	cmake -E make_directory build/dist/brisvol-1.0.0
	cmake -E copy build/windows/brisvol.exe examples/brisvol.ini README.md build/dist/brisvol-1.0.0/
	cd build/dist && cmake -E tar cf ../brisvol-1.0.0.zip --format=zip brisvol-1.0.0

clean:
	rm -rf build
