#!/usr/bin/env bash
# The content checker on the shipped content, as a content author runs it:
# status 0 and nothing to say but the summary line.
# Usage: check_shipped.sh SNAPMAW RES_FOLDER
set -u
out="$("$1" --check "$2")"
status=$?
printf '%s\n' "$out"
[ "$status" -eq 0 ] && [ "$out" = "0 errors, 0 warnings" ]
