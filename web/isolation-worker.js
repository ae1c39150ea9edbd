// The pages' service worker: it adds the two headers that make a page cross-origin isolated
// (and so give it shared memory, which the threaded program needs) to the responses of this
// site, for a server that does not send them itself, such as any plain static host. The page
// registers it for the program's own files (scope ./balls-) and reloads once; from then on its
// documents and scripts come through here, and no other page of the site does.
//
// It keeps nothing: every request goes to the server, revalidated, so a new build is seen at once.
// Requests to other sites are left to the browser.
'use strict';

self.addEventListener('install', () => self.skipWaiting());
self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(
    fetch(request, { cache: 'no-cache' }).then((response) => {
      // An opaque or error response has no headers to add to.
      if (response.status === 0) return response;
      const headers = new Headers(response.headers);
      headers.set('Cross-Origin-Opener-Policy', 'same-origin');
      headers.set('Cross-Origin-Embedder-Policy', 'require-corp');
      headers.set('Cross-Origin-Resource-Policy', 'same-origin');
      return new Response(response.body, { status: response.status, statusText: response.statusText, headers });
    }),
  );
});
