// Registers the service worker that keeps the game for offline play, and checks for a new
// version. A page whose files are older than the newest version the worker holds (installed
// during an earlier visit) lets that version take over and loads again before anything of the
// game loads, so a new version is taken on the next visit, whole.
// VantrelOffline.ready settles when the game may load.
(function () {
  "use strict";

  var worker = navigator.serviceWorker;

  // The cache name of the version a worker serves, or null when it does not answer.
  function versionOf(serviceWorker) {
    return new Promise(function (resolve) {
      var channel = new MessageChannel();
      channel.port1.onmessage = function (event) { resolve(event.data); };
      serviceWorker.postMessage("version", [channel.port2]);
      setTimeout(function () { resolve(null); }, 1000);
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
      if (!theirs || theirs === mine) return undefined;
      return new Promise(function (resolve) {
        if (registration.waiting === newest) {
          worker.addEventListener("controllerchange", function () { location.reload(); });
          newest.postMessage("take-over");
        } else {
          location.reload();  // the newer version is in use already
        }
        // A worker that never takes over leaves the page with the version it has.
        setTimeout(resolve, 3000);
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
