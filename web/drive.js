// The drive: PXDAT holds the title image, PXPIC the pictures, kept in
// IndexedDB, and PENTRA2.JNL the key journals (journals.js). A picture the
// program has written whole is stored before it has its name, and the
// program waits for that (host_library.js): a store the browser refuses,
// or a write beyond the space it says it has left, fails as a full disk
// does. One tab at a time runs the program.
// program: the page's {module, running}.
'use strict';
const Pentra2Drive = function (program) {
  const kDrive = '/drive';
  const kPictureFolder = kDrive + '/PXPIC';
  const kTitleFolder = kDrive + '/PXDAT';
  const kJournalFolder = kDrive + '/PENTRA2.JNL';
  // The drive's free space where the browser does not say: Emscripten's figure.
  const kUnmeasuredFreeBytes = 2048000000;

  // available: the space the browser has left for the page; journalBytes:
  // what the stored journals took when it was measured, counted as free.
  const store = { available: Infinity, journalBytes: 0 };
  const storedSizes = new Map();  // picture name -> bytes, as last stored or read
  let onSave = { kept: () => {}, refused: () => {} };

  function request(r) {
    return new Promise((resolve, reject) => {
      r.onsuccess = () => resolve(r.result);
      r.onerror = () => reject(r.error);
    });
  }

  // Opened once, by the first who needs it (again after a failure).
  let opened = null;
  function openStore() {
    if (opened) return opened;
    const open = indexedDB.open('pentra2', 2);
    open.onupgradeneeded = () => {
      for (const name of ['PXPIC', 'journals']) {
        if (!open.result.objectStoreNames.contains(name)) open.result.createObjectStore(name);
      }
    };
    opened = request(open);
    opened.catch(() => { opened = null; });
    return opened;
  }

  // Runs work(objectStore) in a transaction of the store named; resolves to
  // what work returned once the transaction is complete.
  function transaction(storeName, mode, work) {
    return openStore().then((db) => new Promise((resolve, reject) => {
      const tx = db.transaction(storeName, mode);
      const result = work(tx.objectStore(storeName));
      tx.oncomplete = () => resolve(result);
      tx.onabort = tx.onerror = () => reject(tx.error || new Error('the browser refused'));
    }));
  }

  async function storedPictures() {
    const { names, files } = await transaction('PXPIC', 'readonly',
      (pictures) => ({ names: pictures.getAllKeys(), files: pictures.getAll() }));
    storedSizes.clear();
    return names.result.map((name, i) => {
      const bytes = new Uint8Array(files.result[i]);
      storedSizes.set(name, bytes.length);
      return { name, bytes };
    });
  }

  const journals = Pentra2Journals(kJournalFolder, transaction);

  // The journals' bytes are taken as they were when the browser measured:
  // the two are had side by side, and again (a few times at most) when the
  // journals' bytes were not the same before, while and after the browser
  // measured.
  async function measureSpace() {
    if (!navigator.storage || !navigator.storage.estimate) return;
    try {
      for (let tries = 0; tries < 5; ++tries) {
        const known = journals.knownBytes();
        const [journalBytes, { quota, usage }] = await Promise.all([journals.bytes(), navigator.storage.estimate()]);
        store.available = Math.max(0, quota - usage);
        store.journalBytes = journalBytes;
        if (journalBytes === known && journalBytes === await journals.bytes()) return;
      }
    } catch (e) {
      store.available = Infinity;
    }
  }

  async function putPicture(name, bytes) {
    await transaction('PXPIC', 'readwrite', (pictures) => pictures.put(bytes, name));
    storedSizes.set(name, bytes.length);
  }

  async function storePicture(name, bytes) {
    await putPicture(name, bytes);
    await measureSpace();
  }

  async function deletePicture(name) {
    await transaction('PXPIC', 'readwrite', (pictures) => pictures.delete(name));
    storedSizes.delete(name);
    const path = kPictureFolder + '/' + name;
    if (program.running && program.module.FS.analyzePath(path).exists) program.module.FS.unlink(path);
    await measureSpace();
  }

  // A picture the page adds while the program runs is on its drive at once.
  function addToRun(name, bytes) {
    if (program.running) program.module.FS.writeFile(kPictureFolder + '/' + name, bytes);
  }

  function inPictureFolder(fs, node) {
    return node && node.parent && fs.getPath(node.parent) === kPictureFolder;
  }

  function isHidden(node) {
    return node.name.startsWith('.');
  }

  // The program writes a picture under a hidden name beside it and renames
  // it when complete: the hidden files are the bytes not stored yet.
  function unstoredBytes(fs) {
    const folder = fs.lookupPath(kPictureFolder).node;
    return Object.values(folder.contents).filter((node) => node.name.startsWith('.'))
      .reduce((sum, node) => sum + (node.usedBytes || 0), 0);
  }

  function noSpace(fs) {
    return new fs.ErrnoError(program.module._pentra2_no_space());
  }

  // Follows the program's writes of new pictures, beyond the space the
  // browser says it has left, and the journals. A picture written in place
  // is measured when it is flushed.
  function watch(fs) {
    const write = fs.write;
    fs.write = function (stream, buffer, offset, length, position, canOwn) {
      if (isHidden(stream.node) && inPictureFolder(fs, stream.node)) {
        const end = (typeof position === 'number' ? position : stream.position) + length;
        const growth = Math.max(0, end - (stream.node.usedBytes || 0));
        if (unstoredBytes(fs) + growth > store.available) throw noSpace(fs);
      }
      return write.apply(this, arguments);
    };
    journals.watch(fs);
  }

  // The name of the picture at path when it is one of the picture folder's
  // (not hidden), else null.
  function pictureNameAt(fs, path) {
    const at = path.lastIndexOf('/');
    const name = path.slice(at + 1);
    if (name === '' || name.startsWith('.')) return null;
    try {
      return fs.getPath(fs.lookupPath(path.slice(0, at) || '/').node) === kPictureFolder ? name : null;
    } catch (e) {
      return null;
    }
  }

  // Stores a picture the program completed; done(error) when stored
  // (error undefined) or refused. The space is measured again afterwards.
  function keepSaved(name, bytes, done) {
    putPicture(name, bytes).then(() => {
      done();
      onSave.kept(name);
    }, (error) => {
      done(error);
      onSave.refused(name, new Error(error.message || error.name || 'refused'));
    }).then(() => measureSpace());
  }

  // The program's renames (host_library.js): a complete picture taking its
  // name in the picture folder is stored first and named once stored; when
  // the store is refused nothing is renamed, and the old picture stays.
  function rename(from, to, done) {
    const fs = program.module.FS;
    const name = pictureNameAt(fs, to);
    if (name === null) {
      fs.rename(from, to);
      done();
      return;
    }
    keepSaved(name, fs.readFile(from), (error) => {
      if (!error) {
        try {
          fs.rename(from, to);
        } catch (e) {
          error = e;
        }
      }
      done(error);
    });
  }

  // The program's flushes (host_library.js): a picture written in place,
  // under its own name, is stored then, if the space the browser says it
  // has left takes what it grew by.
  function flush(stream, done) {
    const fs = program.module.FS;
    const node = stream.node;
    if (!fs.isFile(node.mode) || !inPictureFolder(fs, node) || isHidden(node)) {
      done();
      return;
    }
    const bytes = fs.readFile(fs.getPath(node));
    if (bytes.length - (storedSizes.get(node.name) || 0) > store.available) {
      done(noSpace(fs));
      return;
    }
    keepSaved(node.name, bytes, done);
  }

  // One tab at a time runs the program: each run has its own copy of the
  // pictures, and two would overwrite each other's saves unseen. Resolves
  // to false when another tab of this browser runs it; endRun lets the
  // next take it.
  let endRun = () => {};
  function claimRun() {
    if (!navigator.locks) return Promise.resolve(true);
    return new Promise((resolve) => {
      navigator.locks.request('pentra2-run', { ifAvailable: true }, (lock) => {
        resolve(lock !== null);
        return lock && new Promise((release) => { endRun = release; });
      });
    });
  }

  function clearFolder(fs, folder) {
    if (!fs.analyzePath(folder).exists) {
      fs.mkdirTree(folder);
      return;
    }
    for (const name of fs.readdir(folder)) {
      if (name !== '.' && name !== '..') fs.unlink(folder + '/' + name);
    }
  }

  // The title image never changes: fetched once, as the page opens (again
  // after a failure).
  let titleImage = null;
  function fetchTitleImage() {
    if (titleImage) return titleImage;
    titleImage = fetch('PENTRA2.DAT').then((response) => response.arrayBuffer()).then((bytes) => new Uint8Array(bytes));
    titleImage.catch(() => { titleImage = null; });
    return titleImage;
  }

  // The drive as stored, before a run, as its start folder. Before its
  // first key the program reads only the title image: it may start once
  // that is in place (titled), while the pictures, the journals and the
  // space are had side by side (prepared, which the program's first key
  // waits for; the space is measured once the journals are read).
  function prepare(keepJournal) {
    const fs = program.module.FS;
    const titled = fetchTitleImage().then((title) => {
      clearFolder(fs, kTitleFolder);
      fs.writeFile(kTitleFolder + '/PENTRA2.DAT', title);
      clearFolder(fs, kPictureFolder);
      fs.chdir(kDrive);
    });
    const journalsRestored = journals.restore(fs, keepJournal);
    const spaceMeasured = measureSpace();
    const prepared = Promise.all([storedPictures(), titled]).then(([pictures]) => {
      for (const { name, bytes } of pictures) fs.writeFile(kPictureFolder + '/' + name, bytes);
      return Promise.all([journalsRestored, spaceMeasured]);
    });
    return { titled, prepared };
  }

  // What a start needs that can be had before it: the store open, the
  // title image, and the locks (their first use is the slowest).
  function preload() {
    openStore().catch(() => {});
    fetchTitleImage().catch(() => {});
    if (navigator.locks) navigator.locks.query().catch(() => {});
  }

  return {
    journals, watch, preload, prepare, storePicture, deletePicture, addToRun, rename, flush, claimRun,
    endRun: () => endRun(),
    pictures: storedPictures,
    // Told when a picture the program saved is stored, or could not be.
    onSave: (kept, refused) => { onSave = { kept, refused }; },
    // The drive's free space: the journals never show in the Load list.
    freeBytes: () => (Number.isFinite(store.available) ? store.available + store.journalBytes : kUnmeasuredFreeBytes),
  };
};
