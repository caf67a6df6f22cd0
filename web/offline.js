// The page offline: a service worker (sw.js) keeps its files, so that once
// visited it opens and runs with no network, and can be installed as an app
// (manifest.webmanifest). It is registered once the page has loaded, so
// that its copies of the files do not compete with the page's own.
'use strict';
if ('serviceWorker' in navigator && location.protocol !== 'file:') {
  window.addEventListener('load', () => navigator.serviceWorker.register('sw.js').catch(() => {}));
}
