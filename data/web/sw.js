// The service worker: keeps this version's files in a cache of its own and serves the page
// from it, so that a second visit loads nothing but the browser's check of this script and the
// game starts without the network. A new version installs beside the old one (every file
// checked against its digest, or nothing is kept) and takes over only when a page starts and
// asks for it, so one page never sees files of two versions.
"use strict";

// The build writes the list of the site's files here (cmake/webcache.cmake).
self.VantrelSite = @VM_SITE@;

var site = self.VantrelSite;
var cachePrefix = "vantrel-marivolant-";
var scope = new URL(self.registration.scope);
var listed = {};  // file name -> its entry
site.files.forEach(function (file) { listed[file.name] = file; });

// files.js is this list for the page, written from the same list so it always agrees.
function filesScript() {
  return new Response("// Written by the build: the page's files and the cache of this version.\n" +
                      "self.VantrelSite = " + JSON.stringify(site, null, 2) + ";\n",
                      {headers: {"Content-Type": "text/javascript; charset=utf-8"}});
}

function hex(buffer) {
  return Array.prototype.map.call(new Uint8Array(buffer), function (b) {
    return (b < 16 ? "0" : "") + b.toString(16);
  }).join("");
}

// One file as the list names it. The browser's own cache may answer (after asking the server
// whether it changed); a copy that does not match the digest is fetched once more from the
// server itself, and a second mismatch fails the whole installation.
function fetchChecked(file, fromServer) {
  var url = new URL(file.name, scope).href;
  return fetch(url, {cache: fromServer ? "reload" : "no-cache", credentials: "same-origin"})
    .then(function (response) {
      if (!response.ok) throw new Error(file.name + ": " + response.status);
      var type = response.headers.get("Content-Type") || "application/octet-stream";
      return response.arrayBuffer().then(function (body) {
        return crypto.subtle.digest("SHA-256", body).then(function (digest) {
          if (body.byteLength === file.size && hex(digest) === file.sha256) {
            // Kept with the length of the body as it is, whatever encoding it came in.
            return new Response(body, {headers: {"Content-Type": type,
                                                 "Content-Length": String(body.byteLength)}});
          }
          if (fromServer) throw new Error(file.name + ": not the file of this version");
          return fetchChecked(file, true);
        });
      });
    });
}

self.addEventListener("install", function (event) {
  event.waitUntil(caches.open(site.cache).then(function (cache) {
    return Promise.all(site.files.map(function (file) {
      var made = file.sha256 ? fetchChecked(file, false) : Promise.resolve(filesScript());
      return made.then(function (response) { return cache.put(file.name, response); });
    }));
  }).catch(function (error) {
    // Half a version is no version: the old one stays.
    return caches.delete(site.cache).then(function () { throw error; });
  }));
});

// Once this version is the one in use, the caches of older versions go.
self.addEventListener("activate", function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (name) {
      return name.indexOf(cachePrefix) === 0 && name !== site.cache;
    }).map(function (name) { return caches.delete(name); }));
  }));
});

// A page that starts while this version waits asks it to take over, then loads again.
self.addEventListener("message", function (event) {
  if (event.data === "take-over") self.skipWaiting();
});

self.addEventListener("fetch", function (event) {
  var request = event.request;
  if (request.method !== "GET") return;
  var url = new URL(request.url);
  if (url.origin !== scope.origin || url.pathname.indexOf(scope.pathname) !== 0) return;
  var name;
  try {
    name = decodeURIComponent(url.pathname.slice(scope.pathname.length));
  } catch (e) {
    return;
  }
  var page = request.mode === "navigate" && (name === "" || name === "index.html");
  if (page) {
    name = "index.html";
  } else if (url.search || !listed[name]) {
    return;  // not one of ours: the network answers as without us
  }
  event.respondWith(caches.open(site.cache).then(function (cache) {
    return cache.match(name);
  }).then(function (kept) {
    return kept || fetch(request);
  }));
});
