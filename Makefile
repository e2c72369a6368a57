.PHONY: run test check build windows bench fuzz sanitize clean

run:
	@scripts/setup
	@scripts/build
	@scripts/run

test:
	@scripts/test

# The quick loop: type check, lint, web units, native tests.
check:
	@scripts/test quick

build:
	@scripts/setup
	@scripts/build

windows:
	@scripts/setup
	@scripts/build-windows

bench:
	@scripts/bench

fuzz:
	@FUZZ_SECONDS=$${FUZZ_SECONDS:-600} scripts/fuzz

sanitize:
	@scripts/sanitize

clean:
	rm -rf build build-* web/dist
