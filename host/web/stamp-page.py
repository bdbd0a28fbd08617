#!/usr/bin/env python3
"""Writes the page (index.html) into the web build folder with the first
content package's name in place of @FIRST_PACKAGE@, so that the page asks
for it beside the program, before the build's list of files has arrived.
The first package is the first one content.json lists (split-content.py).

Usage: stamp-page.py <index.html> <content.json> <output index.html>
"""
import json
import os
import sys


def main(page, listing, out):
    with open(listing, encoding='utf-8') as f:
        packages = json.load(f)['packages']
    if not packages:
        sys.exit('stamp-page.py: %s lists no content package' % listing)
    with open(page, encoding='utf-8') as f:
        text = f.read()
    if text.count('@FIRST_PACKAGE@') != 1:
        sys.exit('stamp-page.py: %s should name @FIRST_PACKAGE@ once' % page)
    with open(out + '.new', 'w', encoding='utf-8') as f:
        f.write(text.replace('@FIRST_PACKAGE@', packages[0]['file']))
    os.replace(out + '.new', out)


if __name__ == '__main__':
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
