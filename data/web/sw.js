// The service worker: keeps this version's files in a cache of its own and serves the page
// from it, so that a second visit loads nothing but the check for a new version and the game
// starts without the network. A new version installs beside the old one (every file checked
// against its digest, or nothing is kept) and is the one the next page gets, from whichever
// worker is in use. Each page gets every file from the cache its document came from, even when
// a newer version takes over while it loads; a cache goes once no page uses it.
"use strict";

// The build writes the list of the site's files here (cmake/webcache.cmake).
self.VantrelSite = @VM_SITE@;

var site = self.VantrelSite;
var cachePrefix = "vantrel-marivolant-";
var pagesCache = cachePrefix + "pages";  // which page came from which cache, for every worker
var newestEntry = "newest.json";         // in pagesCache: the cache of the last whole installation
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
  }).then(function () {
    // Written last, so that it only ever names a cache that holds every file.
    return caches.open(pagesCache).then(function (cache) {
      return cache.put(newestEntry, new Response(JSON.stringify({cache: site.cache}),
                                                 {headers: {"Content-Type": "application/json"}}));
    });
  }).catch(function (error) {
    // Half a version is no version: the old one stays.
    return caches.delete(site.cache).then(function () { throw error; });
  }));
});

// ---- Which page came from which version ----

var pageCaches = {};             // page (client id) -> the cache its document came from
var bookkeeping = Promise.resolve();  // changes to the stored list, one after the other
var tidied = {};                 // pages whose first file has been asked for

function storedPages() {
  return caches.open(pagesCache).then(function (cache) { return cache.match("pages.json"); })
    .then(function (kept) { return kept ? kept.json() : {}; })
    .catch(function () { return {}; });
}

// Keeps the list to the pages that are still open (and `extra`, a page just being made), and
// lets go of every retired version's cache that no open page uses. `retire` says which caches
// retire now: all but this version's once it has taken over, this version's own once new pages
// get a newer one. A version installing or waiting beside this one keeps its cache.
function tidy(extra, retire) {
  bookkeeping = bookkeeping.then(function () {
    return Promise.all([storedPages(), self.clients.matchAll({includeUncontrolled: true}),
                        caches.keys()]);
  }).then(function (found) {
    var stored = found[0], open = {}, pages = {}, used = {}, retired = {};
    found[1].forEach(function (client) { open[client.id] = true; });
    var ours = found[2].filter(function (name) {
      return name.indexOf(cachePrefix) === 0 && name !== pagesCache;
    });
    (stored.retired || []).forEach(function (name) { retired[name] = true; });
    if (retire) ours.forEach(function (name) { if (retire(name)) retired[name] = true; });
    var before = stored.pages || {};
    if (extra) before[extra.id] = extra.cache;
    Object.keys(before).forEach(function (id) {
      if (open[id] || (extra && id === extra.id)) {
        pages[id] = before[id];
        used[before[id]] = true;
      }
    });
    var going = ours.filter(function (name) { return retired[name] && !used[name]; });
    var staying = Object.keys(retired).filter(function (name) {
      return used[name] && ours.indexOf(name) >= 0;
    });
    return caches.open(pagesCache).then(function (cache) {
      return cache.put("pages.json", new Response(JSON.stringify({pages: pages, retired: staying}),
                                                  {headers: {"Content-Type": "application/json"}}));
    }).then(function () {
      return Promise.all(going.map(function (name) { return caches.delete(name); }));
    });
  }).catch(function () {});
  return bookkeeping;
}

// The cache a page's files come from: the one its document came from, else this version's.
function cacheOfPage(id) {
  if (!id) return Promise.resolve(site.cache);
  if (pageCaches[id]) return Promise.resolve(pageCaches[id]);
  return storedPages().then(function (stored) {
    var name = (stored.pages && stored.pages[id]) || site.cache;
    pageCaches[id] = name;
    return name;
  });
}

function fromCache(cacheName, name, request) {
  return caches.open(cacheName).then(function (cache) { return cache.match(name); })
    .then(function (kept) { return kept || fetch(request); });
}

// The cache of a newer version that has installed whole and waits beside this one, or null.
// New pages get it: Chromium lets a waiting version take over only once the old worker has
// gone idle, and a fetch of the page (the favicon, say) in that moment puts that off for as
// long as the old worker keeps running, so the next visit cannot wait for the take-over.
function newerWaiting() {
  if (!self.registration.waiting) return Promise.resolve(null);
  return caches.open(pagesCache).then(function (cache) { return cache.match(newestEntry); })
    .then(function (kept) { return kept ? kept.json() : {}; })
    .then(function (newest) {
      var name = newest.cache;
      if (typeof name !== "string" || name.indexOf(cachePrefix) !== 0 || name === pagesCache ||
          name === site.cache) {
        return null;
      }
      return caches.has(name).then(function (there) { return there ? name : null; });
    })
    .catch(function () { return null; });
}

// Once this version is the one in use, the caches no open page uses go.
self.addEventListener("activate", function (event) {
  event.waitUntil(tidy(null, function (name) { return name !== site.cache; }));
});

// A page that starts while this version waits asks it to take over, then loads again; a page
// asks which version is the newest (its cache's name) to know whether it is.
self.addEventListener("message", function (event) {
  if (event.data === "take-over") self.skipWaiting();
  if (event.data === "version" && event.ports[0]) event.ports[0].postMessage(site.cache);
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
  var client = event.clientId;
  if (page) {
    name = "index.html";
  } else if (url.search) {
    return;  // not one of ours: the network answers as without us
  } else if (!listed[name]) {
    // Not a file of this version, but maybe of the newer one its page came from.
    if (request.mode === "navigate" || !client || pageCaches[client] === site.cache) return;
    event.respondWith(cacheOfPage(client).then(function (cacheName) {
      return cacheName === site.cache ? fetch(request) : fromCache(cacheName, name, request);
    }));
    return;
  }
  if (request.mode === "navigate") {
    // A new page: its files will come from the newest whole version's cache. The list is
    // written before the document goes out, so a newer worker that takes over meanwhile
    // knows it too.
    var id = event.resultingClientId;
    event.respondWith(newerWaiting().then(function (newer) {
      var cacheName = newer || site.cache;
      if (id) pageCaches[id] = cacheName;
      var retire = newer ? function (name) { return name === site.cache; } : null;
      return (id ? tidy({id: id, cache: cacheName}, retire) : Promise.resolve()).then(function () {
        return fromCache(cacheName, name, request);
      });
    }));
    return;
  }
  if (client && !tidied[client]) {
    // The page before this one has gone by now: its version's cache may go with it.
    tidied[client] = true;
    event.waitUntil(tidy(null));
  }
  event.respondWith(cacheOfPage(client).then(function (cacheName) {
    return fromCache(cacheName, name, request);
  }));
});
