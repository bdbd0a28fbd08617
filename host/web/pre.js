// Before the game's main(): the player's files (settings, high scores)
// live in /snapmaw on IndexedDB. It is read in before the game starts, and
// written back whenever a file there has been written or replaced, so that
// what the game saved survives reloads and browser restarts. Without
// IndexedDB (some private windows), or when it cannot be opened or written,
// the files last as long as the page, and the page says so once.
// The database is opened at once, while the program still downloads, so
// that its opening does not wait for the download.
var snapmawNotKept = function(error) {
  console.warn('snapmaw: the settings cannot be kept in this browser:', error);
  if (Module['snapmawNotice']) Module['snapmawNotice']('Settings will not be kept in this browser');
};
Module['preInit'] = Module['preInit'] || [];
Module['preInit'].push(function() {
  if (typeof indexedDB !== 'undefined') IDBFS.getDB('/snapmaw', function() {});
});
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function() {
  var folder = '/snapmaw';
  FS.mkdir(folder);
  FS.mount(IDBFS, {}, folder);
  // Reading them in writes them into the folder; that is no save.
  var watching = false;
  addRunDependency('snapmaw-documents');
  FS.syncfs(true, function(error) {
    if (error) snapmawNotKept(error);
    watching = true;
    removeRunDependency('snapmaw-documents');
  });

  var inFolder = function(path) {
    return watching && typeof path === 'string' && path.indexOf(folder + '/') === 0;
  };
  // A save is a temporary file written, closed and renamed into place, all
  // within one frame: the flush waits for the frame's end, so it never
  // meets a file that is about to go.
  var syncing = false;
  var again = false;
  var planned = false;
  var flush = function() {
    planned = false;
    if (syncing) {
      again = true;
      return;
    }
    syncing = true;
    FS.syncfs(false, function(error) {
      syncing = false;
      if (error) snapmawNotKept(error);
      Module['snapmawFlushes'] = (Module['snapmawFlushes'] || 0) + 1;
      document.body.dataset.flushes = String(Module['snapmawFlushes']);
      if (again) {
        again = false;
        flush();
      }
    });
  };
  // Whether a write-back runs or waits to run; the browser test waits for
  // neither before it reloads.
  Module['snapmawSaving'] = function() {
    return syncing || planned || again;
  };
  var plan = function() {
    if (!planned) {
      planned = true;
      setTimeout(flush, 0);
    }
  };
  // Every save ends with a file closed after writing, or renamed into place.
  var close = FS.close;
  FS.close = function(stream) {
    var wrote = stream && (stream.flags & 3) !== 0 && inFolder(stream.path);
    close.apply(FS, arguments);
    if (wrote) plan();
  };
  var rename = FS.rename;
  FS.rename = function(from, to) {
    rename.apply(FS, arguments);
    if (inFolder(to)) plan();
  };
});

// The content comes in packages that the page fetches in the order the
// screens need them (snapmaw-files.json lists them with the files each
// holds). Every file of every package is in /res from the start, empty until
// its package arrives, so that the game's list of resources knows them all;
// a file read before its package arrived reads as empty, which the game's
// loaders take as not there yet. The program may start before the first
// package is here: main() waits for it (the game reads its list of
// resources at once); each later one is written in as it arrives
// (Module.snapmawInstall), and the web host holds a screen whose content is
// not in yet.
Module['snapmawPackagesIn'] = 0;
Module['snapmawEarlyReads'] = [];
var snapmawWaiting = {};
var snapmawInstalled = [];
var snapmawFsReady = false;
var snapmawAwaitingFirst = false;
var snapmawWriteIn = function(index, bytes) {
  var entry = Module['snapmawContent'].packages[index];
  var data = new Uint8Array(bytes);
  entry.files.forEach(function(file) {
    delete snapmawWaiting[file[0]];
    FS.writeFile(file[0], data.subarray(file[1], file[1] + file[2]), { canOwn: false });
  });
  snapmawInstalled[index] = true;
  if (index === 0 && snapmawAwaitingFirst) {
    snapmawAwaitingFirst = false;
    removeRunDependency('snapmaw-first-package');
  }
  var count = 0;
  while (snapmawInstalled[count]) count++;
  Module['snapmawPackagesIn'] = count;
};
Module['snapmawInstall'] = function(index, bytes) {
  if (snapmawFsReady) {
    snapmawWriteIn(index, bytes);
  } else {
    Module['snapmawArrived'][index] = bytes;
  }
};
Module['preRun'].push(function() {
  var content = Module['snapmawContent'];
  FS.mkdirTree('/res');
  content.packages.forEach(function(entry) {
    entry.files.forEach(function(file) {
      FS.writeFile(file[0], new Uint8Array(0));
      snapmawWaiting[file[0]] = entry.name;
    });
  });
  // The songs stream from files of their own; the game's list knows them by
  // their place here.
  Object.keys(content.streamed).forEach(function(path) {
    FS.writeFile(path, new Uint8Array(0));
  });
  (Module['snapmawArrived'] || []).forEach(function(bytes, index) {
    if (bytes) snapmawWriteIn(index, bytes);
  });
  Module['snapmawArrived'] = [];
  snapmawFsReady = true;
  if (!snapmawInstalled[0]) {
    snapmawAwaitingFirst = true;
    addRunDependency('snapmaw-first-package');
  }
  var open = FS.open;
  FS.open = function(path) {
    var full = typeof path === 'string' ? path.replace(/^(\.\/)+/, '') : '';
    if (full && full.charAt(0) !== '/') full = FS.cwd().replace(/\/$/, '') + '/' + full;
    if (snapmawWaiting[full]) {
      Module['snapmawEarlyReads'].push({ path: full, screen: document.body.dataset.screen || '' });
    }
    return open.apply(FS, arguments);
  };
});
