// The browser side of the web host (src/host/web/web_host.cpp): each function
// hands over to the page (web/page.js), which the page passes in as
// Module.page when it creates the module.
mergeInto(LibraryManager.library, {
  web_wait__deps: ['$Asyncify'],
  web_wait: function (ms, wakeOnKey) {
    return Asyncify.handleSleep(function (wakeUp) {
      Module['page'].wait(ms, wakeOnKey !== 0, wakeUp);
    });
  },
  web_take_key: function (modifiersPtr, codePtr, codeSize, keyPtr, keySize) {
    var key = Module['page'].takeKey();
    if (!key) return 0;
    HEAP32[modifiersPtr >> 2] = key.modifiers;
    stringToUTF8(key.code, codePtr, codeSize);
    stringToUTF8(key.key, keyPtr, keySize);
    return key.type;
  },
  web_clear_keys: function () {
    Module['page'].clearKeys();
  },
  web_present: function (pixels, width, height, mode, palette) {
    Module['page'].present(HEAPU8.subarray(pixels, pixels + width * height), width, height, mode,
                           HEAPU8.subarray(palette, palette + 768));
  },
  web_console: function (bytes, length) {
    Module['page'].console(HEAPU8.subarray(bytes, bytes + length));
  },
  web_bell: function () {
    Module['page'].bell();
  },
  web_tone: function (atMs, hz) {
    Module['page'].tone(atMs, hz);
  },
  web_tone_log: function (sounding, divisor, ticks) {
    Module['page'].toneLog(sounding ? 'tone ' + divisor + ' ' + ticks : 'rest ' + ticks);
  },
  web_sound: function (volume, rampSeconds, highestToneHz, bellHz, bellSeconds) {
    Module['page'].sound({ volume: volume, rampSeconds: rampSeconds, highestToneHz: highestToneHz,
                          bellHz: bellHz, bellSeconds: bellSeconds });
  },
  web_journal_started: function (name) {
    Module['page'].journalStarted(UTF8ToString(name));
  },
  web_journal_ended: function () {
    Module['page'].journalEnded();
  },
  web_message: function (text) {
    Module['page'].message(UTF8ToString(text));
  },
  // The page's panel after a stop; the program waits for its answer.
  web_ask_go_on__deps: ['$Asyncify'],
  web_ask_go_on: function (lines) {
    var text = UTF8ToString(lines);
    return Asyncify.handleSleep(function (wakeUp) {
      Module['page'].askGoOn(text, function (goOn) { wakeUp(goOn ? 1 : 0); });
    });
  },
  // The errno of a refusal of the page's drive (web/drive.js): a store the
  // browser refuses for want of room is a full disk, any other an I/O error.
  $driveErrno: function (error) {
    if (!error) return 0;
    if (error.name === 'QuotaExceededError') return {{{ cDefine('ENOSPC') }}};
    if (typeof error.errno === 'number') return error.errno;
    return {{{ cDefine('EIO') }}};
  },
  // Renames and flushes go through the page's drive, which stores a picture
  // the program has completed before either returns: the program waits for
  // the store, and a refusal is the call's error.
  __syscall_renameat__deps: ['$Asyncify', '$SYSCALLS', '$driveErrno'],
  __syscall_renameat: function (olddirfd, oldpath, newdirfd, newpath) {
    return Asyncify.handleSleep(function (wakeUp) {
      try {
        var from = SYSCALLS.calculateAt(olddirfd, SYSCALLS.getStr(oldpath));
        var to = SYSCALLS.calculateAt(newdirfd, SYSCALLS.getStr(newpath));
        Module['page'].rename(from, to, function (error) { wakeUp(-driveErrno(error)); });
      } catch (e) {
        wakeUp(-driveErrno(e));
      }
    });
  },
  fd_sync__deps: ['$Asyncify', '$SYSCALLS', '$driveErrno'],
  fd_sync: function (fd) {
    return Asyncify.handleSleep(function (wakeUp) {
      try {
        Module['page'].flush(SYSCALLS.getStreamFromFD(fd), function (error) { wakeUp(driveErrno(error)); });
      } catch (e) {
        wakeUp(driveErrno(e));
      }
    });
  },
  // The drive's space as Emscripten's own statfs gives it, but with the
  // space the browser has left for the page as the free blocks (the key
  // journals' space counted as free: whole blocks are all the drive sees,
  // so they are added here, not as the host's own files).
  __syscall_statfs64: function (path, size, buf) {
    var blockSize = 4096;
    var free = Math.min(Math.floor(Module['page'].freeBytes() / blockSize), 0x7fffffff);
    {{{ makeSetValue('buf', C_STRUCTS.statfs.f_bsize, 'blockSize', 'i32') }}};
    {{{ makeSetValue('buf', C_STRUCTS.statfs.f_frsize, 'blockSize', 'i32') }}};
    {{{ makeSetValue('buf', C_STRUCTS.statfs.f_blocks, 'Math.max(free, 1000000)', 'i32') }}};
    {{{ makeSetValue('buf', C_STRUCTS.statfs.f_bfree, 'free', 'i32') }}};
    {{{ makeSetValue('buf', C_STRUCTS.statfs.f_bavail, 'free', 'i32') }}};
    {{{ makeSetValue('buf', C_STRUCTS.statfs.f_files, 'FS.nextInode', 'i32') }}};
    {{{ makeSetValue('buf', C_STRUCTS.statfs.f_ffree, '1000000', 'i32') }}};
    {{{ makeSetValue('buf', C_STRUCTS.statfs.f_fsid, '42', 'i32') }}};
    {{{ makeSetValue('buf', C_STRUCTS.statfs.f_flags, '2', 'i32') }}};
    {{{ makeSetValue('buf', C_STRUCTS.statfs.f_namelen, '255', 'i32') }}};
    return 0;
  },
});
