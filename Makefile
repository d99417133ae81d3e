# SPDX-FileCopyrightText: 2026 Yelkora developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
#   make run    install what is missing, build the program (not the tests), start Yelkora
#   make test   install what is missing, build, run every test (starts its own X display)
#   make fuzz   fuzz the settings file reader for 60 s (installs clang's fuzzer runtime)
#   make deb    build the Debian package yelkora_<version>_<arch>.deb through debian/ and lint it
#   make contact-sheets   shoot the tree from eight sides over three desktops, its close-ups and
#                         the panel in each language into docs/
#   make desktops   run the tree under sixteen desktops and print what is seen there (root)
BUILD ?= build
JOBS ?= $(shell nproc)
# CMake's makefiles call make within make; without this every one of those calls announces
# the folder it enters and leaves.
MAKEFLAGS += --no-print-directory

.PHONY: all deps configure build run test fuzz deb contact-sheets desktops clean

all: build

deps:
	@tools/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null

# Everything: the program, the tools and every test suite.
build: configure
	@cmake --build $(BUILD) -j$(JOBS)

# Only what the program needs (its libraries and generated assets); the tests wait for `make test`.
run: configure
	@cmake --build $(BUILD) -j$(JOBS) --target yelkora
	@tools/run.sh $(BUILD)

test: build
	@tools/with-display.sh -- ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)

fuzz: deps
	@tools/fuzz.sh $(BUILD)-fuzz

deb:
	@tools/make-deb.sh

contact-sheets: build
	@tools/with-display.sh -- tools/contact-sheet.sh $(BUILD)

# Not part of CI: runs the program under each desktop and prints one table.
desktops: build
	@tools/install-deps.sh tools/deps.txt tools/deps-desktops.txt
	@tools/desktop-matrix.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(BUILD)-fuzz build-deb
