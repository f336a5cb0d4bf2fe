// The site's service worker. It gives every response of this site the two
// headers of cross-origin isolation (COOP same-origin, COEP require-corp),
// which a plain static host cannot set: without them the page has no
// shared memory and the game's worker thread cannot start. And it keeps
// the site: every file of the site it fetches is kept in a cache, and
// answered from there when the network cannot be had, so that a second
// visit plays offline (the stored top ten lives in the page's own storage).
const site_cache = "zantik-site";
// Kept when the worker is installed, before the page asks for them (on a
// host that isolates the site the page loads before the worker takes it).
// The manifest's icons are kept once the browser asks for them: a visit
// that installs nothing need not download them.
const site_files = ["./", "zantik.css", "storage.js", "art.js", "present.js", "bell.js", "keys.js",
                    "favicon.js", "touch.js", "gestures.js", "phone.js", "replay.js", "runs.js",
                    "replay_bar.js", "settings.js", "boot.js",
                    "zantik.js", "zantik.worker.js", "zantik.wasm", "zantik.data",
                    "zantik.webmanifest"];

self.addEventListener("install", (event) => {
  // A file the host lacks does not stop the install; it is kept once asked for.
  event.waitUntil(caches.open(site_cache).then((cache) =>
    Promise.all(site_files.map((file) => cache.add(file).catch(() => {})))));
  self.skipWaiting();
});
self.addEventListener("activate", (event) => event.waitUntil(self.clients.claim()));

function isolated(response) {
  if (response.status === 0) return response;  // opaque: nothing to add
  const headers = new Headers(response.headers);
  headers.set("Cross-Origin-Opener-Policy", "same-origin");
  headers.set("Cross-Origin-Embedder-Policy", "require-corp");
  headers.set("Cross-Origin-Resource-Policy", "same-origin");
  return new Response(response.body, {
    status: response.status,
    statusText: response.statusText,
    headers,
  });
}

// The network's answer, kept when it is a whole file of this site; without
// the network, the kept one (a page's address whatever its query).
async function fetch_and_keep(request) {
  const keeps = request.method === "GET" && new URL(request.url).origin === self.location.origin;
  try {
    const response = await fetch(request);
    if (keeps && response.status === 200) {
      const copy = response.clone();
      caches.open(site_cache).then((cache) => cache.put(request, copy)).catch(() => {});
    }
    return response;
  } catch (error) {
    const kept = keeps &&
      await caches.match(request, { ignoreSearch: request.mode === "navigate" });
    if (kept) return kept;
    throw error;
  }
}

self.addEventListener("fetch", (event) => {
  const request = event.request;
  // Leave requests that cannot be answered from the network untouched.
  if (request.cache === "only-if-cached" && request.mode !== "same-origin") return;
  event.respondWith(fetch_and_keep(request).then(isolated));
});
