#!/bin/sh
# Runs a window test program on a virtual X display of its own. Where xvfb-run is missing the
# test is reported as skipped (exit 77, which CTest counts as a skip), never as passed.
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "SKIPPED: xvfb-run is not installed (Debian package xvfb); the window tests need a display"
  exit 77
fi
# THICKET_XVFB_SCREEN sets a larger virtual screen for tests that need one.
exec xvfb-run -a -s "-screen 0 ${THICKET_XVFB_SCREEN:-1280x800x24} -nolisten tcp" "$@"
