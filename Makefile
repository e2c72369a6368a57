.PHONY: run test build bench fuzz sanitize clean

run:
	@scripts/setup
	@scripts/build
	@scripts/run

test:
	@scripts/test

build:
	@scripts/setup
	@scripts/build

bench:
	@scripts/bench

fuzz:
	@FUZZ_SECONDS=$${FUZZ_SECONDS:-600} scripts/fuzz

sanitize:
	@scripts/sanitize

clean:
	rm -rf build build-* web/dist
