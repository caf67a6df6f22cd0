// The page offline: a service worker (sw.js) keeps its files, so that once
// visited it opens and runs with no network, and can be installed as an app
// (manifest.webmanifest).
'use strict';
if ('serviceWorker' in navigator && location.protocol !== 'file:') {
  navigator.serviceWorker.register('sw.js').catch(() => {});
}
