# The two commands of the README: `make run` starts Tidewell, `make test` runs every test.
# Both first install any missing Debian package, then configure and build with CMake and Ninja.

JOBS ?= $(shell nproc)

.PHONY: run test deps clean format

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

format:
	find regex platform transfer workflow ui resources tests bench -name '*.h' -o -name '*.cpp' | xargs clang-format -i

clean:
	rm -rf build
