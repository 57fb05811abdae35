#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The built VST3 and LV2 bundles as a host loads them: bus layouts, processing
# at host rates and block sizes, state moved between instances. The test
# program hosts plugins, so it compiles its own copy of the framework with
# hosting switched on; it is built here, not by the everyday build.
set -euo pipefail
cd "$(dirname "$0")/../.."

nice cmake --build build -j2 --target talvenorisco_host_tests

echo "== hosted plugin: VST3 and LV2 bundles"
build/tests/reliability/talvenorisco_host_tests
