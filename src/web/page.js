// The page around the WebAssembly module: the pasted text in, the table out.
// The texts are Unicode; the module converts their UTF-8 bytes.
(function () {
  'use strict';

  // Tables larger than this show only their beginning; Copy and Save take
  // the whole table from the module's memory.
  const kShown = 256 * 1024;
  // Pasted texts larger than this are not put into the cells field.
  const kEchoed = 1024 * 1024;
  const kStoredAttributes = 'brisvol.attributes';
  const kSaveName = 'table.html';

  // The texts of the page. The English of the fixed ones is the page's own
  // HTML, each element naming its text in data-text; `en` holds only the
  // English of what the script says, `ja` everything.
  const kTexts = {
    en: {
      empty: 'No cells yet: paste them into this page.',
      counts: (rows, cells, size) => `${rows} ${rows === 1 ? 'row' : 'rows'}, ${cells} ${cells === 1 ? 'cell' : 'cells'}, ${size}`,
      shown: (shown, size) => `Shown: the first ${shown} of ${size}. Copy and Save take the whole table.`,
      pastedLarge: size => `${size} of cells pasted (too many to show here).`,
      copied: size => `Copied: the table as text, ${size}.`,
      copiedTable: size => `Copied: the table as text and as a table, ${size}.`,
      saved: name => `Saved as ${name}.`,
      copyFailed: 'This browser did not allow copying. Select the table below and press Ctrl+C, or use Save.',
      pasteFailed: 'This browser did not allow reading the clipboard: press Ctrl+V instead.',
      tooLarge: count => `Too large for this browser's memory: cells of ${count} characters. Nothing was converted; paste fewer cells at a time.`,
      tooLargeToCopy: size => `The table (${size}) is too large to copy from this browser. Use Save to keep it as a file.`,
      loadFailed: 'The converter cannot start in this browser (it needs WebAssembly with SIMD).',
      bytes: n => `${n} ${n === '1' ? 'byte' : 'bytes'}`,
    },
    ja: {
      title: 'brisvol: セルを HTML の表に',
      lead: 'スプレッドシートのセルをこのページに貼り付けると (Ctrl+V)、HTML の表のソースが下に表示され、そのままコピーできます。',
      unicode: 'どの文字もそのまま残ります: 山田、①、€、😀 は入れたとおりに戻ります。',
      cellsLabel: 'セル',
      cellsNote: '行の終わりは Windows と同じ CR LF です。CR をひとつも含まないテキスト (Linux や macOS から) では LF です。',
      attributesLabel: 'table タグの属性',
      attributesNote: 'brisvol.ini と同じく改行は取り除かれます。空白が必要な行末には空白を入れてください。このブラウザーが覚えておきます。',
      tableHeading: '表',
      paste: '貼り付け',
      copy: 'コピー',
      copyTable: '表としてコピー',
      save: '保存',
      offline: 'このページはオフラインで動き、どこにも何も送りません。',
      empty: 'まだセルがありません。このページに貼り付けてください。',
      counts: (rows, cells, size) => `${rows} 行、${cells} セル、${size}`,
      shown: (shown, size) => `${size} のうち最初の ${shown} を表示しています。コピーと保存は表全体です。`,
      pastedLarge: size => `${size} のセルを貼り付けました (多すぎるのでここには表示しません)。`,
      copied: size => `表をテキストとしてコピーしました (${size})。`,
      copiedTable: size => `表をテキストと表としてコピーしました (${size})。`,
      saved: name => `${name} として保存しました。`,
      copyFailed: 'このブラウザーではコピーできませんでした。下の表を選択して Ctrl+C を押すか、保存してください。',
      pasteFailed: 'このブラウザーではクリップボードを読めませんでした。Ctrl+V を押してください。',
      tooLarge: count => `このブラウザーのメモリーには大きすぎます: ${count} 文字のセル。何も変換していません。少しずつ貼り付けてください。`,
      tooLargeToCopy: size => `表 (${size}) が大きすぎて、このブラウザーからはコピーできません。保存してファイルにしてください。`,
      loadFailed: 'このブラウザーでは変換を始められません (SIMD つきの WebAssembly が必要です)。',
      bytes: n => `${n} バイト`,
    },
  };

  const language = (navigator.languages && navigator.languages[0]) || navigator.language || 'en';
  const locale = /^ja\b/i.test(language) ? 'ja' : 'en';
  const texts = kTexts[locale];
  const numbers = new Intl.NumberFormat(locale === 'ja' ? 'ja-JP' : 'en-US');

  function formatSize(bytes) {
    if (bytes < 1000) return texts.bytes(numbers.format(bytes));
    const [value, unit] = bytes < 1e6 ? [bytes / 1e3, 'KB'] : bytes < 1e9 ? [bytes / 1e6, 'MB'] : [bytes / 1e9, 'GB'];
    return `${new Intl.NumberFormat(locale, {maximumFractionDigits: 1}).format(value)} ${unit}`;
  }

  class TooLarge extends Error {}

  const encoder = new TextEncoder();
  const decoder = new TextDecoder('utf-8', {ignoreBOM: true});

  // The module's exports as functions of JavaScript numbers. Emscripten
  // 3.1.6 hands every 32-bit result over as a signed number: `>>> 0` reads
  // the pointers and sizes as the unsigned numbers they are.
  function wrapModule(module) {
    const unsigned = call => (...values) => call(...values) >>> 0;
    return {
      memory: () => module.HEAPU8,  // a new view whenever the memory grows
      malloc: unsigned(module._malloc),
      realloc: unsigned(module._realloc),
      free: module._free,
      convert: unsigned(module._brisvol_convert),
      text: unsigned(module._brisvol_text),
      size: unsigned(module._brisvol_size),
      rows: module._brisvol_rows,
      cells: module._brisvol_cells,
      freeTable: module._brisvol_free,
    };
  }

  let native = null;

  // Writes the UTF-8 of `text` into the module's memory: room for one byte
  // a unit first, and only where the text goes beyond ASCII three for each
  // unit left (encodeInto never splits a character). Throws TooLarge when
  // there is no room.
  function placeText(text) {
    let room = Math.max(text.length, 1);
    let at = native.malloc(room);
    if (at === 0) throw new TooLarge();
    let {read, written} = encoder.encodeInto(text, native.memory().subarray(at, at + room));
    if (read < text.length) {
      room = written + 3 * (text.length - read);
      const grown = native.realloc(at, room);
      if (grown === 0) {
        native.free(at);
        throw new TooLarge();
      }
      at = grown;
      written += encoder.encodeInto(text.slice(read), native.memory().subarray(at + written, at + room)).written;
    }
    return {at, size: written};
  }

  // Calls `use` with the UTF-8 of `text` placed in the module's memory, and
  // frees it again.
  function withPlaced(text, use) {
    const placed = placeText(text);
    try {
      return use(placed);
    } finally {
      native.free(placed.at);
    }
  }

  // A PageTable of the module, made from two Unicode texts, and the size of
  // the cells' UTF-8.
  function makeTable(cells, attributes, pasted) {
    return withPlaced(cells, cellsIn => withPlaced(attributes, attributesIn => {
      const table = native.convert(attributesIn.at, attributesIn.size, cellsIn.at, cellsIn.size, pasted ? 1 : 0);
      if (table === 0) throw new TooLarge();
      return {table, cellsSize: cellsIn.size};
    }));
  }

  // The table's bytes, a view of the module's memory until its next call.
  function tableBytes(table) {
    const at = native.text(table);
    return native.memory().subarray(at, at + native.size(table));
  }

  // The first bytes of UTF-8 text, cut before a character that would not fit.
  function beginning(bytes, size) {
    if (bytes.length <= size) return bytes;
    while (size > 0 && (bytes[size] & 0xC0) === 0x80) --size;
    return bytes.subarray(0, size);
  }

  function convert(cells, attributes) {
    const {table} = makeTable(cells, attributes, false);
    try {
      return decoder.decode(tableBytes(table));
    } finally {
      native.freeTable(table);
    }
  }

  const element = id => document.getElementById(id);
  const cellsField = element('cells');
  const attributesField = element('attributes');
  const tableView = element('table');
  const counts = element('counts');
  const message = element('message');
  const buttons = ['copy', 'copy-table', 'save'].map(element);

  // The table on show: a PageTable in the module's memory, and what it holds.
  let current = null;
  // The cells it was made from, for a change of the attributes.
  let cellsText = '';

  function say(text, alert) {
    message.textContent = text;
    message.classList.toggle('alert', !!alert);
  }

  function show() {
    const size = current ? current.size : 0;
    buttons.forEach(button => { button.disabled = !current; });
    if (!current) {
      counts.textContent = texts.empty;
      tableView.textContent = '';
      return;
    }
    counts.textContent = texts.counts(numbers.format(current.rows), numbers.format(current.cells), formatSize(size));
    const shown = beginning(tableBytes(current.table), kShown);
    tableView.textContent = decoder.decode(shown);
    if (shown.length < size) say(texts.shown(formatSize(shown.length), formatSize(size)));
  }

  function drop() {
    if (current) native.freeTable(current.table);
    current = null;
  }

  // Converts the cells as they were pasted and shows the table.
  function take(cells) {
    cellsText = cells;
    say('');
    drop();
    try {
      const {table, cellsSize} = makeTable(cells, attributesField.value, true);
      current = {table, cellsSize, size: native.size(table), rows: native.rows(table), cells: native.cells(table)};
    } catch (e) {
      if (!(e instanceof TooLarge)) throw e;
      show();
      return say(texts.tooLarge(numbers.format(cells.length)), true);
    }
    show();
  }

  function takePasted(cells) {
    const echoed = cells.length <= kEchoed;
    cellsField.value = echoed ? cells : '';
    take(cells);
    if (!echoed && current) say(texts.pastedLarge(formatSize(current.cellsSize)) + ' ' + message.textContent);
  }

  // The whole table as text; nothing when the browser cannot hold it as one.
  function wholeText() {
    try {
      return decoder.decode(tableBytes(current.table));
    } catch (e) {
      say(texts.tooLargeToCopy(formatSize(current.size)), true);
      return null;
    }
  }

  // Puts the text on the clipboard as text/plain, and with `asTable` also as
  // text/html; the copy event sets the data as it is, in the user's click.
  function copy(asTable) {
    const text = wholeText();
    if (text === null) return;
    const done = () => say((asTable ? texts.copiedTable : texts.copied)(formatSize(current.size)));
    let copied = false;
    const onCopy = event => {
      event.preventDefault();
      event.clipboardData.setData('text/plain', text);
      if (asTable) event.clipboardData.setData('text/html', text);
      copied = true;
    };
    document.addEventListener('copy', onCopy);
    try {
      document.execCommand('copy');
    } catch (e) {
      copied = false;
    } finally {
      document.removeEventListener('copy', onCopy);
    }
    if (copied) return done();
    const clipboard = navigator.clipboard;
    let write = null;
    if (clipboard && asTable && clipboard.write && window.ClipboardItem) {
      write = clipboard.write([new ClipboardItem({
        'text/plain': new Blob([text], {type: 'text/plain'}),
        'text/html': new Blob([text], {type: 'text/html'}),
      })]);
    } else if (clipboard && clipboard.writeText) {
      write = clipboard.writeText(text);
    }
    if (!write) return say(texts.copyFailed, true);
    write.then(done, () => say(texts.copyFailed, true));
  }

  function save() {
    const url = URL.createObjectURL(new Blob([tableBytes(current.table)], {type: 'text/html;charset=utf-8'}));
    const link = document.createElement('a');
    link.href = url;
    link.download = kSaveName;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
    say(texts.saved(kSaveName));
  }

  function loadAttributes() {
    try {
      return localStorage.getItem(kStoredAttributes) || '';
    } catch (e) {
      return '';  // storage refused (private mode, file pages in some browsers)
    }
  }

  function storeAttributes(text) {
    try {
      localStorage.setItem(kStoredAttributes, text);
    } catch (e) {
      // the attributes then last as long as the page
    }
  }

  function start(module) {
    native = wrapModule(module);
    attributesField.value = loadAttributes();
    document.addEventListener('paste', event => {
      if (event.target === attributesField) return;  // typed into the attributes as text
      event.preventDefault();
      takePasted(event.clipboardData ? event.clipboardData.getData('text/plain') : '');
    });
    // A typed text: the field's value ends its rows in LF alone.
    cellsField.addEventListener('input', () => take(cellsField.value));
    let pending = 0;
    attributesField.addEventListener('input', () => {
      storeAttributes(attributesField.value);
      clearTimeout(pending);
      pending = setTimeout(() => take(cellsText), cellsText.length > kEchoed ? 300 : 0);
    });
    element('copy').addEventListener('click', () => copy(false));
    element('copy-table').addEventListener('click', () => copy(true));
    element('save').addEventListener('click', save);
    const paste = element('paste');
    if (navigator.clipboard && navigator.clipboard.readText) {
      paste.hidden = false;
      paste.addEventListener('click', () => {
        navigator.clipboard.readText().then(takePasted, () => say(texts.pasteFailed, true));
      });
    }
    show();
    document.documentElement.dataset.ready = 'yes';
  }

  document.documentElement.lang = locale;
  if (locale !== 'en') {
    for (const node of document.querySelectorAll('[data-text]')) node.textContent = texts[node.dataset.text];
  }
  document.title = document.querySelector('h1').textContent;

  let ready;
  window.brisvol = {
    // The table text of `cells` (rows ending in CR LF) under the attributes
    // text `attributes`, flattened as brisvol.ini is.
    convert(cells, attributes) {
      if (!native) throw new Error('brisvol: the converter has not started yet');
      return convert(String(cells), String(attributes === undefined ? '' : attributes));
    },
    ready: new Promise(resolve => { ready = resolve; }),
  };
  const failed = () => {
    say(texts.loadFailed, true);
    document.documentElement.dataset.ready = 'failed';
  };
  try {
    // Emscripten 3.1.6's factory returns the module at once, ready to be
    // called when its `ready` promise resolves.
    BrisvolModule({onAbort: failed}).ready.then(module => { start(module); ready(); }, failed);
  } catch (e) {
    failed();
  }
})();
