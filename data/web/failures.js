// Says in words why the game cannot start, in place of a loading bar that stands still: the
// page opened as a file, a browser without WebAssembly, a program file that is missing, cut
// short or no WebAssembly at all, a program that stopped. It also loads marivo.wasm for the
// program, so that it can tell these apart.
(function () {
  "use strict";

  var $ = function (id) { return document.getElementById(id); };
  var shown = false;  // one message is enough: the first tells the cause

  function show(text) {
    if (shown) return;
    shown = true;
    var loading = $("loading");
    if (loading) loading.hidden = true;
    var box = document.createElement("div");
    box.id = "failure";
    box.className = "box";
    box.setAttribute("role", "alert");
    var title = document.createElement("h2");
    title.textContent = "Das Spiel kann nicht starten";
    var body = document.createElement("p");
    body.id = "failure-text";
    body.textContent = text;
    var again = document.createElement("button");
    again.type = "button";
    again.textContent = "Neu laden";
    again.addEventListener("click", function () { location.reload(); });
    box.appendChild(title);
    box.appendChild(body);
    box.appendChild(again);
    ($("stage") || document.body).appendChild(box);
  }

  function megabytes(bytes) {
    return (bytes / 1048576).toFixed(1).replace(".", ",") + " MB";
  }

  var upload = "Bitte alle Dateien aus build-web/site auf den Server legen und die Seite neu laden.";

  // Why the game cannot even begin, or null.
  function blocker() {
    if (location.protocol === "file:") {
      return "Die Seite ist als Datei ge\u00f6ffnet; so l\u00e4dt der Browser das Spiel nicht.\n" +
             "Bitte \u00fcber einen Webserver \u00f6ffnen: ./scripts/web.sh serve";
    }
    if (typeof WebAssembly !== "object" || !WebAssembly ||
        typeof WebAssembly.instantiate !== "function") {
      return "Dieser Browser kann kein WebAssembly ausf\u00fchren.\n" +
             "Bitte das Spiel in einem aktuellen Browser \u00f6ffnen (etwa Firefox oder " +
             "Chromium) oder WebAssembly in den Einstellungen des Browsers erlauben.";
    }
    return null;
  }

  function expectedSize(name) {
    var files = window.VantrelSite && window.VantrelSite.files;
    for (var i = 0; files && i < files.length; ++i) {
      if (files[i].name === name) return files[i].size || 0;
    }
    return 0;
  }

  function Failure(text) { this.text = text; }

  // The program file, fetched and compiled here so that each way of failing has its words.
  function loadProgram(imports, receive) {
    var name = "marivo.wasm";
    var expected = expectedSize(name);
    var type = "";
    fetch(name, {credentials: "same-origin"}).then(function (response) {
      type = (response.headers.get("Content-Type") || "").split(";")[0];
      if (response.status === 404) {
        throw new Failure("Die Programmdatei " + name + " fehlt auf dem Server (Antwort 404).\n" + upload);
      }
      if (!response.ok) {
        throw new Failure("Der Server gibt die Programmdatei " + name + " nicht heraus (Antwort " +
                          response.status + ").\nBitte sp\u00e4ter noch einmal versuchen.");
      }
      return response.arrayBuffer().catch(function () {
        throw new Failure("Die Verbindung brach ab, w\u00e4hrend " + name + " geladen wurde.\n" +
                          "Bitte die Seite neu laden.");
      });
    }, function () {
      throw new Failure("Die Programmdatei " + name + " konnte nicht geladen werden (keine " +
                        "Verbindung zum Server).\nBitte die Verbindung pr\u00fcfen und die Seite neu laden.");
    }).then(function (buffer) {
      var bytes = new Uint8Array(buffer);
      // What arrived must begin as WebAssembly begins ("\0asm"), as far as it goes.
      var magic = [0, 0x61, 0x73, 0x6d];
      var begins = bytes.length > 0 || expected > 0;
      for (var i = 0; i < magic.length && i < bytes.length; ++i) begins = begins && bytes[i] === magic[i];
      if (!begins) {
        throw new Failure("Die Datei " + name + " ist kein WebAssembly-Programm" +
                          (type && type !== "application/wasm" ? " (der Server schickt " + type + ")" : "") +
                          ".\nBitte die Datei unver\u00e4ndert auf den Server legen; er soll sie als " +
                          "application/wasm ausliefern.");
      }
      if (expected && bytes.length < expected) {
        throw new Failure("Die Programmdatei " + name + " ist unvollst\u00e4ndig angekommen (" +
                          megabytes(bytes.length) + " von " + megabytes(expected) + ").\n" +
                          "Bitte die Seite neu laden; bleibt es dabei, die Datei neu auf den " +
                          "Server legen.");
      }
      return WebAssembly.instantiate(buffer, imports).catch(function (error) {
        if (error instanceof WebAssembly.LinkError) {
          throw new Failure(name + " passt nicht zu marivo.js (Dateien verschiedener Versionen).\n" +
                            upload);
        }
        throw new Failure("Die Programmdatei " + name + " ist besch\u00e4digt oder unvollst\u00e4ndig.\n" +
                          upload);
      });
    }).then(function (result) {
      receive(result.instance, result.module);
    }, function (error) {
      console.error("Vantrel Marivolant: " + (error instanceof Failure ? error.text : error));
      show(error instanceof Failure ? error.text : String(error));
    });
    return {};  // the exports come later, through receive
  }

  var blocked = blocker();
  if (blocked) show(blocked);

  window.VantrelFailures = {
    stopped: blocked !== null,  // the game is not even tried
    show: show,
    // Hooks the program's loader into this page.
    prepare: function (Module) {
      Module.instantiateWasm = loadProgram;
      Module.onAbort = function (what) {
        show("Das Programm wurde abgebrochen (" + what + ").\nBitte die Seite neu laden.");
      };
    },
    programMissing: function () {
      show("Die Datei marivo.js fehlt auf dem Server oder ist nicht zu erreichen.\n" + upload);
    }
  };

  // A marivo.js that arrives but cannot run (cut short, or a server's error page).
  window.addEventListener("error", function (event) {
    if (!event.filename || !/\/marivo\.js$/.test(event.filename.split("?")[0])) return;
    if ($("loading") && $("loading").hidden) return;  // the game runs: its own errors are its own
    show("Die Datei marivo.js ist besch\u00e4digt oder unvollst\u00e4ndig (" + event.message + ").\n" + upload);
  });
})();
