// The lists under the text panel, of what the page keeps in this browser:
// the pictures (download as .PIC or PNG, upload, delete) and the key
// journals (the setting, a download of each).
// program: the page's {module, running, journal}; drive: drive.js.
'use strict';
const Pentra2Lists = function (program, drive, canvas) {
  const kJournalSettingKey = 'pentra2.journal';
  const pictureList = document.getElementById('picture-list');
  const upload = document.getElementById('upload');
  const message = document.getElementById('message');
  const journalList = document.getElementById('journal-list');
  const journalSetting = document.getElementById('journal-on');

  // The keys go back to the program.
  function backToProgram() {
    if (program.running) canvas.focus();
  }

  function say(text, refused) {
    message.textContent = text;
    message.className = refused ? 'refused' : '';
  }

  function download(name, bytes, type) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], { type }));
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  }

  function button(text, action) {
    const b = document.createElement('button');
    b.type = 'button';
    b.textContent = text;
    b.addEventListener('click', () => {
      action();
      backToProgram();
    });
    return b;
  }

  // --- The pictures.

  async function showPictures() {
    const pictures = await drive.pictures();
    pictureList.replaceChildren(...pictures.map(({ name, bytes }) => {
      const item = document.createElement('li');
      const label = document.createElement('span');
      label.className = 'name';
      label.textContent = name;
      label.title = name;
      item.append(label,
        button('.PIC', () => download(name, bytes, 'application/octet-stream')),
        button('PNG', () => downloadPng(name, bytes)),
        button('Delete', () => drive.deletePicture(name).then(() => {
          showPictures();
          say(name + ' deleted.');
        })));
      return item;
    }));
    if (pictures.length === 0) pictureList.textContent = 'No pictures yet: save one with s.';
  }

  function downloadPng(name, bytes) {
    const image = Pentra2Pictures.pictureImage(program.module, bytes);
    if (image.error) {
      say(name + ': ' + image.error, true);
      return;
    }
    Pentra2Pictures.indexedPng(program.module, image).then((png) => download(name.replace(/\.PIC$/i, '') + '.png', png, 'image/png'));
  }

  drive.onSave(showPictures, (name, error) => {
    say(name + ' could not be kept in this browser: ' + error.message, true);
  });

  upload.addEventListener('change', async () => {
    backToProgram();
    const file = upload.files[0];
    upload.value = '';
    if (!file) return;
    const bytes = new Uint8Array(await file.arrayBuffer());
    const stored = (await drive.pictures()).map((picture) => picture.name);
    const choices = { fit: document.getElementById('upload-fit').checked, dither: document.getElementById('upload-dither').checked };
    const result = await Pentra2Pictures.pictureOfUpload(program.module, file.name, bytes, stored, choices);
    if (result.error) {
      say(file.name + ' was not added: ' + result.error, true);
      return;
    }
    try {
      await drive.storePicture(result.name, result.bytes);
    } catch (error) {
      say(file.name + ' was not added: the browser could not keep it (' + error.message + ')', true);
      return;
    }
    showPictures();
    drive.addToRun(result.name, result.bytes);
    say(file.name + ' added as ' + result.name + (result.note ? ' (' + result.note + ')' : '') + '.');
  });

  // --- The key journals.

  function readSetting() {
    try {
      return localStorage.getItem(kJournalSettingKey) !== 'off';
    } catch (e) {
      return true;
    }
  }
  journalSetting.checked = readSetting();
  journalSetting.addEventListener('change', () => {
    try {
      localStorage.setItem(kJournalSettingKey, journalSetting.checked ? 'on' : 'off');
    } catch (e) {}
    backToProgram();
  });

  function sizeText(bytes) {
    return bytes < 1024 ? bytes + ' bytes' : (bytes / 1024).toFixed(bytes < 10240 ? 1 : 0) + ' KB';
  }

  async function downloadJournal(name) {
    const journal = await drive.journals.read(name);
    if (journal) download(name, journal.bytes, 'text/plain');
    else say('The journal ' + name + ' holds no keys yet.', true);
  }

  // The running program's journal first, though it may hold no keys yet.
  async function showJournals() {
    const list = await drive.journals.list();
    const current = program.running ? program.journal : null;
    const names = list.map(({ name }) => name).filter((name) => name !== current);
    if (current) names.unshift(current);
    const sizes = new Map(list.map(({ name, bytes }) => [name, bytes.length]));
    journalList.replaceChildren(...names.map((name) => {
      const item = document.createElement('li');
      const label = document.createElement('span');
      label.className = 'name';
      label.textContent = name;
      const size = document.createElement('span');
      size.className = 'size';
      size.textContent = name === current ? 'this run' : sizeText(sizes.get(name));
      item.append(label, size, button('Download', () => downloadJournal(name)));
      return item;
    }));
    if (names.length === 0) journalList.textContent = 'No journals kept.';
  }

  drive.journals.onRefused((name, error) => {
    say('The journal ' + name + ' could not be kept further in this browser (' + error.message + ').', true);
  });

  return {
    showPictures, showJournals, downloadJournal,
    // The setting for the next run.
    keepJournal: () => journalSetting.checked,
  };
};
