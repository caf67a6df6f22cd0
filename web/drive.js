// The drive: PXDAT holds the title image, PXPIC the pictures, kept in
// IndexedDB, and PENTRA2.JNL the key journals (journals.js). A picture is
// stored when the program has written it whole; a write beyond the
// browser's storage space fails as a full disk does.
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
    return names.result.map((name, i) => ({ name, bytes: new Uint8Array(files.result[i]) }));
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

  async function storePicture(name, bytes) {
    await transaction('PXPIC', 'readwrite', (pictures) => pictures.put(bytes, name));
    await measureSpace();
  }

  async function deletePicture(name) {
    await transaction('PXPIC', 'readwrite', (pictures) => pictures.delete(name));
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

  // The program writes a picture under a hidden name beside it and renames
  // it when complete: the hidden files are the bytes not stored yet.
  function unstoredBytes(fs) {
    const folder = fs.lookupPath(kPictureFolder).node;
    return Object.values(folder.contents).filter((node) => node.name.startsWith('.'))
      .reduce((sum, node) => sum + (node.usedBytes || 0), 0);
  }

  // Follows the program's writes: the space they take, the pictures it
  // completes, and the journals.
  function watch(fs) {
    const write = fs.write;
    fs.write = function (stream, buffer, offset, length, position, canOwn) {
      if (inPictureFolder(fs, stream.node)) {
        const end = (typeof position === 'number' ? position : stream.position) + length;
        const growth = Math.max(0, end - (stream.node.usedBytes || 0));
        if (unstoredBytes(fs) + growth > store.available) throw new fs.ErrnoError(program.module._pentra2_no_space());
      }
      return write.apply(this, arguments);
    };
    const rename = fs.rename;
    fs.rename = function (from, to) {
      const result = rename.apply(this, arguments);
      const node = fs.lookupPath(to).node;
      if (inPictureFolder(fs, node) && !node.name.startsWith('.')) {
        const name = node.name;
        storePicture(name, fs.readFile(fs.getPath(node))).then(() => onSave.kept(name),
                                                              (error) => onSave.refused(name, error));
      }
      return result;
    };
    journals.watch(fs);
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

  // The drive as stored, before a run, as its start folder. The reads of
  // the store run side by side; the space is measured once the journals
  // are read.
  async function prepare(keepJournal) {
    const fs = program.module.FS;
    const journalsRestored = journals.restore(fs, keepJournal);
    const spaceMeasured = measureSpace();
    const [title, pictures] = await Promise.all([fetchTitleImage(), storedPictures()]);
    clearFolder(fs, kTitleFolder);
    fs.writeFile(kTitleFolder + '/PENTRA2.DAT', title);
    clearFolder(fs, kPictureFolder);
    for (const { name, bytes } of pictures) fs.writeFile(kPictureFolder + '/' + name, bytes);
    await Promise.all([journalsRestored, spaceMeasured]);
    fs.chdir(kDrive);
  }

  // What a start needs that can be had before it: the store open and the
  // title image.
  function preload() {
    openStore().catch(() => {});
    fetchTitleImage().catch(() => {});
  }

  return {
    journals, watch, preload, prepare, storePicture, deletePicture, addToRun,
    pictures: storedPictures,
    // Told when a picture the program saved is stored, or could not be.
    onSave: (kept, refused) => { onSave = { kept, refused }; },
    // The drive's free space: the journals never show in the Load list.
    freeBytes: () => (Number.isFinite(store.available) ? store.available + store.journalBytes : kUnmeasuredFreeBytes),
  };
};
