// The page's history in the browser's IndexedDB: every sheet and every judged
// answer, as the drill tells them, on this device and nowhere else. The drill
// hands each record over and goes on at once; the writes follow one another
// here, so an answer always finds its sheet. A sheet is one record holding
// its answers, each written into it as it is judged: a child's years of
// practice are a few thousand records, read at once when a view first needs
// them and, after that, only the sheets written since (another tab names the
// sheets it wrote). When the
// browser keeps nothing (no IndexedDB in some private windows, a quota full)
// the store goes quiet and keeps the reason, which the History view shows.
'use strict';

(() => {
  const kDatabase = 'tallywick-history';
  const kVersion = 1;
  const kKeepSetting = 'tallywick.keepHistory';
  const kChildSetting = 'tallywick.child';
  // The name the program keeps a history under when none is given.
  const kDefaultChild = 'child';
  const kLongestName = 40;
  const kPracticeSetting = 'tallywick.practice';

  // Kept sheets as one text for the program's code, in the page's record
  // format: its one description is at pageRecordsOfText, in
  // src/page/page_history_store.hpp. One copy into a module's memory,
  // however long the history.
  const kRecord = '\x1e';
  const kUnit = '\x1f';

  function clean(value) {
    return String(value).replace(/[\x1e\x1f]/g, ' ');
  }

  // Each sheet's text is kept until the sheet changes: a view opened again
  // after a sheet writes that one sheet anew.
  const packedSheets = new WeakMap();

  function packedSheet(sheet) {
    let text = packedSheets.get(sheet);
    if (text !== undefined) return text;
    const has = (value) => (value === null || value === undefined ? '' : String(value));
    const records = [['S', clean(sheet.child), clean(sheet.started), sheet.seed, sheet.sheet, sheet.largestSum,
      has(sheet.score), has(sheet.elapsedSeconds), sheet.clockStopped ? 1 : 0, clean(sheet.end || 'running')]
      .join(kUnit)];
    for (const [problem, first, second, typed, right, seconds, practice] of sheet.answers || []) {
      records.push(['A', problem, first, second, clean(typed), right ? 1 : 0, seconds, practice ? 1 : 0]
        .join(kUnit));
    }
    text = records.join(kRecord);
    packedSheets.set(sheet, text);
    return text;
  }

  function packed(sheets) {
    return sheets.map(packedSheet).join(kRecord);
  }

  // What this tab last read of a child, kept up to date with this tab's own
  // writes, so that a view opened after the drill's answers reads nothing
  // more from the database. Whatever else changes what is kept (another tab,
  // an import, a delete) drops it. The database's answer is the truth: a
  // write already in what was read is not applied twice.
  let mirror = null;  // { child, sheets (oldest first), byId }
  let epoch = 0;      // counts the times the mirror was dropped
  let catchingUp = Promise.resolve();  // another tab's sheets being read into the mirror

  function mirrored(id, update) {
    const sheet = mirror && mirror.byId.get(id);
    if (!sheet) return;
    update(sheet);
    packedSheets.delete(sheet);
  }

  const listeners = new Set();
  let database = null;    // a promise of the open database, made at the first use
  let failure = '';       // why nothing is kept, once something failed
  let writes = Promise.resolve();
  let last = null;        // the drill's latest sheet, kept or not: what Print goes on from
  let seed = null;        // the seed the drill chose as it started, before its first sheet
  let current = null;     // { id, child } of the sheet whose answers are coming, once written

  function setting(name, fallback) {
    try {
      const value = window.localStorage.getItem(name);
      return value === null ? fallback : value;
    } catch (error) {
      return fallback;  // storage refused: the defaults
    }
  }

  function remember(name, value) {
    try {
      window.localStorage.setItem(name, value);
    } catch (error) {
      // Not remembered across visits; it still holds for this one.
    }
  }

  let keepSwitch = setting(kKeepSetting, '1') !== '0';
  let childName = setting(kChildSetting, kDefaultChild);
  let practiceSwitch = setting(kPracticeSetting, '0') === '1';

  function reasonOf(error) {
    const name = error && error.name;
    if (name === 'QuotaExceededError') return "the browser's storage for this page is full";
    if (name === 'InvalidStateError' || name === 'SecurityError') {
      return 'the browser gives this page no storage (a private window does that)';
    }
    return `the browser's storage failed (${name || error})`;
  }

  function fail(error) {
    if (!failure) {
      failure = reasonOf(error);
      console.warn(`tallywick: the history is not kept: ${failure}`);
      changed();
    }
  }

  // Counts the changes of what is kept, here or in another tab of the page,
  // so that a view can tell whether what it read is still what is kept.
  let generation = 0;
  // The page's other tabs hear of each write (within this browser only).
  const otherTabs = window.BroadcastChannel ? new BroadcastChannel('tallywick-history') : null;

  function told() {
    generation += 1;
    for (const listener of listeners) {
      try {
        listener();
      } catch (error) {
        console.error(error);
      }
    }
  }

  // `ids`: the sheets written, when that is all that changed.
  function changed(ids) {
    told();
    if (otherTabs) otherTabs.postMessage(Array.isArray(ids) ? { ids } : 'changed');
  }

  // Another tab's writes: the sheets it names are read again, one by one
  // (a history of years stays where it is); anything else it did (an import,
  // a delete) has everything read again.
  if (otherTabs) {
    otherTabs.onmessage = (event) => {
      const ids = event.data && event.data.ids;
      if (!mirror || !Array.isArray(ids)) {
        dropMirror();
        told();
        return;
      }
      // Until the sheets are read, what is read waits for them.
      const update = catchingUp.then(() => {
        const reading = mirror;
        return open().then((db) => {
          const sheets = db.transaction('sheets', 'readonly').objectStore('sheets');
          return Promise.all(ids.map((id) => request(sheets.get(id))));
        }).then((found) => {
          if (mirror && mirror === reading) found.forEach((sheet, i) => refreshMirrored(ids[i], sheet));
        }, () => dropMirror());
      });
      catchingUp = update;
      update.then(() => {
        if (catchingUp === update) catchingUp = Promise.resolve();
        told();
      });
    };
  }

  // A sheet as it is kept now (or undefined when it is gone) in place of the
  // mirror's copy.
  function refreshMirrored(id, sheet) {
    const held = mirror.byId.get(id);
    if (held) {
      const at = mirror.sheets.indexOf(held);
      if (sheet && sheet.child === mirror.child) {
        mirror.sheets[at] = sheet;
        mirror.byId.set(id, sheet);
      } else {
        mirror.sheets.splice(at, 1);
        mirror.byId.delete(id);
      }
    } else if (sheet && sheet.child === mirror.child) {
      mirror.sheets.push(sheet);
      mirror.byId.set(id, sheet);
      if (mirror.sheets.length > 1 && startOf(mirror.sheets[mirror.sheets.length - 2]) > startOf(sheet)) {
        mirror.sheets = oldestFirst(mirror.sheets);
      }
    }
  }

  function dropMirror() {
    mirror = null;
    epoch += 1;
  }

  function request(r) {
    return new Promise((resolve, reject) => {
      r.onsuccess = () => resolve(r.result);
      r.onerror = () => reject(r.error);
    });
  }

  function done(transaction) {
    return new Promise((resolve, reject) => {
      transaction.oncomplete = () => resolve();
      transaction.onerror = () => reject(transaction.error);
      transaction.onabort = () => reject(transaction.error || new DOMException('aborted', 'AbortError'));
    });
  }

  function open() {
    if (database) return database;
    database = new Promise((resolve, reject) => {
      if (!window.indexedDB) {
        reject(new DOMException('no IndexedDB', 'InvalidStateError'));
        return;
      }
      let opening;
      try {
        opening = window.indexedDB.open(kDatabase, kVersion);
      } catch (error) {
        reject(error);
        return;
      }
      opening.onupgradeneeded = () => {
        const db = opening.result;
        // Keys of our own, so two tabs writing at once never take each
        // other's place. A sheet's answers are [problem, first, second,
        // typed, right, seconds, practice], in the order they were judged.
        const sheets = db.createObjectStore('sheets', { keyPath: 'id', autoIncrement: true });
        sheets.createIndex('child', 'child');
      };
      opening.onsuccess = () => {
        const db = opening.result;
        // A newer page in another tab wants the database: let it have it.
        db.onversionchange = () => {
          db.close();
          database = null;
        };
        resolve(db);
      };
      opening.onerror = () => reject(opening.error);
      opening.onblocked = () => reject(new DOMException('blocked by another tab', 'InvalidStateError'));
    });
    database.catch(fail);
    return database;
  }

  function endOf(finish) {
    return { score: finish.score, elapsedSeconds: finish.elapsedSeconds, clockStopped: finish.clockStopped,
      end: finish.end };
  }

  // One write after another; a failed one stops the rest quietly.
  function queue(write) {
    if (!keepSwitch || failure) return;
    writes = writes.then(() => (failure ? null : open().then(write))).catch(fail).then((ids) => changed(ids));
  }

  const store = {
    // -------------------------------------------------- what the drill calls

    keeping() {
      return keepSwitch && !failure;
    },

    child() {
      return childName;
    },

    // The switch "Practise missed sums": the drill reads it as it starts,
    // and practises only where there is a history to learn from.
    practising() {
      return practiceSwitch && keepSwitch && !failure;
    },

    packed,

    seedChosen(chosen) {
      seed = chosen;
      last = null;  // a new drill: Print starts from its first sheet
    },

    sheetStarted(sheet) {
      last = { seed: sheet.seed, sheet: sheet.sheet, largestSum: sheet.largestSum };
      queue((db) => {
        const transaction = db.transaction('sheets', 'readwrite');
        // The child named on the page as the sheet starts: a new name there
        // holds from the next sheet, without a new drill.
        const record = {
          child: childName, started: sheet.started, seed: sheet.seed, sheet: sheet.sheet,
          largestSum: sheet.largestSum, score: null, elapsedSeconds: null, clockStopped: false, end: 'running',
          answers: [],
        };
        const adding = request(transaction.objectStore('sheets').add(record));
        return Promise.all([adding, done(transaction)]).then(([id]) => {
          current = { id, child: record.child };
          if (mirror && mirror.child === record.child && !mirror.byId.has(id)) {
            const copy = { ...record, id, answers: [] };
            mirror.sheets.push(copy);
            mirror.byId.set(id, copy);
          }
          return [id];
        });
      });
    },

    // `finish` comes with the sheet's twelfth answer: the sheet's score and
    // time are kept in the same transaction as the answer, so a tab closed
    // right after it loses nothing of the sheet.
    answerJudged(answer, finish = null) {
      queue((db) => {
        if (current === null) return [];  // its sheet was not kept: nothing written
        const { id } = current;
        const kept = [answer.problem, answer.first, answer.second, answer.typed, answer.right, answer.seconds,
          answer.practice];
        const ended = finish && endOf(finish);
        const transaction = db.transaction('sheets', 'readwrite');
        const sheets = transaction.objectStore('sheets');
        const reading = sheets.get(id);
        reading.onsuccess = () => {
          if (!reading.result) return;  // deleted meanwhile, from the History view
          reading.result.answers.push(kept);
          sheets.put(ended ? Object.assign(reading.result, ended) : reading.result);
        };
        return done(transaction).then(() => mirrored(id, (sheet) => {
          if (!sheet.answers.some((a) => a[0] === kept[0])) sheet.answers.push(kept);
          if (ended) Object.assign(sheet, ended);
        })).then(() => [id]);
      });
    },

    sheetEnded(finish) {
      queue((db) => {
        if (current === null) return [];
        const { id } = current;
        current = null;
        const transaction = db.transaction('sheets', 'readwrite');
        const sheets = transaction.objectStore('sheets');
        const ended = endOf(finish);
        const reading = sheets.get(id);
        reading.onsuccess = () => {
          if (!reading.result) return;  // deleted meanwhile, from the History view
          sheets.put(Object.assign(reading.result, ended));
        };
        return done(transaction).then(() => mirrored(id, (sheet) => Object.assign(sheet, ended))).then(() => [id]);
      });
    },

    // -------------------------------------------------- what the views call

    // { on, reason }: whether answers are being kept, and if not, why.
    status() {
      if (!keepSwitch) return { on: false, reason: 'the switch Keep history is off' };
      if (failure) return { on: false, reason: failure };
      return { on: true, reason: '' };
    },

    // Tries the store at once, so the views can say whether it works before
    // the first answer is judged.
    probe() {
      if (!keepSwitch) return Promise.resolve(store.status());
      return open().then(() => store.status(), () => store.status());
    },

    // The switch "Keep history" as the person left it.
    switchedOn() {
      return keepSwitch;
    },

    practiceSwitchedOn() {
      return practiceSwitch;
    },

    setPractice(on) {
      practiceSwitch = Boolean(on);
      remember(kPracticeSetting, practiceSwitch ? '1' : '0');
    },

    setKeeping(on) {
      keepSwitch = Boolean(on);
      remember(kKeepSetting, keepSwitch ? '1' : '0');
      if (!keepSwitch) current = null;  // a sheet under way is not kept from here on
      changed();
    },

    // A name as the program takes it (childNameProblem): up to 40
    // characters, none of them a control character (the program's table
    // prints names to a terminal), not blank, and not beginning with "-",
    // "=", "+" or "@" (an option, or a spreadsheet's formula in the CSV).
    setChild(name) {
      const printable = String(name).replace(/[\u0000-\u001f\u007f-\u009f]/g, '').trim()
        .replace(/^[-=+@\s]+/, '');
      const trimmed = [...printable].slice(0, kLongestName).join('');
      childName = trimmed || kDefaultChild;
      remember(kChildSetting, childName);
      changed();
      return childName;
    },

    // { seed, sheet, largestSum } of the sheet the drill shows, or null.
    lastSheet() {
      return last;
    },

    // The drill's seed, known from its start, or null before the drill runs.
    drillSeed() {
      return seed;
    },

    defaultChild: kDefaultChild,
    longestName: kLongestName,

    // Resolves when every record handed over so far is written (or dropped).
    settled() {
      return writes;
    },

    generation() {
      return generation;
    },

    // Changes when what read() gives is read anew from the database rather
    // than kept up to date sheet by sheet.
    epoch() {
      return epoch;
    },

    onChange(listener) {
      listeners.add(listener);
    },

    // Every child that has a history here, by name: the index's keys alone,
    // without reading a sheet.
    children() {
      return open().then((db) => new Promise((resolve, reject) => {
        const names = [];
        const index = db.transaction('sheets', 'readonly').objectStore('sheets').index('child');
        const walking = index.openKeyCursor(null, 'nextunique');
        walking.onsuccess = () => {
          const cursor = walking.result;
          if (!cursor) {
            resolve(names);
            return;
          }
          names.push(cursor.key);
          cursor.continue();
        };
        walking.onerror = () => reject(walking.error);
      }));
    },

    // A child's sheets, oldest first, each with its answers.
    read(child) {
      return catchingUp.then(() => readNow(child));
    },

    // Every child's.
    readAll() {
      return open().then((db) => request(db.transaction('sheets', 'readonly').objectStore('sheets').getAll()))
        .then(oldestFirst);
    },

    // Imported sheets with their answers, in one transaction: all of them or,
    // when the browser refuses, none.
    addSheets(imported) {
      return open().then((db) => {
        const transaction = db.transaction('sheets', 'readwrite');
        const sheets = transaction.objectStore('sheets');
        for (const sheet of imported) sheets.add({ ...sheet });
        return done(transaction);
      }).finally(() => {
        dropMirror();
        changed();
      });
    },

    // Everything of one child, in one transaction.
    deleteChild(child) {
      return open().then((db) => {
        const transaction = db.transaction('sheets', 'readwrite');
        const walking = transaction.objectStore('sheets').index('child').openCursor(IDBKeyRange.only(child));
        walking.onsuccess = () => {
          const cursor = walking.result;
          if (!cursor) return;
          cursor.delete();
          cursor.continue();
        };
        return done(transaction);
      }).finally(() => {
        dropMirror();
        changed();
      });
    },
  };

  function readNow(child) {
    if (mirror && mirror.child === child) return Promise.resolve(mirror.sheets.slice());
    return open().then((db) => {
      const transaction = db.transaction('sheets', 'readonly');
      return request(transaction.objectStore('sheets').index('child').getAll(child));
    }).then((sheets) => {
      const ordered = oldestFirst(sheets);
      mirror = { child, sheets: ordered, byId: new Map(ordered.map((sheet) => [sheet.id, sheet])) };
      return ordered.slice();
    });
  }

  // Oldest first by the moment each started; the key breaks ties, so a sheet
  // written earlier in the same second comes first. Each moment is read once:
  // a long history has thousands of sheets.
  function startOf(sheet) {
    const moment = Date.parse(sheet.started);
    return Number.isNaN(moment) ? 0 : moment;
  }

  function oldestFirst(sheets) {
    const keyed = sheets.map((sheet) => ({ sheet, moment: startOf(sheet), id: sheet.id || 0 }));
    keyed.sort((a, b) => a.moment - b.moment || a.id - b.id);
    return keyed.map((k) => k.sheet);
  }

  window.TallywickHistory = store;
})();
