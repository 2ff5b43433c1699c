// Runs in the page before the game starts.
//
// The user data folder (profile, caches, tuning) lives in the browser's
// persistent storage: IndexedDB mounted at /userdata. The game starts only
// once the stored files are loaded; every file written, renamed or removed
// there is saved back soon after, and again when the page is hidden.
var Module = typeof Module !== "undefined" ? Module : {};
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  var ROOT = "/userdata";
  ENV.XDG_DATA_HOME = ROOT;
  FS.mkdir(ROOT);
  FS.mount(IDBFS, {}, ROOT);

  var loaded = false; // saving before the load ends would drop what is not loaded yet
  var saving = false;
  var again = false;
  var timer = null;
  function save() {
    timer = null;
    if (!loaded) return;
    if (saving) {
      again = true;
      return;
    }
    saving = true;
    FS.syncfs(false, function (err) {
      saving = false;
      if (err) console.warn("zibble: saving the user data failed: " + err);
      if (again) {
        again = false;
        schedule();
      }
    });
  }
  function schedule() {
    if (timer === null) timer = setTimeout(save, 0);
  }
  function inside(path) {
    return typeof path === "string" && (path === ROOT || path.indexOf(ROOT + "/") === 0);
  }
  // Whatever changes files below the root schedules a save. Installed once
  // the stored files are loaded: loading writes them too.
  function watchChanges() {
    var close = FS.close;
    FS.close = function (stream) {
      var wrote = stream && (stream.flags & 3) !== 0 && inside(stream.path);
      var r = close.apply(this, arguments);
      if (wrote) schedule();
      return r;
    };
    ["rename", "unlink", "rmdir", "mkdir"].forEach(function (name) {
      var original = FS[name];
      FS[name] = function (path) {
        var r = original.apply(this, arguments);
        if (inside(path) || inside(arguments[1])) schedule();
        return r;
      };
    });
  }
  addEventListener("pagehide", save);
  document.addEventListener("visibilitychange", function () {
    if (document.visibilityState === "hidden") save();
  });

  addRunDependency("zibble-userdata");
  FS.syncfs(true, function (err) {
    if (err) console.warn("zibble: the stored user data could not be read: " + err);
    loaded = !err;
    if (loaded) watchChanges();
    removeRunDependency("zibble-userdata");
  });
});

// Browsers start sound suspended until the player touches the page: the
// first key, click or touch resumes every OpenAL context (and any made later
// resumes at the next one).
["keydown", "mousedown", "pointerdown", "touchstart"].forEach(function (name) {
  addEventListener(name, function () {
    if (typeof AL === "undefined" || !AL.contexts) return;
    for (var id in AL.contexts) {
      var ctx = AL.contexts[id];
      if (ctx && ctx.audioCtx && ctx.audioCtx.state === "suspended") ctx.audioCtx.resume();
    }
  }, true);
});
