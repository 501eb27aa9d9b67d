# The two commands a newcomer needs: `make run` and `make test`.
# Both install what is missing first (Debian packages, npm ci), then build.

BUILD_DIR ?= build
BUILD_TYPE ?= Release
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local

.PHONY: run test deps build install package format format-check \
        test-shell test-window test-look test-field test-install test-service test-ui test-e2e test-export \
        bench fuzz

run: build
	scripts/run $(BUILD_DIR)

test: deps
	scripts/test

deps:
	scripts/install-deps

build: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR) -j $(JOBS)

# The client alone: `make install PREFIX=…` (DESTDIR is honoured too), or a Debian package
# in build/packages/.
install: build
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)
package: build
	cpack --config $(BUILD_DIR)/CPackConfig.cmake

# Single suites, for working on one part (each assumes `make deps` has run).
test-shell:
	scripts/test-shell
test-window:
	scripts/test-window
test-install:
	scripts/test-install
test-look:
	scripts/test-look
test-field:
	scripts/test-field
test-service:
	npm --prefix localservice test
test-ui:
	npm --prefix ui run typecheck && npm --prefix ui test
test-e2e:
	scripts/test-e2e
test-export:
	scripts/test-export

bench: deps
	scripts/bench

# The shell core's libFuzzer targets, 300 s each (FUZZ_SECONDS=...); `make test` runs them briefly.
FUZZ_SECONDS ?= 300
fuzz: deps
	scripts/fuzz --long $(FUZZ_SECONDS)

format:
	git ls-files 'shell/*.cpp' 'shell/*.h' 'bench/*.cpp' | xargs -r clang-format -i
	npm --prefix ui run format
	npm --prefix localservice run format
	npm --prefix e2e run format
	npm --prefix shell/export/service-tests run format
	e2e/node_modules/.bin/prettier --config e2e/.prettierrc.json --ignore-path bench/.prettierignore --write bench

format-check:
	git ls-files 'shell/*.cpp' 'shell/*.h' 'bench/*.cpp' | xargs -r clang-format --dry-run --Werror
	npm --prefix ui run format:check
	npm --prefix localservice run format:check
	npm --prefix e2e run format:check
	npm --prefix shell/export/service-tests run format:check
	e2e/node_modules/.bin/prettier --config e2e/.prettierrc.json --ignore-path bench/.prettierignore --check bench
