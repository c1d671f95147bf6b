// Registers the service worker that keeps the game for offline play. A new version that the
// worker installed during an earlier visit is taken now, before anything of the game loads:
// it takes over and the page loads again, so old and new files never meet in one page.
// VantrelOffline.ready settles when the game may load.
(function () {
  "use strict";

  var worker = navigator.serviceWorker;

  function check() {
    if (!worker || !window.isSecureContext || location.protocol === "file:") {
      return Promise.resolve();
    }
    return worker.getRegistration().then(function (registration) {
      var waiting = registration && registration.waiting;
      if (waiting && worker.controller) {
        return new Promise(function (resolve) {
          worker.addEventListener("controllerchange", function () { location.reload(); });
          waiting.postMessage("take-over");
          // A worker that never takes over leaves the page with the version it has.
          setTimeout(resolve, 3000);
        });
      }
      if (waiting) waiting.postMessage("take-over");  // no page of the old version here
      return undefined;
    }).catch(function () {}).then(function () {
      // Also the check for a new version. Offline it fails, and the kept version plays.
      worker.register("sw.js").catch(function (error) {
        console.info("Vantrel Marivolant: no check for a new version (" + error.message + ")");
      });
    });
  }

  window.VantrelOffline = {ready: check()};
})();
