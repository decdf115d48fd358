# The verbs of the project; see README.md.
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60
# No "Entering directory" lines from the builds' own make.
MAKEFLAGS += --no-print-directory

PRESETS := host windows web sanitize fuzz

.PHONY: all deps build $(PRESETS:%=build-%) test demo dist bench fuzz clean

all: build

deps:
	@tools/deps.sh

build: build-host build-windows build-web

# build-host, build-windows, build-web, build-sanitize, build-fuzz: configure
# and build one CMake preset, its output in build/PRESET.log. The web page
# (build/web/brisvol.html) is skipped where emscripten is not installed (its
# browser tests skip without it).
$(PRESETS:%=build-%): build-%: deps
	@if [ $* = web ] && ! command -v em++ >/dev/null; then \
	  echo "building web: skipped, em++ is not installed (apt-get install emscripten)"; \
	else tools/quiet.sh build/$*.log "building $*" \
	  sh -c 'cmake --preset $* && cmake --build --preset $* -j $(JOBS)'; fi

# The tests: unit, simulated-system and process tests, the end-to-end tests
# under Wine, the web page in Chromium, and the unit tests again under the
# sanitizers. Each run ends with the tests it skipped and why, which ctest
# shows only as "***Skipped" (under CI=true a test that cannot run fails).
test: build build-sanitize
	@echo "testing host and Windows builds"
	@$(call ctest-showing-skips,host)
	@echo "testing under the sanitizers"
	@$(call ctest-showing-skips,sanitize)

# ctest of preset $(1), then its skipped tests and their reasons; ctest's
# exit code.
ctest-showing-skips = ctest --preset $(1) -j $(JOBS) --output-junit $(CURDIR)/build/$(1)/tests.xml; \
	status=$$?; /usr/bin/python3 tools/skipped.py build/$(1)/tests.xml; exit $$status

# Speed and memory, printed as ratios against baselines measured in the same run.
bench: build
	build/host/bench/table_bench
	tools/pipe-memory.sh
	build/host/bench/wine_bench
	/usr/bin/python3 bench/web_bench.py build/web/brisvol.html build/host/brisvol-pipe build/host/bench/make_corpus

# Each fuzzer for FUZZ_SECONDS, from the seed corpus in fuzz/corpus.
fuzz: build-fuzz
	@tools/fuzz.sh $(FUZZ_SECONDS)

demo: build-windows
	@tools/demo.sh

# The packages, in build/dist: the Windows ZIP and installer, brisvol-pipe as
# .deb and .tar.gz, and the web page as brisvol-VERSION.html; the same bytes
# from each make dist of one commit.
dist: build-host build-windows build-web
	@tools/quiet.sh build/dist.log "packaging" tools/dist.sh build/dist
	@ls -1 build/dist/*.*

clean:
	rm -rf build
