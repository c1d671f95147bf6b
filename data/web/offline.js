// Registers the service worker that keeps the game for offline play, and checks for a new
// version. The worker gives each new page the newest version it holds whole (installed during
// an earlier visit), so a new version is taken on the next visit; the page then asks that
// version to take over the worker's place. A page older than the newest version (one that
// installed while this page was being fetched) lets it take over and loads again before
// anything of the game loads, or else plays the version it has, whole.
// VantrelOffline.ready settles when the game may load.
(function () {
  "use strict";

  var worker = navigator.serviceWorker;

  // The cache name of the version a worker serves, or null when it does not answer (a worker
  // that has to start first may need a while on a busy machine).
  function versionOf(serviceWorker) {
    return new Promise(function (resolve) {
      var channel = new MessageChannel();
      channel.port1.onmessage = function (event) { resolve(event.data); };
      serviceWorker.postMessage("version", [channel.port2]);
      setTimeout(function () { resolve(null); }, 3000);
    });
  }

  function takeNewest(registration) {
    var mine = window.VantrelSite && window.VantrelSite.cache;
    var newest = registration && (registration.waiting || registration.active);
    if (!newest) return Promise.resolve();
    if (!worker.controller || !mine) {
      // Not served by a worker: these files came from the server, the newest there is.
      if (registration.waiting) registration.waiting.postMessage("take-over");
      return Promise.resolve();
    }
    return versionOf(newest).then(function (theirs) {
      if (!theirs) return undefined;
      if (theirs === mine) {
        // This page is the waiting version already: it may take over whenever the browser
        // lets it, nothing needs to load again.
        if (registration.waiting === newest) newest.postMessage("take-over");
        return undefined;
      }
      return new Promise(function (resolve) {
        var waiting = true;  // only until the game loads: a game in play is not reloaded
        if (registration.waiting === newest) {
          worker.addEventListener("controllerchange", function () { if (waiting) location.reload(); });
          newest.postMessage("take-over");
        } else {
          location.reload();  // the newer version is in use already
        }
        // A worker that does not take over soon leaves the page with the version it has.
        setTimeout(function () { waiting = false; resolve(); }, 3000);
      });
    });
  }

  function check() {
    if (!worker || !window.isSecureContext || location.protocol === "file:") {
      return Promise.resolve();
    }
    var known = null;  // the registration of an earlier visit
    return worker.getRegistration().then(function (registration) {
      known = registration || null;
      return takeNewest(registration);
    }).catch(function () {}).then(function () {
      // With a version kept from before, the check for a new one; offline it fails, and the
      // kept version plays.
      worker.register("sw.js").then(function (registration) {
        if (known) return registration.update();
        return undefined;
      }).catch(function (error) {
        console.info("Vantrel Marivolant: no check for a new version (" + error.message + ")");
      });
    });
  }

  window.VantrelOffline = {ready: check()};
})();
