// The key journals of the page: the program writes them into the drive's
// PENTRA2.JNL folder as the window program does (src/host/keys/key_journal.cpp);
// this keeps that folder in IndexedDB. The program's writes are appended as
// records: those between two yields of the program (one frame at most) as
// one, or those made while the last record was being stored, so a stored
// journal is never rewritten while it grows and a reload or a crash of the
// tab loses only the keys whose record was not stored yet. Beside each
// journal its run's record ("<journal>.run", src/host/keys/run_record.h) is
// stored whole, so that the next start's retention still sees which
// journals go on from which and keeps or removes them together.
'use strict';
// transaction(storeName, mode, work): the page's transaction of its store.
const Pentra2Journals = function (folder, transaction) {
  const kStore = 'journals';
  const kJournal = '.keys';
  const kRecord = '.keys.run';
  const pending = new Map();  // journal name -> byte arrays written, not stored yet
  const records = new Map();  // journal name -> records stored in this visit
  const sizes = new Map();    // journal name -> bytes stored
  const refused = new Set();  // journals the browser would not store further
  let queue = Promise.resolve();  // the store's transactions, one after another
  let mirroring = false;
  let flushPending = false;
  let storing = null;  // the transaction storing the last records, while it runs
  let onRefused = () => {};

  function rangeOf(name) {
    return IDBKeyRange.bound([name], [name, []]);
  }

  function joined(parts) {
    const bytes = new Uint8Array(parts.reduce((sum, part) => sum + part.length, 0));
    let at = 0;
    for (const part of parts) {
      bytes.set(part, at);
      at += part.length;
    }
    return bytes;
  }

  // Runs work(store) in a transaction after the ones before it; resolves
  // to what work returned once the transaction is complete.
  function later(mode, work) {
    const done = queue.then(() => transaction(kStore, mode, work));
    queue = done.catch(() => {});
    return done;
  }

  // Journal names in the order the runs started: by the time the name
  // starts with, then by the number after it ("…_07-31-02-2.keys" after
  // "…_07-31-02.keys", "-10" after "-9"); a run's record sorts with its journal.
  function startedBefore(a, b) {
    const stamp = (name) => name.slice(0, 19);
    const number = (name) => Number((/^.{19}-(\d+)\./.exec(name) || [0, 1])[1]);
    if (stamp(a) !== stamp(b)) return stamp(a) < stamp(b) ? -1 : 1;
    return number(a) - number(b);
  }

  // Every stored journal and record, oldest first.
  function storedFiles() {
    return later('readonly', (store) => ({ keys: store.getAllKeys(), values: store.getAll() }))
      .then(({ keys, values }) => {
        const parts = new Map();
        keys.result.forEach(([name], i) => {
          if (!parts.has(name)) parts.set(name, []);
          parts.get(name).push(new Uint8Array(values.result[i]));
        });
        sizes.clear();
        return [...parts].sort(([a], [b]) => startedBefore(a, b)).map(([name, list]) => {
          const bytes = joined(list);
          if (name.endsWith(kJournal)) sizes.set(name, bytes.length);
          return { name, bytes, records: list.length };
        });
      });
  }

  // Every stored journal, oldest first.
  function stored() {
    return storedFiles().then((files) => files.filter(({ name }) => name.endsWith(kJournal)));
  }

  function scheduleFlush() {
    if (flushPending || storing) return;
    flushPending = true;
    queueMicrotask(flush);
  }

  function flush() {
    flushPending = false;
    const batch = [...pending].map(([name, parts]) => ({ name, bytes: joined(parts) }));
    pending.clear();
    storing = later('readwrite', (store) => {
      for (const { name, bytes } of batch) {
        const record = records.get(name) || 0;
        records.set(name, record + 1);
        store.put(bytes, [name, record]);
      }
    }).then(() => {
      for (const { name, bytes } of batch) sizes.set(name, (sizes.get(name) || 0) + bytes.length);
    }, (error) => {
      // A journal with a gap would replay wrongly: it ends where it was.
      for (const { name } of batch) {
        refused.add(name);
        onRefused(name, error);
      }
    }).then(() => {
      storing = null;
      if (pending.size > 0) flush();
    });
  }

  function knownBytes() {
    return [...sizes.values()].reduce((sum, size) => sum + size, 0);
  }

  // Resolves when every write of the program so far is stored (or refused)
  // and every read asked for so far is done.
  async function settled() {
    while (flushPending || storing) await (storing || Promise.resolve());
    await queue;
  }

  function remove(name) {
    pending.delete(name);
    later('readwrite', (store) => store.delete(rangeOf(name))).then(() => sizes.delete(name), () => {});
  }

  // A journal of the folder: not its companions beside it (a run's record,
  // its kept files, a replay's scratch drive), which undo needs only while
  // the page runs the program.
  function isJournal(fs, node) {
    return inFolder(fs, node) && node.name.endsWith(kJournal);
  }

  // A run's record beside its journal, written whole when the run ends.
  function isRecord(fs, node) {
    return inFolder(fs, node) && node.name.endsWith(kRecord);
  }

  function inFolder(fs, node) {
    return node && node.parent && fs.getPath(node.parent) === folder;
  }

  // The record as it is now, stored in place of what was stored of it.
  function storeRecord(fs, node) {
    const name = node.name;
    const bytes = fs.readFile(fs.getPath(node));
    later('readwrite', (store) => {
      store.delete(rangeOf(name));
      store.put(bytes, [name, 0]);
    }).catch(() => {});
  }

  // Removes path: a file, a link, or a folder with all it holds.
  function removeEntry(fs, path) {
    const node = fs.lookupPath(path, { follow: false }).node;
    if (!fs.isDir(node.mode)) {
      fs.unlink(path);
      return;
    }
    for (const name of fs.readdir(path)) {
      if (name !== '.' && name !== '..') removeEntry(fs, path + '/' + name);
    }
    fs.rmdir(path);
  }

  // Follows the program's writes and removals in the journal folder.
  function watch(fs) {
    const write = fs.write;
    fs.write = function (stream, buffer, offset, length) {
      const result = write.apply(this, arguments);
      const name = stream.node && stream.node.name;
      if (mirroring && length > 0 && isJournal(fs, stream.node) && !refused.has(name)) {
        if (!pending.has(name)) pending.set(name, []);
        pending.get(name).push(new Uint8Array(buffer.buffer, buffer.byteOffset + offset, length).slice());
        scheduleFlush();
      } else if (mirroring && isRecord(fs, stream.node)) {
        storeRecord(fs, stream.node);
      }
      return result;
    };
    const unlink = fs.unlink;
    fs.unlink = function (path) {
      let node = null;
      try {
        node = fs.lookupPath(path).node;
      } catch (e) {}
      const result = unlink.apply(this, arguments);
      if (mirroring && (isJournal(fs, node) || isRecord(fs, node))) remove(node.name);
      return result;
    };
  }

  // The drive's journal folder as stored, before a run (kept: the program
  // then removes the old ones and adds its own), or emptied. A journal
  // stored write by write is joined into one record here, once; a run's
  // record whose journal is gone is removed.
  async function restore(fs, kept) {
    const files = await storedFiles();
    const names = new Set(files.map(({ name }) => name));
    const journalOf = (record) => record.slice(0, record.length - kRecord.length) + kJournal;
    const orphans = files.filter(({ name }) => name.endsWith(kRecord) && !names.has(journalOf(name)));
    const restored = files.filter((file) => !orphans.includes(file));
    const scattered = restored.filter((file) => file.records > 1);
    if (scattered.length > 0 || orphans.length > 0) {
      await later('readwrite', (store) => {
        for (const { name } of orphans) store.delete(rangeOf(name));
        for (const { name, bytes } of scattered) {
          store.delete(rangeOf(name));
          store.put(bytes, [name, 0]);
        }
      }).catch(() => {});
    }
    if (fs.analyzePath(folder).exists) {
      for (const name of fs.readdir(folder)) {
        if (name !== '.' && name !== '..') removeEntry(fs, folder + '/' + name);
      }
    } else if (kept) {
      fs.mkdirTree(folder);
    }
    if (kept) for (const { name, bytes } of restored) fs.writeFile(folder + '/' + name, bytes);
  }

  return {
    watch, restore,
    // Newest first.
    list: () => stored().then((journals) => journals.reverse()),
    read: (name) => stored().then((journals) => journals.find((journal) => journal.name === name)),
    // While on, the program's writes and removals in the folder are stored.
    mirror: (on) => { mirroring = on; },
    // The bytes the stored journals take, once the writes so far are stored
    // and the reads so far done.
    bytes: () => settled().then(knownBytes),
    // The bytes stored as far as known now.
    knownBytes,
    onRefused: (report) => { onRefused = report; },
  };
};
