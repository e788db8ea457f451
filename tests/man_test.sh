#!/bin/sh
# Checks a manual page with mandoc's lint and renders it with groff, failing
# on any message from either.
# Usage: man_test.sh PAGE VERSION
# PAGE is docs/NAME.1; its title line must name NAME and "quilo VERSION".
# Exits 77 (skipped) when mandoc or groff is not installed, after running the other.
page=$1
version=$2

name=$(basename "$page" .1)
title=$(printf '%s' "$name" | tr '[:lower:]' '[:upper:]')
if ! grep -q "^\.TH $title 1 [0-9-]* \"quilo $version\" " "$page"; then
  echo "$page: the .TH line must read: .TH $title 1 DATE \"quilo $version\" ..."
  exit 1
fi

missing=
if command -v mandoc >/dev/null 2>&1; then
  # Every level of message, style hints included.
  if ! messages=$(mandoc -T lint -W style "$page" 2>&1) || [ -n "$messages" ]; then
    printf '%s\n' "$messages"
    exit 1
  fi
else
  missing="$missing mandoc"
fi
if command -v groff >/dev/null 2>&1; then
  warnings=$(LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z "$page" 2>&1)
  if [ -n "$warnings" ]; then
    printf '%s\n' "$warnings"
    exit 1
  fi
else
  missing="$missing groff"
fi
if [ -n "$missing" ]; then
  echo "not installed:$missing (Debian packages mandoc, groff-base): skipped"
  exit 77
fi
echo "$page passes mandoc's lint and renders with groff without warnings"
