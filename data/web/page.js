// The page around the game: loads the packs with a progress bar, writes them into the
// program's folder, starts the program, and shows its messages and its end.
(function () {
  "use strict";

  var packs = ["marivo.gfx", "marivo.snd"];
  var programFolder = "/marivo";
  var $ = function (id) { return document.getElementById(id); };
  // The page's words for what keeps the game from starting (failures.js).
  var failures = window.VantrelFailures;
  if (failures && failures.stopped) return;

  var runtimeReady = false;
  var packData = null;

  var Module = window.Module = {
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    messageOpen: false,
    onRuntimeInitialized: function () { runtimeReady = true; start(); }
  };
  if (failures) failures.prepare(Module);

  // ---- Messages of the program, shown over the picture ----

  Module.showMessage = function (title, text) {
    $("message-title").textContent = title;
    $("message-text").textContent = text;
    $("message").hidden = false;
    Module.messageOpen = true;
    $("message-ok").focus();
  };

  function closeMessage() {
    $("message").hidden = true;
    Module.messageOpen = false;
    $("message-ok").blur();
  }
  $("message-ok").addEventListener("click", closeMessage);
  // While a message is open its keys are its own; Enter, Space or Escape close it. The
  // browser keeps its reload, its developer tools and its shortcuts.
  window.addEventListener("keydown", function (event) {
    if (!Module.messageOpen) return;
    if (event.key === "Enter" || event.key === " " || event.key === "Escape") closeMessage();
    var browsers = event.key === "F5" || event.key === "F12" || event.ctrlKey || event.metaKey;
    if (!browsers) event.preventDefault();
    event.stopImmediatePropagation();
  }, true);
  window.addEventListener("keyup", function (event) {
    if (Module.messageOpen) event.stopImmediatePropagation();
  }, true);

  Module.onProgramEnd = function () {
    $("ended").hidden = false;
    $("restart").focus();
  };
  $("restart").addEventListener("click", function () { location.reload(); });

  // ---- Full screen and the pointer ----

  $("fullscreen").addEventListener("click", function (event) {
    var stage = $("stage");
    if (document.fullscreenElement) document.exitFullscreen().catch(function () {});
    else if (stage.requestFullscreen) stage.requestFullscreen().catch(function () {});
    event.currentTarget.blur();  // the keys belong to the game again
  });
  $("screen").addEventListener("contextmenu", function (event) { event.preventDefault(); });

  // ---- Loading ----

  function showProgress(done, total) {
    var share = total > 0 ? Math.min(1, done / total) : 0;
    $("progress").style.width = (share * 100).toFixed(1) + "%";
    $("loaded").textContent = Math.round(share * 100) + " %  (" +
      (done / 1048576).toFixed(1) + " MB)";
  }

  // Fetches every pack, reading the bodies piece by piece for the bar. A pack that cannot be
  // fetched is left out: the program then reports it as a missing file would be reported.
  function listedSize(name) {
    var files = window.VantrelSite ? window.VantrelSite.files : [];
    for (var i = 0; i < files.length; ++i) if (files[i].name === name) return files[i].size || 0;
    return 0;
  }

  function fetchPacks() {
    var sizes = packs.map(function () { return 0; });
    var got = packs.map(function () { return 0; });
    function update() {
      var total = sizes.reduce(function (a, b) { return a + b; }, 0);
      var done = got.reduce(function (a, b) { return a + b; }, 0);
      showProgress(done, total);
    }
    return Promise.all(packs.map(function (name, i) {
      return fetch(name).then(function (response) {
        if (!response.ok) throw new Error(name + ": " + response.status);
        // A compressed answer's length is not the file's: the build's list knows that.
        sizes[i] = listedSize(name) ||
          (response.headers.get("Content-Encoding") ? 0 : Number(response.headers.get("Content-Length")) || 0);
        if (!response.body || !response.body.getReader) {
          return response.arrayBuffer().then(function (b) { return new Uint8Array(b); });
        }
        var reader = response.body.getReader();
        var parts = [];
        function next() {
          return reader.read().then(function (step) {
            if (step.done) {
              var whole = new Uint8Array(got[i]), at = 0;
              parts.forEach(function (p) { whole.set(p, at); at += p.length; });
              return whole;
            }
            parts.push(step.value);
            got[i] += step.value.length;
            update();
            return next();
          });
        }
        return next();
      }).catch(function (error) {
        console.warn("Vantrel Marivolant: " + error.message);
        return null;
      });
    }));
  }

  function start() {
    if (!runtimeReady || !packData) return;
    var FS = Module.FS;
    try { FS.mkdir(programFolder); } catch (e) {}
    packs.forEach(function (name, i) {
      if (packData[i]) FS.writeFile(programFolder + "/" + name, packData[i]);
    });
    // Read-only as an installed program: the settings go to the second folder, the one the
    // browser keeps.
    FS.chmod(programFolder, 365 /* 0555 */);
    $("loading").hidden = true;
    // Other scripts of the page may prepare the start (board.js: a recording to watch).
    (Module.beforeMain || []).forEach(function (prepare) { prepare(FS); });
    Module.callMain([]);
  }

  // A new version waiting in the service worker takes over before anything loads (offline.js).
  (window.VantrelOffline ? window.VantrelOffline.ready : Promise.resolve()).then(function () {
    // The packs, and whatever the page's other scripts (all run by DOMContentLoaded) wait for
    // before the program starts.
    function load() {
      Promise.all([fetchPacks()].concat(Module.startSteps || [])).then(function (got) {
        packData = got[0];
        start();
      });
    }
    if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", load);
    else load();

    var script = document.createElement("script");
    script.src = "marivo.js";
    script.onerror = function () {
      if (failures) {
        failures.programMissing();
        return;
      }
      $("loading").hidden = true;
      Module.showMessage("Fehler!", "Das Spiel konnte nicht geladen werden.");
    };
    document.body.appendChild(script);
  });
})();
