// Recorded games on the page: open one (a button, or a file dropped on the picture) to watch
// it in the game, and download the recording of a highscore row or of the last game. The
// program keeps its recordings beside the settings, in the folder the browser stores.
(function () {
  "use strict";

  var Module = window.Module;
  var recordingFolder = "/settings/";
  var handedFolder = "/handed";
  var handedCount = 0;
  Module.vmHanded = [];

  // A small button in the corner, as the full-screen one, opens the tools above it.
  var toggle = document.createElement("button");
  toggle.type = "button";
  toggle.id = "replay-menu";
  toggle.textContent = "Aufzeichnungen";
  toggle.style.cssText = "position:absolute;left:.5rem;bottom:.5rem;opacity:.35;" +
    "font-size:.8rem;padding:.2rem .6rem";
  toggle.addEventListener("mouseenter", function () { toggle.style.opacity = "1"; });
  toggle.addEventListener("mouseleave", function () { toggle.style.opacity = ".35"; });

  var tools = document.createElement("div");
  tools.id = "replay-tools";
  tools.hidden = true;
  tools.style.cssText = "position:absolute;left:.5rem;bottom:2.6rem;flex-direction:column;" +
    "gap:.4rem;padding:.6rem;font-size:.8rem;background:#102a43;border:2px solid #d9e2ec;" +
    "border-radius:6px";
  function showTools(shown) {
    tools.hidden = !shown;
    tools.style.display = shown ? "flex" : "none";
  }
  showTools(false);
  toggle.addEventListener("click", function (event) {
    showTools(tools.hidden);
    event.currentTarget.blur();  // the keys belong to the game again
  });

  var hint = document.createElement("span");
  hint.textContent = "oder eine Datei auf das Bild ziehen";
  var chooser = document.createElement("input");
  chooser.type = "file";
  chooser.accept = ".vmrec";
  chooser.id = "replay-file";
  chooser.hidden = true;

  var open = document.createElement("button");
  open.type = "button";
  open.id = "replay-open";
  open.textContent = "Aufzeichnung öffnen";
  open.title = "Eine Aufzeichnung im Spiel ansehen";

  var which = document.createElement("select");
  which.id = "replay-row";
  [["letztes-spiel.vmrec", "Letztes Spiel"], ["highscore-1.vmrec", "Highscore 1"],
   ["highscore-2.vmrec", "Highscore 2"], ["highscore-3.vmrec", "Highscore 3"],
   ["highscore-4.vmrec", "Highscore 4"], ["highscore-5.vmrec", "Highscore 5"]]
    .forEach(function (entry) {
      var option = document.createElement("option");
      option.value = entry[0];
      option.textContent = entry[1];
      which.appendChild(option);
    });

  var download = document.createElement("button");
  download.type = "button";
  download.id = "replay-download";
  download.textContent = "Herunterladen";

  var row = document.createElement("div");
  row.style.cssText = "display:flex;gap:.4rem";
  row.appendChild(which);
  row.appendChild(download);
  tools.appendChild(chooser);
  tools.appendChild(open);
  tools.appendChild(hint);
  tools.appendChild(row);
  var stage = document.getElementById("stage");
  stage.appendChild(tools);
  stage.appendChild(toggle);

  // The keys belong to the game again after a click on the tools.
  function giveBackKeys(event) { if (event.currentTarget.blur) event.currentTarget.blur(); }

  function runtimeReady() { return !!Module.FS; }

  // Hands a file to the program, which plays it from the menus.
  function hand(file) {
    if (!file) return;
    if (!runtimeReady()) {
      Module.showMessage("Wiederholung", "Das Spiel ist noch nicht geladen.");
      return;
    }
    file.arrayBuffer().then(function (buffer) {
      var FS = Module.FS;
      try { FS.mkdir(handedFolder); } catch (e) {}
      handedCount += 1;
      var path = handedFolder + "/" + handedCount + ".vmrec";
      FS.writeFile(path, new Uint8Array(buffer));
      Module.vmHanded.push({ path: path, name: file.name });
    });
  }

  open.addEventListener("click", function (event) {
    giveBackKeys(event);
    chooser.value = "";
    chooser.click();
  });
  chooser.addEventListener("change", function () {
    if (chooser.files && chooser.files.length) hand(chooser.files[0]);
    showTools(false);
  });

  var screen = document.getElementById("screen");
  screen.addEventListener("dragover", function (event) {
    event.preventDefault();
    if (event.dataTransfer) event.dataTransfer.dropEffect = "copy";
  });
  screen.addEventListener("drop", function (event) {
    event.preventDefault();
    var files = event.dataTransfer && event.dataTransfer.files;
    if (files && files.length) hand(files[0]);
    showTools(false);
  });

  download.addEventListener("click", function (event) {
    giveBackKeys(event);
    var name = which.value;
    var bytes = null;
    try { bytes = Module.FS.readFile(recordingFolder + name); } catch (e) {}
    if (!bytes) {
      Module.showMessage("Herunterladen",
        "Zu \"" + which.options[which.selectedIndex].textContent +
        "\" gibt es keine Aufzeichnung.");
      return;
    }
    var link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
    link.download = name;
    document.body.appendChild(link);
    link.click();
    setTimeout(function () { URL.revokeObjectURL(link.href); link.remove(); }, 1000);
  });
  which.addEventListener("change", giveBackKeys);

  // The tools belong to the menus: in a game (or a replay) the corner is the player's, and on a
  // touch screen its controls may lie there. The program tells the page its task (0 menus).
  var toldBefore = Module.vmPlayerView;
  Module.vmPlayerView = function (task) {
    if (toldBefore) toldBefore.apply(this, arguments);
    var inMenus = task === 0;
    toggle.hidden = !inMenus;
    if (!inMenus) showTools(false);
  };
})();
