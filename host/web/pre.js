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
