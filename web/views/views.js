// The page's views below the drill's screen, for the grown-ups: the History
// (the child's sheets and a summary, Export, Import, Delete), the Progress
// (which sums the child knows, and the scores over the days) and Print (the
// page's sheets on paper, with their answer key). What they show is computed
// by the program's own C++ code in a module of its own (tallywick_views.js,
// .wasm), loaded when a view first needs it, so the page and the program
// cannot tell a child's history differently. Nothing here is ever sent
// anywhere: exports are downloads made in the browser.
'use strict';

(() => {
  const history = window.TallywickHistory;
  if (!history) return;  // the store's script did not load: the drill runs without the views
  // Larger than the history of years of daily practice (about 100 bytes a
  // row, 12 rows a sheet): anything bigger is not one of ours.
  const kLargestImportBytes = 16 * 1024 * 1024;
  const kMostSheetsPrinted = 100;
  const kProblemsShown = 5;  // the lines of refused rows listed after an import

  // ------------------------------------------------------------ the module

  let loading = null;

  // The views' module, loaded at its first use.
  function viewsModule() {
    if (loading) return loading;
    loading = new Promise((resolve, reject) => {
      const start = () => window.createTallywickViews().then(resolve, reject);
      if (window.createTallywickViews) {
        start();
        return;
      }
      const script = document.createElement('script');
      script.src = 'tallywick_views.js';
      script.onload = start;
      script.onerror = () => reject(new Error('the views could not be loaded'));
      document.head.appendChild(script);
    });
    loading.catch(() => {
      loading = null;  // the next try loads it again
    });
    return loading;
  }

  // Calls an exported function with the strings it takes copied into the
  // module's memory, and takes the text it returns (JSON or CSV).
  function call(module, name, ...args) {
    const copies = [];
    const passed = args.map((value) => {
      if (typeof value !== 'string') return value;
      const size = module.lengthBytesUTF8(value) + 1;
      const pointer = module._malloc(size);
      module.stringToUTF8(value, pointer, size);
      copies.push(pointer);
      return pointer;
    });
    try {
      return module[`_tallywick_views_${name}`](...passed);
    } finally {
      for (const pointer of copies) module._free(pointer);
    }
  }

  function text(module, pointer) {
    const value = module.UTF8ToString(pointer);
    module._tallywick_views_free(pointer);
    return value;
  }

  // `use` gets the handle of the module's records of `sheets`, freed after it.
  function withRecords(module, sheets, use) {
    const records = call(module, 'records', history.packed(sheets));
    try {
      return use(records);
    } finally {
      module._tallywick_views_free_records(records);
    }
  }

  // The child's records in the module, kept while nothing kept changes: the
  // History and the Progress view read the same ones, and opening a view
  // again costs no new reading. After a sheet, written here or in another
  // tab, that sheet alone is handed over; only a new child, an import or a
  // delete has them all handed over again.
  let cached = null;  // { generation, epoch, child, records, handed: sheet id -> what it held, sheets, answers }

  function heldOf(sheet) {
    return `${sheet.answers ? sheet.answers.length : 0} ${sheet.end} ${sheet.score} ${sheet.elapsedSeconds} ` +
      `${sheet.clockStopped}`;
  }

  function childRecords(module) {
    const generation = history.generation();
    const child = history.child();
    if (cached && cached.generation === generation && cached.child === child) return Promise.resolve(cached);
    return history.read(child).then((sheets) => {
      const epoch = history.epoch();
      if (cached && cached.child === child && cached.epoch === epoch) {
        const changed = sheets.filter((sheet) => cached.handed.get(sheet.id) !== heldOf(sheet));
        if (changed.length) call(module, 'add', cached.records, history.packed(changed));
        for (const sheet of changed) cached.handed.set(sheet.id, heldOf(sheet));
      } else {
        if (cached) module._tallywick_views_free_records(cached.records);
        cached = { epoch, child, records: call(module, 'records', history.packed(sheets)),
          handed: new Map(sheets.map((sheet) => [sheet.id, heldOf(sheet)])) };
      }
      Object.assign(cached, { generation, sheets: sheets.length, answers: answerCount(sheets) });
      return cached;
    });
  }

  function answerCount(sheets) {
    return sheets.reduce((count, sheet) => count + (sheet.answers ? sheet.answers.length : 0), 0);
  }

  // ------------------------------------------------------------ the page

  function element(tag, attributes = {}, ...children) {
    const node = document.createElement(tag);
    for (const [name, value] of Object.entries(attributes)) {
      if (name === 'text') node.textContent = value;
      else if (value === true) node.setAttribute(name, '');
      else if (value !== false && value !== null && value !== undefined) node.setAttribute(name, value);
    }
    for (const child of children) node.append(child);
    return node;
  }

  // The web page gives the views a place of their own.
  let container = document.getElementById('views');
  if (!container) {
    container = element('section', { id: 'views', 'aria-label': 'History, progress and printing' });
    document.body.append(container);
  }

  const bar = element('div', { class: 'views-bar' });
  const keepBox = element('input', { type: 'checkbox', id: 'views-keep' });
  const keepLabel = element('label', { class: 'views-switch', for: 'views-keep' }, keepBox, ' Keep history');
  const practiceBox = element('input', { type: 'checkbox', id: 'views-practice' });
  const practiceLabel = element('label', { class: 'views-switch', for: 'views-practice' }, practiceBox,
    ' Practise missed sums (from the next drill)');
  const tabs = {};
  for (const [name, label] of [['history', 'History'], ['progress', 'Progress']]) {
    tabs[name] = element('button', { type: 'button', id: `views-show-${name}`, 'aria-expanded': 'false',
      'aria-controls': `views-${name}`, text: label });
    bar.append(tabs[name]);
  }
  const printButton = element('button', { type: 'button', id: 'views-print', 'aria-haspopup': 'dialog',
    text: 'Print sheets' });
  bar.append(printButton, keepLabel, practiceLabel);
  container.append(bar);

  const panels = {
    history: element('div', { id: 'views-history', class: 'views-panel', role: 'region',
      'aria-label': 'History', hidden: true }),
    progress: element('div', { id: 'views-progress', class: 'views-panel', role: 'region',
      'aria-label': 'Progress', hidden: true }),
  };
  container.append(panels.history, panels.progress);

  // Clicking a view must not leave the keys with it: the drill gets them
  // back, as the page's other controls do. While the views' own dialog is
  // open the drill is out of reach, and the dialog keeps the focus.
  function backToTheDrill() {
    if (viewsBox.open) return;
    const screen = document.getElementById('screen');
    if (screen) screen.focus({ preventScroll: true });
  }

  // Below the drill the views are a long way down on a phone, under the
  // keypad and the keys' list: the control in the page's top row opens them
  // in a dialog over the drill, with a view already open, until closed.
  const openButton = document.getElementById('views-open') || (() => {
    const made = element('button', { type: 'button', id: 'views-open', 'aria-haspopup': 'dialog',
      text: 'Records' });
    (document.getElementById('switches') || document.getElementById('top') || container).append(made);
    return made;
  })();
  openButton.title = 'History, progress and printing';
  openButton.hidden = false;
  const closeButton = element('button', { type: 'button', id: 'views-close', text: 'Close' });
  const viewsBox = dialog('views-dialog', 'History, progress and printing');
  viewsBox.classList.add('views-whole');
  viewsBox.prepend(element('div', { class: 'views-head' }, viewsBox.firstChild, closeButton));
  // Where the views stand on the page while the dialog does not hold them.
  const home = document.createComment('views');

  openButton.addEventListener('click', () => {
    container.before(home);
    viewsBox.append(container);
    viewsBox.showModal();
    show(shown || 'history', { keep: true });
  });
  closeButton.addEventListener('click', () => viewsBox.close());
  viewsBox.addEventListener('close', () => {
    if (home.parentNode) home.replaceWith(container);
  });

  let shown = null;  // the view open now

  // A click on a view's button opens it, or closes it when it is open.
  function show(name, { keep = false } = {}) {
    shown = shown === name && !keep ? null : name;
    for (const [key, panel] of Object.entries(panels)) {
      panel.hidden = key !== shown;
      tabs[key].setAttribute('aria-expanded', String(key === shown));
    }
    if (viewsBox.open) {
      viewsBox.scrollTop = 0;  // the view starts right under its button
    } else {
      window.dispatchEvent(new Event('resize'));  // the screen's room has changed
      if (shown) panels[shown].scrollIntoView({ block: 'nearest' });
    }
    return refresh();
  }
  tabs.history.addEventListener('click', () => show('history'));
  tabs.progress.addEventListener('click', () => show('progress'));

  keepBox.checked = history.switchedOn();
  practiceBox.checked = history.practiceSwitchedOn();
  practiceBox.addEventListener('change', () => {
    history.setPractice(practiceBox.checked);
    refresh();
  });
  keepBox.addEventListener('change', () => {
    history.setKeeping(keepBox.checked);
    refresh();
  });

  // ------------------------------------------------------------ history view

  const statusLine = element('p', { class: 'views-status', id: 'views-history-status', role: 'status' });
  const childInput = element('input', { type: 'text', id: 'views-child', list: 'views-children',
    maxlength: String(history.longestName), autocomplete: 'off', spellcheck: 'false' });
  const childList = element('datalist', { id: 'views-children' });
  const childLabel = element('label', { for: 'views-child', text: 'Child' });
  const childRow = element('div', { class: 'views-row' }, childLabel, childInput, childList);
  const summary = element('div', { id: 'views-summary' });
  const table = element('table', { id: 'views-sheets', class: 'views-cards' });
  const tableBox = element('div', { class: 'views-table-box', tabindex: '0', role: 'group',
    'aria-label': 'Sheets' }, table);
  const allRowsButton = element('button', { type: 'button', id: 'views-all-sheets', hidden: true });
  const exportButton = element('button', { type: 'button', id: 'views-export', text: 'Export CSV' });
  const importInput = element('input', { type: 'file', id: 'views-import-file', accept: '.csv,text/csv',
    class: 'views-hidden-file' });
  const importButton = element('button', { type: 'button', id: 'views-import', text: 'Import CSV' });
  const deleteButton = element('button', { type: 'button', id: 'views-delete', 'aria-haspopup': 'dialog',
    text: "Delete this child's history" });
  const importResult = element('p', { id: 'views-import-result', role: 'status' });
  const actions = element('div', { class: 'views-row' }, exportButton, importButton, importInput, deleteButton);
  panels.history.append(statusLine, childRow, summary, tableBox, allRowsButton, actions, importResult);

  childInput.value = history.child();
  childInput.addEventListener('change', () => {
    childInput.value = history.setChild(childInput.value);
    refresh();
  });

  function say(node, words) {
    node.textContent = words;
  }

  function historyStatusWords(status) {
    if (status.on) return 'The history is kept in this browser, on this device only.';
    const practice = history.practiceSwitchedOn()
      ? ' Practise missed sums has nothing to learn from, so the sheets are the ordinary ones.' : '';
    return `The history is off: ${status.reason}. The drill runs as usual; nothing of it is kept.${practice}`;
  }

  function escaped(value) {
    return String(value).replace(/[&<>"]/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' })[c]);
  }

  // The latest sheets first come to view: a history of years is thousands of
  // rows, which the page would lay out each time the view opens. All of them
  // are a click away.
  const kLatestRowsShown = 100;
  let showAllRows = false;
  allRowsButton.addEventListener('click', () => {
    showAllRows = !showAllRows;
    refresh();
  });

  // A sheet's row, as the History table and the chart's table show it: the
  // seed and the sheet's number beside its score, so that it can be printed
  // again. Each cell names its column, for the narrow screen that lays each
  // row out as a card.
  const kSheetColumns = [['date', 'Date'], ['time', 'Time'], ['largestSum', 'Largest sum'], ['score', 'Score of 12'],
    ['seconds', 'Seconds'], ['seed', 'Seed'], ['sheet', 'Sheet'], ['note', 'Note']];

  // Written as one text, which the browser parses far faster than it takes
  // the rows one element at a time.
  function sheetTableHtml(caption, sheets) {
    const head = kSheetColumns.map(([, name]) => `<th scope="col">${name}</th>`).join('');
    const rows = sheets.map((sheet) => `<tr>${kSheetColumns.map(([key, name]) =>
      `<td data-label="${name}">${escaped(sheet[key])}</td>`).join('')}</tr>`);
    return `<caption>${escaped(caption)}</caption><thead><tr>${head}</tr></thead><tbody>${rows.join('')}</tbody>`;
  }

  function fillTable(sheets) {
    const shownRows = showAllRows ? sheets : sheets.slice(-kLatestRowsShown);
    const caption = shownRows.length < sheets.length
      ? `The latest ${shownRows.length} of the ${sheets.length} sheets of ${history.child()}, oldest first`
      : `Sheets of ${history.child()}, oldest first`;
    table.innerHTML = sheetTableHtml(caption, shownRows);
    allRowsButton.hidden = sheets.length <= kLatestRowsShown;
    allRowsButton.textContent = showAllRows ? `Show the latest ${kLatestRowsShown}` : `Show all ${sheets.length} sheets`;
  }

  function fillSummary(facts) {
    summary.replaceChildren();
    const list = element('dl');
    for (const [term, value] of facts) list.append(element('dt', { text: term }), element('dd', { text: value }));
    summary.append(list);
  }

  function refreshHistory() {
    return history.probe().then((status) => {
      say(statusLine, historyStatusWords(status));
      keepBox.checked = history.switchedOn();
      history.children().then((names) => {
        childList.replaceChildren(...names.map((name) => element('option', { value: name })));
      }, () => {});
      return viewsModule().then((module) => childRecords(module).then((kept) => [kept, module]));
    }).then(([kept, module]) => {
      const shownHistory = JSON.parse(text(module,
        call(module, 'history', kept.records, history.child(), Date.now() / 1000)));
      if (shownHistory.sheets.length === 0) {
        summary.replaceChildren(element('p', { text: shownHistory.none }));
        table.replaceChildren();
        tableBox.hidden = true;
      } else {
        fillSummary(shownHistory.summary);
        fillTable(shownHistory.sheets);
        tableBox.hidden = false;
      }
      exportButton.disabled = shownHistory.sheets.length === 0;
      deleteButton.disabled = shownHistory.sheets.length === 0;
    }).catch((error) => {
      summary.replaceChildren();
      table.replaceChildren();
      tableBox.hidden = true;
      exportButton.disabled = true;
      deleteButton.disabled = true;
      if (history.status().on) say(statusLine, `The history cannot be shown: ${error.message || error}`);
    });
  }

  function download(name, type, contents) {
    const url = URL.createObjectURL(new Blob([contents], { type }));
    const link = element('a', { href: url, download: name });
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
  }

  // A file name of the child's name, without what a file system refuses.
  function fileNameOf(child) {
    return `tallywick-${child.replace(/[\\/:*?"<>|\u0000-\u001f]/g, '_')}.csv`;
  }

  exportButton.addEventListener('click', () => {
    viewsModule().then((module) => childRecords(module).then((kept) => {
      const csv = text(module, call(module, 'csv', kept.records));
      download(fileNameOf(history.child()), 'text/csv;charset=utf-8', csv);
    })).catch((error) => say(importResult, `The history could not be exported: ${error.message || error}`));
  });

  importButton.addEventListener('click', () => importInput.click());
  importInput.addEventListener('change', () => {
    const file = importInput.files && importInput.files[0];
    importInput.value = '';
    if (file) importFile(file);
  });

  function importFile(file) {
    if (file.size > kLargestImportBytes) {
      say(importResult, `${file.name} was not imported: at ${Math.round(file.size / 1048576)} MB it is larger ` +
        `than any history of ours (at most ${kLargestImportBytes / 1048576} MB). Nothing kept was changed.`);
      return Promise.resolve();
    }
    say(importResult, `Importing ${file.name}…`);
    return Promise.all([file.text(), history.readAll(), viewsModule()]).then(([csv, kept, module]) => {
      const merged = JSON.parse(withRecords(module, kept,
        (records) => text(module, call(module, 'import', records, csv))));
      if (merged.refused) {
        say(importResult, `${file.name} was not imported: ${merged.refused}. Nothing kept was changed.`);
        return null;
      }
      return (merged.sheets.length ? history.addSheets(merged.sheets) : Promise.resolve()).then(() => {
        const rows = (n) => `${n} ${n === 1 ? 'row' : 'rows'}`;
        const children = [...new Set(merged.sheets.map((s) => s.child))];
        let words = `${file.name}: ${rows(merged.taken)} taken, ${merged.skipped} skipped` +
          ` (${merged.doubles} already kept, ${merged.bad} not readable).`;
        if (children.length) words += ` New sheets of ${children.join(', ')}.`;
        if (merged.problems.length) words += ` ${merged.problems.slice(0, kProblemsShown).join('; ')}.`;
        say(importResult, words);
        refresh();
      });
    }).catch((error) => {
      say(importResult, `${file.name} was not imported: ${error.message || error}. Nothing kept was changed.`);
    });
  }

  // ------------------------------------------------------------ dialogs

  // A dialog of the page keeps the keys for itself while it is open.
  function dialog(id, title, ...content) {
    const heading = element('h2', { id: `${id}-title`, text: title });
    const box = element('dialog', { id, class: 'views-dialog', 'aria-labelledby': `${id}-title` }, heading,
      ...content);
    box.addEventListener('keydown', (event) => event.stopPropagation());
    box.addEventListener('close', backToTheDrill);
    document.body.append(box);
    return box;
  }

  const deleteWords = element('p', { id: 'views-delete-words' });
  const deleteYes = element('button', { type: 'button', id: 'views-delete-yes', class: 'views-danger',
    text: 'Delete' });
  const deleteNo = element('button', { type: 'button', id: 'views-delete-no', text: 'Keep it' });
  const deleteDialog = dialog('views-delete-dialog', 'Delete the history?', deleteWords,
    element('div', { class: 'views-row' }, deleteNo, deleteYes));
  deleteButton.addEventListener('click', () => {
    deleteWords.textContent = `Everything kept of ${history.child()} in this browser will be deleted: every sheet ` +
      'and every answer. An exported CSV keeps its copy.';
    deleteDialog.showModal();
    deleteNo.focus();
  });
  deleteNo.addEventListener('click', () => deleteDialog.close());
  deleteYes.addEventListener('click', () => {
    const child = history.child();
    deleteDialog.close();
    history.deleteChild(child).then(() => say(importResult, `The history of ${child} is deleted.`),
      (error) => say(importResult, `The history could not be deleted: ${error.message || error}`)).then(refresh);
  });

  // ------------------------------------------------------------ print

  const sheetsInput = element('input', { type: 'number', id: 'views-print-count', min: '1',
    max: String(kMostSheetsPrinted), step: '1', value: '1', inputmode: 'numeric' });
  // Which sheets: by default the drill's next ones, or any sheet of any seed
  // (the History table names each sheet's seed and number).
  const seedInput = element('input', { type: 'text', id: 'views-print-seed', inputmode: 'decimal',
    autocomplete: 'off', spellcheck: 'false' });
  const firstInput = element('input', { type: 'number', id: 'views-print-first', min: '1', step: '1',
    inputmode: 'numeric' });
  const largestInput = element('input', { type: 'text', id: 'views-print-largest', inputmode: 'decimal',
    autocomplete: 'off', spellcheck: 'false' });
  const printWhat = element('p', { id: 'views-print-what' });
  const paperA4 = element('input', { type: 'radio', name: 'views-paper', id: 'views-paper-a4', value: 'a4' });
  const paperLetter = element('input', { type: 'radio', name: 'views-paper', id: 'views-paper-letter',
    value: 'letter' });
  const largePrint = element('input', { type: 'checkbox', id: 'views-print-large' });
  const printError = element('p', { id: 'views-print-error', role: 'alert' });
  const printGo = element('button', { type: 'button', id: 'views-print-go', text: 'Print' });
  const printCancel = element('button', { type: 'button', id: 'views-print-cancel', text: 'Cancel' });
  const field = (input, label) => element('div', { class: 'views-row' },
    element('label', { for: input.id, text: label }), input);
  const printDialog = dialog('views-print-dialog', 'Print sheets',
    printWhat, field(seedInput, 'Seed'), field(firstInput, 'From sheet'), field(sheetsInput, 'Sheets'),
    field(largestInput, 'Largest sum'),
    element('fieldset', {}, element('legend', { text: 'Paper' }),
      element('label', { class: 'views-choice', for: 'views-paper-a4' }, paperA4, ' A4'),
      element('label', { class: 'views-choice', for: 'views-paper-letter' }, paperLetter, ' Letter')),
    element('label', { class: 'views-choice', for: 'views-print-large' }, largePrint,
      ' Large print (half a sheet a page)'),
    printError,
    element('div', { class: 'views-row' }, printCancel, printGo));
  // The pages to print: on the screen nothing of them shows.
  const printPages = element('div', { id: 'views-print-pages', 'aria-hidden': 'true' });
  const pageSize = element('style', { id: 'views-page-size' });
  document.head.append(pageSize);
  document.body.append(printPages);

  // The browser's country says which paper its printer most likely holds.
  function usualPaper() {
    const region = (navigator.language || '').split('-')[1] || '';
    return ['US', 'CA', 'MX', 'PH', 'CL', 'CO', 'VE'].includes(region.toUpperCase()) ? 'letter' : 'a4';
  }

  // The sheets that come next: those after the one on the screen, from the
  // drill's seed and largest sum; before any sheet, the first ones of the
  // seed the drill has chosen (the address's, or the time's).
  function nextSheets() {
    const last = history.lastSheet();
    if (last) return { seed: last.seed, first: last.sheet + 1, largestSum: last.largestSum };
    let seed = history.drillSeed();
    if (seed === null) {  // the drill's module is not running yet
      const address = new URLSearchParams(location.search);
      seed = address.has('seed') && Number.isFinite(Number(address.get('seed'))) ? Number(address.get('seed')) : null;
    }
    return { seed, first: 1, largestSum: 10 };
  }

  // The dialog's fields, or the first of them that is wrong.
  function chosenSheets() {
    const count = Number(sheetsInput.value);
    const first = Number(firstInput.value);
    const seed = seedInput.value.trim() === '' ? NaN : Number(seedInput.value);
    const largestSum = largestInput.value.trim() === '' ? NaN : Number(largestInput.value);
    if (!Number.isFinite(seed)) return { wrong: seedInput, words: 'Seed: a number.' };
    if (!Number.isInteger(first) || first < 1) return { wrong: firstInput, words: 'From sheet: a whole number, 1 or more.' };
    if (!Number.isInteger(count) || count < 1 || count > kMostSheetsPrinted) {
      return { wrong: sheetsInput, words: `Sheets: a whole number from 1 to ${kMostSheetsPrinted}.` };
    }
    if (!Number.isFinite(largestSum)) return { wrong: largestInput, words: 'Largest sum: a number.' };
    return { seed, first, count, largestSum };
  }

  // What the dialog will print, said as the fields change.
  function sayWhatIsPrinted() {
    const chosen = chosenSheets();
    printError.textContent = '';
    if (chosen.wrong) {
      printWhat.textContent = 'Nothing yet: ' + chosen.words;
      return;
    }
    const { seed, first, count, largestSum } = chosen;
    const which = count === 1 ? '1 sheet' : `${count} sheets (${first} to ${first + count - 1})`;
    // The practice puts sums of its own on the drill's sheets; the printed
    // ones are the seed's, and the dialog says so rather than let them differ
    // unsaid.
    const practice = history.practising()
      ? ' With Practise missed sums on, the drill adds practice sums to its sheets; these are the seed\'s own.' : '';
    printWhat.textContent = `From sheet ${first} of seed ${seed}: ${which}, with sums up to ${largestSum}, and ` +
      `${count === 1 ? 'its' : 'their'} answer key.${practice}`;
  }
  for (const input of [seedInput, firstInput, sheetsInput, largestInput]) {
    input.addEventListener('input', sayWhatIsPrinted);
  }

  // `sheets`: { seed, first, largestSum }, by default the drill's next ones.
  function openPrint(sheets = nextSheets()) {
    seedInput.value = sheets.seed === null || sheets.seed === undefined ? '' : String(sheets.seed);
    firstInput.value = String(sheets.first);
    largestInput.value = String(sheets.largestSum);
    sayWhatIsPrinted();
    (usualPaper() === 'letter' ? paperLetter : paperA4).checked = true;
    printDialog.showModal();
    sheetsInput.focus();
  }
  printButton.addEventListener('click', () => openPrint());
  printCancel.addEventListener('click', () => printDialog.close());

  function printSheets(next, count, paper, large = false) {
    return viewsModule().then((module) => {
      const result = JSON.parse(text(module, call(module, 'worksheets', next.seed, next.largestSum, next.first, count,
        paper === 'letter' ? 1 : 0, large ? 1 : 0)));
      if (result.error) throw new Error(result.error);
      printPages.replaceChildren();
      for (const svg of result.pages) {
        const page = element('div', { class: 'views-print-page' });
        page.innerHTML = svg;
        printPages.append(page);
      }
      pageSize.textContent = `@page { size: ${result.widthPt}pt ${result.heightPt}pt; margin: 0; }` +
        ` .views-print-page svg { width: ${result.widthPt}pt; height: ${result.heightPt}pt; }`;
      return result.pages.length;
    });
  }

  printGo.addEventListener('click', () => {
    const chosen = chosenSheets();
    if (chosen.wrong) {
      printError.textContent = chosen.words;
      chosen.wrong.focus();
      return;
    }
    const paper = paperLetter.checked ? 'letter' : 'a4';
    printSheets(chosen, chosen.count, paper, largePrint.checked).then(() => {
      printDialog.close();
      window.print();
    }, (error) => {
      printError.textContent = `The sheets could not be made: ${error.message || error}`;
    });
  });

  // ------------------------------------------------------------ progress

  const progressStatus = element('p', { class: 'views-status', id: 'views-progress-status', role: 'status' });
  const pictures = element('div', { id: 'views-pictures' });
  const factsTable = element('table', { id: 'views-facts' });
  const factsBox = element('details', { id: 'views-facts-box' },
    element('summary', { text: 'The map as a table' }), element('div', { class: 'views-table-box' }, factsTable));
  const bandsTable = element('table', { id: 'views-bands', class: 'views-cards', hidden: true });
  const chartTable = element('table', { id: 'views-chart-sheets', class: 'views-cards' });
  const chartBox = element('details', { id: 'views-chart-box' },
    element('summary', { text: 'The chart as a table' }), element('div', { class: 'views-table-box' }, chartTable));
  factsBox.append(bandsTable);
  const legend = element('table', { id: 'views-legend' });
  const thinkingTime = element('p', { id: 'views-thinking-time' });
  panels.progress.append(progressStatus, pictures, legend, thinkingTime, factsBox, chartBox);

  function fillFacts(facts) {
    factsTable.replaceChildren(element('caption', { text: `Each sum of ${history.child()}` }));
    const head = element('tr');
    for (const name of ['Sum', 'State', 'Answers', 'Right']) head.append(element('th', { scope: 'col', text: name }));
    factsTable.append(element('thead', {}, head));
    const body = element('tbody');
    for (const fact of facts) {
      body.append(element('tr', {}, element('th', { scope: 'row', text: `${fact.first} + ${fact.second}` }),
        element('td', { text: fact.state }), element('td', { text: String(fact.asked) }),
        element('td', { text: String(fact.right) })));
    }
    factsTable.append(body);
  }

  // The states in the module's words, rules and order: the page adds none.
  function fillLegend(progress) {
    legend.replaceChildren(element('caption', { text: 'What each state means' }));
    const body = element('tbody');
    for (const state of progress.states) {
      body.append(element('tr', {}, element('th', { scope: 'row', text: state.name }),
        element('td', { text: state.rule })));
    }
    legend.append(body);
    thinkingTime.textContent = `${progress.thinkingTime}.`;
  }

  function fillBands(states, bands) {
    bandsTable.hidden = bands.length === 0;
    const head = ['Sums', ...states.map((state) => state.name)].map((name) => `<th scope="col">${escaped(name)}</th>`)
      .join('');
    const rows = bands.map((band) => `<tr><th scope="row">${escaped(`${band.lowest} to ${band.highest}`)}</th>` +
      band.counts.map((count, i) => `<td data-label="${escaped(states[i].name)}">${escaped(count)}</td>`).join('') +
      '</tr>');
    bandsTable.innerHTML = '<caption>The larger sums, by how many facts are in each state</caption>' +
      `<thead><tr>${head}</tr></thead><tbody>${rows.join('')}</tbody>`;
  }

  function fillChartTable(progress) {
    const caption = progress.sheets.length < progress.sheetCount
      ? `The latest ${progress.sheets.length} of the ${progress.sheetCount} sheets, oldest first`
      : 'Each sheet, oldest first';
    chartTable.innerHTML = sheetTableHtml(caption, progress.sheets);
  }

  function refreshProgress() {
    return Promise.all([history.probe(), viewsModule()]).then(([status, module]) =>
      childRecords(module).then((kept) => [status, kept, module])).then(([status, kept, module]) => {
      const progress = JSON.parse(text(module, call(module, 'progress', kept.records, history.child())));
      const { answers } = kept;
      if (answers === 0) {
        say(progressStatus, status.on ? `Nothing kept of ${history.child()} yet: the map fills as sheets are done.`
          : historyStatusWords(status));
      } else {
        say(progressStatus, `What ${history.child()} knows, from ${answers} answers.`);
      }
      pictures.innerHTML = progress.pictures.join('');
      fillFacts(progress.facts);
      fillLegend(progress);
      fillBands(progress.states, progress.bands);
      fillChartTable(progress);
    }).catch((error) => {
      say(progressStatus, `The progress cannot be shown: ${error.message || error}`);
    });
  }

  // ------------------------------------------------------------ refresh

  let refreshing = Promise.resolve();

  function refresh() {
    if (shown === 'history') refreshing = refreshHistory();
    else if (shown === 'progress') refreshing = refreshProgress();
    return refreshing;
  }

  // A sheet ended (or anything else was written): the open view follows it.
  let pending = 0;
  history.onChange(() => {
    clearTimeout(pending);
    pending = setTimeout(refresh, 100);
  });

  // For the tests: the views' last refresh, and printing without the
  // browser's dialog.
  window.tallywickViews = {
    refreshed: () => refreshing,
    show,
    printSheets: (count, paper, large) => printSheets(nextSheets(), count, paper, large),
    importFile,
  };
})();
