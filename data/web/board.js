// The world highscore board, where the page was served by one (its answers carry the header
// X-Marivo-Board, and GET api/v1/ answers as "marivo-board"): after a name entry the page offers to send the row's game and shows the
// board's answer; "?replay=/api/v1/scores/ID/recording" opens the game playing that game. On
// any other host nothing of this shows.
(function () {
  "use strict";

  var Module = window.Module;
  var $ = function (id) { return document.getElementById(id); };
  var root = new URL("./", location.href);  // the board serves the game at its root

  // Whether a board served this page; asked once, and of the board only where the page's own
  // folder says it is one (a static host would log a missing address as an error).
  var isBoard = fetch(root, { method: "HEAD", cache: "no-store" })
    .then(function (r) {
      if (!r.ok || r.headers.get("X-Marivo-Board") !== "api/v1") return null;
      return fetch(new URL("api/v1/", root), { headers: { Accept: "application/json" } });
    })
    .then(function (r) { return r && r.ok ? r.json() : null; })
    .then(function (info) { return !!info && info.service === "marivo-board"; })
    .catch(function () { return false; });

  // ---- The offer after a name entry ----

  var box = document.createElement("div");
  box.id = "board-offer";
  box.className = "box";
  box.hidden = true;
  box.setAttribute("role", "dialog");
  box.setAttribute("aria-labelledby", "board-title");
  box.innerHTML =
    '<h2 id="board-title">Weltrangliste</h2>' +
    '<p id="board-text"></p>' +
    '<p class="board-buttons">' +
    '<button id="board-send" type="button">In die Weltrangliste eintragen</button> ' +
    '<button id="board-close" type="button" class="board-quiet">Nein, danke</button></p>' +
    '<p id="board-link" hidden><a href="weltrangliste" target="_blank" rel="noopener">Zur Weltrangliste</a></p>';
  $("stage").appendChild(box);

  var pending = null;  // {name, bytes} of the row on offer
  var open = false;

  function show(text, sending) {
    $("board-text").textContent = text;
    $("board-send").hidden = !sending;
    $("board-close").textContent = sending ? "Nein, danke" : "OK";
    box.hidden = false;
    open = true;
    Module.boardOfferOpen = true;
    (sending ? $("board-send") : $("board-close")).focus();
  }

  function close() {
    box.hidden = true;
    open = false;
    Module.boardOfferOpen = false;
    pending = null;
    document.activeElement && document.activeElement.blur();
    $("screen").focus && $("screen").focus();
  }

  function send() {
    if (!pending) return;
    var name = pending.name, bytes = pending.bytes;
    pending = null;
    $("board-send").hidden = true;
    $("board-text").textContent = "Das Spiel wird geprüft …";
    var url = new URL("api/v1/scores?name=" + encodeURIComponent(name), root);
    fetch(url, { method: "POST", headers: { "Content-Type": "application/octet-stream" }, body: bytes })
      .then(function (r) {
        return r.json().catch(function () { return {}; }).then(function (answer) {
          return { status: r.status, answer: answer };
        });
      })
      .then(function (result) {
        var text = result.answer.message || ("Der Server antwortete mit Status " + result.status + ".");
        Module.boardAnswer = { status: result.status, id: result.answer.id || 0, rank: result.answer.rank || 0 };
        show(text, false);
        $("board-link").hidden = result.status !== 201 && result.status !== 409;
      })
      .catch(function () {
        Module.boardAnswer = { status: 0 };
        show("Die Weltrangliste ist nicht erreichbar.", false);
      });
  }

  $("board-send").addEventListener("click", send);
  $("board-close").addEventListener("click", close);
  // While the box is open its keys are its own: Escape closes it, Enter presses the button
  // that has the focus; the game sees none of them, nor their release (but it does see the
  // release of a key it saw pressed, such as the Enter that ended the name entry).
  var ownKeys = {};
  window.addEventListener("keydown", function (event) {
    if (!open) return;
    ownKeys[event.code] = true;
    event.stopImmediatePropagation();
    if (event.key === "Tab") return;  // moves between the buttons, as on any page
    if (event.key === "Escape") close();
    else if (event.key === "Enter" && document.activeElement && document.activeElement.click) {
      document.activeElement.click();
    }
    event.preventDefault();
  }, true);
  window.addEventListener("keyup", function (event) {
    if (!ownKeys[event.code]) return;
    delete ownKeys[event.code];
    event.stopImmediatePropagation();
  }, true);

  Module.onHighscoreEntered = function (row, name, recording) {
    isBoard.then(function (yes) {
      if (!yes) return;
      var bytes;
      try { bytes = Module.FS.readFile(recording); } catch (e) { return; }
      pending = { name: name, bytes: bytes };
      $("board-link").hidden = true;
      show("Platz " + (row + 1) + " deiner Highscores, " + name + ": in die Weltrangliste eintragen?", true);
    });
  };

  // ---- Watching a game of the board ----
  // The recording is fetched before the program starts and handed to it as a file the player
  // opened (replay.js's queue): the game plays it from its menus and comes back to them.

  var params = new URLSearchParams(location.search);
  var replay = params.get("replay");
  // Only a path of the board itself: the page never fetches from elsewhere on a link's word.
  if (replay && /^\/api\/v1\/scores\/[0-9]{1,12}\/recording$/.test(replay)) {
    var file = null;
    var step = Promise.all([
      fetch(new URL(replay.slice(1), root)).then(function (r) {
        if (!r.ok) throw new Error("recording " + r.status);
        return r.arrayBuffer();
      }),
      fetch(new URL(replay.slice(1).replace(/\/recording$/, ""), root))
        .then(function (r) { return r.ok ? r.json() : {}; })
        .catch(function () { return {}; })
    ]).then(function (got) {
      // The name the banner shows: the player's.
      file = { name: (got[1].name || "Weltrangliste") + ".vmrec", bytes: new Uint8Array(got[0]) };
    }).catch(function (error) {
      console.warn("Vantrel Marivolant: " + error.message);
    });
    (Module.startSteps = Module.startSteps || []).push(step);
    (Module.beforeMain = Module.beforeMain || []).push(function (FS) {
      if (!file || !Module.vmHanded) return;
      try { FS.mkdir("/board"); } catch (e) {}
      var path = "/board/" + replay.split("/")[4] + ".vmrec";
      FS.writeFile(path, file.bytes);
      Module.vmHanded.push({ path: path, name: file.name });
      Module.boardReplay = { path: path, name: file.name };
    });
  }
})();
