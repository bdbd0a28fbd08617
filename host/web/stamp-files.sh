#!/usr/bin/env bash
# Lists the browser build's files with their sizes and SHA-256 hashes: the
# page checks the program and every content package against
# snapmaw-files.json before it uses them, and the service worker (sw.js,
# made from its template here) caches exactly these files under a version
# named by the list's own hash. The content packages and the songs come from
# content.json (split-content.py), in the order the page fetches them; their
# entries carry the files each package holds ("files": path, offset, size)
# or the path a song stands for ("streams").
# Usage: stamp-files.sh <web build folder> <sw.js template> <file> ...
set -euo pipefail
folder="$1"
template="$2"
shift 2
cd "$folder"
python3 - "$template" "$@" <<'PY'
import hashlib, json, os, sys

template, names = sys.argv[1], sys.argv[2:]
content = json.load(open('content.json'))
extra = {}
for entry in content['packages']:
    extra[entry['file']] = {'package': entry['name'], 'files': entry['files']}
for path, song in content['streamed'].items():
    extra[song] = {'streams': path}
names += list(extra)


def stamp(name):
    if not os.path.isfile(name):
        sys.exit('stamp-files.sh: %s/%s is missing' % (os.getcwd(), name))
    data = open(name, 'rb').read()
    return dict({'size': len(data), 'sha256': hashlib.sha256(data).hexdigest()}, **extra.get(name, {}))


files = {name: stamp(name) for name in names}
with open('snapmaw-files.json.new', 'w') as f:
    json.dump(files, f, indent=1)
os.replace('snapmaw-files.json.new', 'snapmaw-files.json')
# The worker caches the list too; it needs no package layout of its own.
cached = {name: {'size': entry['size'], 'sha256': entry['sha256']} for name, entry in files.items()}
cached['snapmaw-files.json'] = stamp('snapmaw-files.json')
text = json.dumps(cached, indent=1)
version = hashlib.sha256(text.encode()).hexdigest()[:16]
worker = open(template).read().replace('/* FILES */ {}', text).replace('/* VERSION */', version)
open('sw.js.new', 'w').write(worker)
os.replace('sw.js.new', 'sw.js')
print('stamp-files.sh: version', version)
PY
