# The commands of the README: `make run` starts Tidewell, `make test` runs every test, `make bench`
# measures the regex engine.
# Each first installs any missing Debian package, then configures and builds with CMake and Ninja.

JOBS ?= $(shell nproc)

.PHONY: run test bench deps clean format

deps:
	@bash scripts/install-deps.sh

build/release/build.ninja: | deps
	cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTIDEWELL_TESTS=OFF

run: deps build/release/build.ninja
	cmake --build build/release -j $(JOBS) --target tidewell
	./build/release/tidewell

# Tests are built with AddressSanitizer and UndefinedBehaviorSanitizer; any report fails the run.
test: deps
	cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTIDEWELL_SANITIZE=ON -DTIDEWELL_TESTS=ON
	cmake --build build/test -j $(JOBS)
	cd build/test && ctest --output-on-failure -j $(JOBS)

# The engine benchmark, optimised and without sanitizers; it alone installs and links PCRE2.
# The data folder is ../shared/bench-data beside the repository, or $$TIDEWELL_BENCH_DATA.
bench: deps
	@bash scripts/install-deps.sh --bench
	cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DTIDEWELL_TESTS=OFF -DTIDEWELL_BENCH=ON
	cmake --build build/bench -j $(JOBS) --target tidewell_bench
	./build/bench/bench/tidewell_bench

format:
	find regex platform transfer workflow ui resources tests bench -name '*.h' -o -name '*.cpp' | xargs clang-format -i

clean:
	rm -rf build
