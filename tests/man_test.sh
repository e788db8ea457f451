#!/bin/sh
# Renders a manual page and fails on any warning from the formatter.
# Usage: man_test.sh PAGE VERSION
# PAGE is docs/NAME.1; its title line must name NAME and "quilo VERSION".
# Exits 77 (skipped) when groff is not installed.
page=$1
version=$2
if ! command -v groff >/dev/null 2>&1; then
  echo "groff is not installed: skipped"
  exit 77
fi

name=$(basename "$page" .1)
title=$(printf '%s' "$name" | tr '[:lower:]' '[:upper:]')
if ! grep -q "^\.TH $title 1 [0-9-]* \"quilo $version\" " "$page"; then
  echo "$page: the .TH line must read: .TH $title 1 DATE \"quilo $version\" ..."
  exit 1
fi

warnings=$(LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z "$page" 2>&1)
if [ -n "$warnings" ]; then
  printf '%s\n' "$warnings"
  exit 1
fi
echo "$page renders without warnings"
