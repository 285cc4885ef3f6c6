# The commands of the README: `make run` starts Tidewell, `make test` runs every test, `make bench`
# measures the regex engine, `make package` builds the Debian package.
# Each first installs any missing Debian package, then configures and builds with CMake and Ninja.

JOBS ?= $(shell nproc)

.PHONY: run test bench package deps clean format

deps:
	@bash scripts/install-deps.sh

build/release/build.ninja: | deps
	cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTIDEWELL_TESTS=OFF

run: deps build/release/build.ninja
	cmake --build build/release -j $(JOBS) --target tidewell
	./build/release/tidewell

# Tests are built with AddressSanitizer and UndefinedBehaviorSanitizer; any report fails the run.
# Objects go through ccache, keyed by paths relative to the checkout, so that another clone of
# the same sources (a second working tree, a fresh clone in CI) builds from the same cache.
test: deps
	CCACHE_BASEDIR=$(CURDIR) CCACHE_NOHASHDIR=1 cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug \
		-DTIDEWELL_SANITIZE=ON -DTIDEWELL_TESTS=ON -DCMAKE_CXX_COMPILER_LAUNCHER=ccache
	CCACHE_BASEDIR=$(CURDIR) CCACHE_NOHASHDIR=1 cmake --build build/test -j $(JOBS)
	cd build/test && ctest --output-on-failure -j $(JOBS)

# The engine benchmark, optimised and without sanitizers; it alone installs and links PCRE2.
# The data folder is ../shared/bench-data beside the repository, or $$TIDEWELL_BENCH_DATA. Then
# one whole update of a 40 MB page by the program, beside perl and curl doing the same; then a
# site of 1 000 pages kept on vsftpd beside lftp and rclone (it makes a throwaway account, so it
# runs as root); SITE_BENCH_OPTIONS passes options on, e.g. --connections 4.
bench: deps
	@bash scripts/install-deps.sh --bench
	cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DTIDEWELL_TESTS=OFF -DTIDEWELL_BENCH=ON
	cmake --build build/bench -j $(JOBS) --target tidewell_bench tidewell
	./build/bench/bench/tidewell_bench
	/usr/bin/python3 bench/end_to_end.py build/bench/tidewell $${TIDEWELL_BENCH_DATA:-../shared/bench-data}
	/usr/bin/python3 bench/site_bench.py build/bench/tidewell $(SITE_BENCH_OPTIONS)

# The Debian package: an optimised build with Debian's own compiler and linker flags (-O2 and
# the hardening every Debian package gets, in place of Release's -O3), installed under /usr by
# CPack into build/package/tidewell_<version>_amd64.deb, then checked by lintian, whose errors
# fail it.
package: deps
	@bash scripts/install-deps.sh --package
	cmake -S . -B build/package -G Ninja -DCMAKE_BUILD_TYPE=Release -DTIDEWELL_TESTS=OFF \
		-DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_CXX_FLAGS_RELEASE=-DNDEBUG \
		-DCMAKE_CXX_FLAGS="$$(dpkg-buildflags --get CXXFLAGS) $$(dpkg-buildflags --get CPPFLAGS)" \
		-DCMAKE_EXE_LINKER_FLAGS="$$(dpkg-buildflags --get LDFLAGS)"
	cmake --build build/package -j $(JOBS)
	rm -f build/package/tidewell_*.deb
	cd build/package && cpack
	lintian --fail-on error build/package/tidewell_*.deb

format:
	find regex platform transfer workflow ui resources tests bench -name '*.h' -o -name '*.cpp' | xargs clang-format -i

clean:
	rm -rf build
