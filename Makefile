# The verbs of the project; see README.md.
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60
# No "Entering directory" lines from the builds' own make.
MAKEFLAGS += --no-print-directory

PRESETS := host windows sanitize fuzz

.PHONY: all deps build $(PRESETS:%=build-%) test demo dist bench fuzz clean

all: build

deps:
	@tools/deps.sh

build: build-host build-windows

# build-host, build-windows, build-sanitize, build-fuzz: configure and build
# one CMake preset, its output in build/PRESET.log.
$(PRESETS:%=build-%): build-%: deps
	@tools/quiet.sh build/$*.log "building $*" \
	  sh -c 'cmake --preset $* && cmake --build --preset $* -j $(JOBS)'

# The tests: unit, simulated-system and process tests, the end-to-end tests
# under Wine, and the unit tests again under the sanitizers.
test: build build-sanitize
	@echo "testing host and Windows builds"
	@ctest --preset host -j $(JOBS)
	@echo "testing under the sanitizers"
	@ctest --preset sanitize -j $(JOBS)

# Speed and memory, printed as ratios against baselines measured in the same run.
bench: build
	build/host/bench/table_bench
	tools/pipe-memory.sh
	build/host/bench/wine_bench

# Each fuzzer for FUZZ_SECONDS, from the seed corpus in fuzz/corpus.
fuzz: build-fuzz
	@tools/fuzz.sh $(FUZZ_SECONDS)

demo: build-windows
	@tools/demo.sh

# The packages, in build/dist: the Windows ZIP, and brisvol-pipe as .deb and .tar.gz.
dist: build-host build-windows
	@rm -rf build/dist
	@tools/quiet.sh build/dist.log "packaging" sh -c \
	  'cpack --config build/windows/CPackConfig.cmake -B build/dist && \
	   cpack --config build/host/CPackConfig.cmake -B build/dist'
	@rm -rf build/dist/_CPack_Packages
	@ls -1 build/dist/*.*

clean:
	rm -rf build
