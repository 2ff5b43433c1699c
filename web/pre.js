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

  var saving = false;
  var again = false;
  var timer = null;
  function save() {
    timer = null;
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
  // Whatever changes files below the root schedules a save.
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
  addEventListener("pagehide", save);
  document.addEventListener("visibilitychange", function () {
    if (document.visibilityState === "hidden") save();
  });

  addRunDependency("zibble-userdata");
  FS.syncfs(true, function (err) {
    if (err) console.warn("zibble: the stored user data could not be read: " + err);
    removeRunDependency("zibble-userdata");
  });
});
