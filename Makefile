# The verbs of the project; see README.md.
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60

.PHONY: all deps build build-host build-windows build-sanitize build-fuzz test demo dist bench fuzz clean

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

build-sanitize:
	cmake --preset sanitize >/dev/null
	cmake --build --preset sanitize -j $(JOBS)

build-fuzz:
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j $(JOBS)

# The tests: unit, simulated-system and process tests, the end-to-end tests
# under Wine, and the unit tests again under the sanitizers.
test: deps build build-sanitize
	ctest --preset host -j $(JOBS)
	ctest --preset sanitize -j $(JOBS)

# Speed and memory, printed as ratios against baselines measured in the same run.
bench: deps build
	build/host/bench/table_bench
	tools/table-bench-wine.sh
	tools/pipe-memory.sh
	if command -v wine >/dev/null 2>&1; then build/host/bench/wine_bench; fi

# Each fuzzer for FUZZ_SECONDS, from the seed corpus in fuzz/corpus.
fuzz: deps build-fuzz
	tools/fuzz.sh $(FUZZ_SECONDS)

demo: deps build-windows
	@tools/demo.sh

dist: build-windows
	rm -rf build/dist
	cmake -E make_directory build/dist/brisvol-1.0.0
	cmake -E copy build/windows/brisvol.exe examples/brisvol.ini README.md build/dist/brisvol-1.0.0/
	cd build/dist && cmake -E tar cf ../brisvol-1.0.0.zip --format=zip brisvol-1.0.0

clean:
	rm -rf build
