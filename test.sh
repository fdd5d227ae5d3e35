#!/bin/bash
# Builds addsound and its tests in build/ and runs the tests. First installs
# from Debian's packages what the native tests need and this machine lacks
# (see packaging/install-missing.sh), then configures with the tests built and
# required, builds, and runs ctest, which fails if no test ran. The test
# against the game's own reader runs where Java and Gson are installed
# (default-jre-headless, libgoogle-gson-java, as CI installs them), and is
# said to be skipped where not.
set -euo pipefail
cd "$(dirname "$0")"

packaging/install-missing.sh cmake make g++ libgtest-dev nlohmann-json3-dev
cmake -S . -B build -DADDSOUND_TESTS=ON -DADDSOUND_REQUIRE_TESTS=ON
cmake --build build -j"$(nproc)"
ctest --test-dir build -j"$(nproc)" --output-on-failure --no-tests=error
# The test against the game's own reader needs Java and Gson; it is skipped
# without them, and this says so.
if ! command -v java >/dev/null || [ ! -r /usr/share/java/gson.jar ]; then
    echo "Skipped: the test against the game's own reader (native.GameLoad.*) needs Java and Gson:"
    echo "  apt-get install default-jre-headless libgoogle-gson-java"
fi
