#!/usr/bin/env python3
"""Splits the browser build's content into packages in the order the game
needs them, and lists them for the page (content.json).

  splash  res.xml and what the splash screen's layouts show;
  menu    what the main menu's layouts show, what the splash loads ahead
          for the menu (the crocodile and its sounds), and the particle
          effects with their sprites (the crocodile makes its effects as it
          is made, on the menu);
  rest    everything else the game can ask for, fetched while the player is
          on the menu.

The music is no package: each song is a file of its own that the page's
<audio> streams. Every package and song carries the first 16 hex digits of
its SHA-256 in its name, so that a server may let browsers keep it for good.

The splash's layout and what the splash loads ahead for the menu come from
the game's own lists (start-content.txt, which the desktop build writes from
game/StartContent.h); what a layout or a model shows, from the layout and
model files, by res.xml's names.

Usage: split-content.py <content folder> <start-content.txt> <output folder>
"""
import hashlib
import json
import os
import re
import sys
import xml.etree.ElementTree as ElementTree

SECTIONS = {'textures', 'fonts', 'sounds', 'music', 'models'}
# Layout elements that name a resource.
NAMING = {'picture', 'font', 'sound', 'click_sound', 'music', 'model'}


def read(path):
    with open(path, encoding='utf-8', errors='replace') as f:
        return f.read()


def listing(folder):
    """res.xml's resources: id -> (section, file name), as the engine registers them."""
    found = {}
    for section in ElementTree.parse(os.path.join(folder, 'res.xml')).getroot():
        if section.tag not in SECTIONS:
            continue
        for item in section.iter('item'):
            value = item.get('value', '')
            name = item.get('id') or value.split('.')[0]
            if value and name not in found:
                found[name] = (section.tag, value.lower())
    return found


def screen_needs(start_list):
    """The splash's layouts and what the menu needs first, as the game lists them
    (start-content.txt, written by the desktop build's start_content)."""
    splash, menu = [], []
    for line in read(start_list).splitlines():
        stage, _, name = line.partition(' ')
        if stage == 'splash':
            splash.append(name)
        elif stage == 'menu':
            menu.append(name)
    if not splash or not menu:
        sys.exit('split-content.py: %s names no splash or no menu content' % start_list)
    return splash, menu


def layout_names(path):
    """The resource names a layout file uses."""
    names = set()
    for element in ElementTree.parse(path).getroot().iter():
        if element.tag in NAMING and element.get('value'):
            names.add(element.get('value'))
    return names


def model_files(folder, file_name):
    """A model's own files: the OBJ, its material library and hierarchy, and the pictures the materials name."""
    files = [file_name]
    base = file_name.rsplit('.', 1)[0]
    text = read(os.path.join(folder, file_name))
    for library in re.findall(r'^mtllib\s+(\S+)', text, re.M):
        files.append(library)
        path = os.path.join(folder, library)
        if os.path.exists(path):
            files += [m.lower() for m in re.findall(r'^\s*map_\w+\s+(?:-\S+\s+\S+\s+)*(\S+)', read(path), re.M)]
    if os.path.exists(os.path.join(folder, base + '_hir')):
        files.append(base + '_hir')
    return files


def files_of(folder, resources, names):
    files = []
    for name in names:
        if name.endswith('.xml'):
            files.append(name)
            files += files_of(folder, resources, sorted(layout_names(os.path.join(folder, name))))
        elif name in resources:
            section, file_name = resources[name]
            files += model_files(folder, file_name) if section == 'models' else [file_name]
    return files


def particle_files(folder):
    files = []
    for name in sorted(os.listdir(folder)):
        if name.endswith('.pfx'):
            files.append(name)
            files += [m.lower() for m in re.findall(r'texture_file_name\s+value="([^"]+)"', read(os.path.join(folder, name)))]
    return files


def hashed(name, data):
    stem, dot, extension = name.rpartition('.')
    return '%s.%s.%s' % (stem, hashlib.sha256(data).hexdigest()[:16], extension)


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    folder, start_list, out = sys.argv[1:]
    resources = listing(folder)
    music = {file_name for section, file_name in resources.values() if section == 'music'}
    splash_layouts, menu_start = screen_needs(start_list)

    # The rest: every file the game can ask for (listed in res.xml, a model's
    # own, a layout or a particle file); a picture no file names stays home.
    known = set(file_name for _, file_name in resources.values())
    for section, file_name in resources.values():
        if section == 'models':
            known.update(model_files(folder, file_name))
    everything = sorted(name for name in os.listdir(folder) if os.path.isfile(os.path.join(folder, name)) and
                        (name in known or name.endswith('.xml') or name.endswith('.pfx')))
    order = [
        ('splash', ['res.xml'] + files_of(folder, resources, splash_layouts)),
        ('menu', files_of(folder, resources, menu_start) + particle_files(folder)),
        ('rest', everything),
    ]
    placed = set(music)
    packages = []
    for name, wanted in order:
        files = []
        for file_name in wanted:
            if file_name not in placed and os.path.isfile(os.path.join(folder, file_name)):
                placed.add(file_name)
                files.append(file_name)
        packages.append((name, files))

    # Earlier builds' hashed files go; the list names only this build's.
    for old in os.listdir(out):
        if re.match(r'^(content-[a-z]+|music_[a-z_]+)\.[0-9a-f]{16}\.[a-z0-9]+(\.gz|\.br)?$', old):
            os.remove(os.path.join(out, old))

    listed = {'packages': [], 'streamed': {}}
    for name, files in packages:
        data = bytearray()
        entries = []
        for file_name in files:
            with open(os.path.join(folder, file_name), 'rb') as f:
                bytes_ = f.read()
            entries.append(['/res/' + file_name, len(data), len(bytes_)])
            data += bytes_
        package = hashed('content-%s.data' % name, data)
        with open(os.path.join(out, package), 'wb') as f:
            f.write(data)
        listed['packages'].append({'name': name, 'file': package, 'files': entries})
    for file_name in sorted(music):
        with open(os.path.join(folder, file_name), 'rb') as f:
            data = f.read()
        song = hashed(file_name, data)
        with open(os.path.join(out, song), 'wb') as f:
            f.write(data)
        listed['streamed']['/res/' + file_name] = song
    with open(os.path.join(out, 'content.json'), 'w') as f:
        json.dump(listed, f, indent=1)
    for entry in listed['packages']:
        print('split-content.py: %s: %d files, %d bytes' % (entry['file'], len(entry['files']),
                                                          sum(size for _, _, size in entry['files'])))


if __name__ == '__main__':
    main()
