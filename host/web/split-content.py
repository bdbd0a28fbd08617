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

Which layouts a screen loads and what the splash loads ahead are read from
the game's own code (the LoadLayout calls of Quillon::Enter and
MainMenu::Enter, and the list the splash hands to LoadAhead); what a layout
or a model shows, from the layout and model files, by res.xml's names.

Usage: split-content.py <content folder> <game source folder> <output folder>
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


def function_body(source, signature):
    start = source.find(signature)
    if start < 0:
        return ''
    end = source.find('\n}\n', start)
    return source[start:end if end > 0 else len(source)]


def screen_needs(game):
    """The splash's layouts, the menu's layouts and the names the splash loads ahead."""
    screens = read(os.path.join(game, 'Screens.cpp'))
    menus = read(os.path.join(game, 'MenuScreens.cpp'))
    layout = re.compile(r'"([A-Za-z0-9_]+\.xml)"')
    splash_enter = function_body(screens, 'bool Quillon::Enter()')
    splash = layout.findall(splash_enter)
    menu = layout.findall(function_body(menus, 'bool MainMenu::Enter()'))
    ahead = []
    # The list handed to LoadAhead: a named array of strings, or strings in place.
    for array in re.findall(r'LoadAhead\(\s*([A-Za-z_][A-Za-z0-9_]*)', splash_enter):
        match = re.search(re.escape(array) + r'\[\]\s*=\s*\{(.*?)\};', screens, re.S)
        if match:
            ahead += re.findall(r'"([^"]+)"', match.group(1))
    if not splash or not menu:
        sys.exit('split-content.py: the splash\'s or the menu\'s layouts were not found in the game\'s code')
    return splash, menu, ahead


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
    folder, game, out = sys.argv[1:]
    resources = listing(folder)
    music = {file_name for section, file_name in resources.values() if section == 'music'}
    splash_layouts, menu_layouts, ahead = screen_needs(game)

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
        ('menu', files_of(folder, resources, menu_layouts + ahead) + particle_files(folder)),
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
