#!/bin/sh
# Runs a window test program on a virtual X display of its own. Where xvfb-run is missing the
# test is reported as skipped (exit 77, which CTest counts as a skip), never as passed.
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "SKIPPED: xvfb-run is not installed (Debian package xvfb); the window tests need a display"
  exit 77
fi
exec xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" "$@"
