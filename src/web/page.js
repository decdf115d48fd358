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
  // The longest string of Chromium's engine (V8), in UTF-16 units: its
  // TextDecoder gives "" for a longer text instead of throwing.
  const kLongestString = 536870888;

  const kTexts = {
    en: {
      title: 'brisvol: cells to an HTML table',
      lead: 'Paste spreadsheet cells into this page (Ctrl+V): the source of an HTML table appears below, ready to copy.',
      unicode: 'Every character is kept: 山田, ①, € and 😀 come back as they went in.',
      cellsLabel: 'Cells',
      cellsNote: 'Rows end in CR LF as in Windows; a text without any CR (from Linux or macOS) ends them in LF.',
      attributesLabel: 'Attributes of the table tag',
      attributesNote: 'Line breaks are removed, as in brisvol.ini: end a line with a space where one is needed. This browser remembers them.',
      tableHeading: 'Table',
      paste: 'Paste',
      copy: 'Copy',
      copyTable: 'Copy as a table',
      save: 'Save',
      offline: 'This page works offline and sends nothing anywhere.',
      empty: 'No cells yet: paste them into this page.',
      counts: (rows, cells, size) => `${Counted(rows, 'row', 'rows')}, ${Counted(cells, 'cell', 'cells')}, ${size}`,
      shown: (shown, size) => `Shown: the first ${shown} of ${size}. Copy and Save take the whole table.`,
      pastedLarge: size => `${size} of cells pasted (too many to show here).`,
      copied: size => `Copied: the table as text, ${size}.`,
      copiedTable: size => `Copied: the table as text and as a table, ${size}.`,
      saved: (name, size) => `Handed to the browser's downloads: ${name}, ${size}.`,
      copyFailed: 'This browser did not allow copying. Select the table below and press Ctrl+C, or use Save.',
      pasteFailed: 'This browser did not allow reading the clipboard: press Ctrl+V instead.',
      noText: 'The clipboard holds no text (only a picture or formatted content): the table shown is kept.',
      noTextGiven: 'The browser gave this page no text from the clipboard: the table shown is kept. Ctrl+V pastes what the clipboard holds.',
      tooLarge: count => `Too large for this browser's memory: cells of ${count} characters. Nothing was converted; paste fewer cells at a time.`,
      tooLargeToCopy: size => `The table (${size}) is longer than this browser can put on the clipboard: the clipboard is left as it was. Paste fewer rows at a time, or try Save.`,
      tooLargeToSave: size => `This browser cannot hold the table (${size}) for a download now: nothing was saved. Save again in a moment, paste fewer rows at a time, or convert the cells with brisvol-pipe.`,
      loadFailed: 'The converter cannot start in this browser (it needs WebAssembly with SIMD).',
      bytes: n => Counted(n, 'byte', 'bytes'),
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
      counts: (rows, cells, size) => `${Format(rows)} 行、${Format(cells)} セル、${size}`,
      shown: (shown, size) => `${size} のうち最初の ${shown} を表示しています。コピーと保存は表全体です。`,
      pastedLarge: size => `${size} のセルを貼り付けました (多すぎるのでここには表示しません)。`,
      copied: size => `表をテキストとしてコピーしました (${size})。`,
      copiedTable: size => `表をテキストと表としてコピーしました (${size})。`,
      saved: (name, size) => `${name} (${size}) をブラウザーのダウンロードに渡しました。`,
      copyFailed: 'このブラウザーではコピーできませんでした。下の表を選択して Ctrl+C を押すか、保存してください。',
      pasteFailed: 'このブラウザーではクリップボードを読めませんでした。Ctrl+V を押してください。',
      noText: 'クリップボードにテキストがありません (画像や書式つきの内容だけです)。表示中の表はそのままです。',
      noTextGiven: 'ブラウザーからクリップボードのテキストを受け取れませんでした。表示中の表はそのままです。Ctrl+V で貼り付けてください。',
      tooLarge: count => `このブラウザーのメモリーには大きすぎます: ${count} 文字のセル。何も変換していません。少しずつ貼り付けてください。`,
      tooLargeToCopy: size => `表 (${size}) はこのブラウザーがクリップボードに渡せる長さを超えています。クリップボードは元のままです。少しずつ貼り付けるか、保存を試してください。`,
      tooLargeToSave: size => `このブラウザーはいま表 (${size}) をダウンロードのために保持できないので、何も保存していません。少し待ってからもう一度保存するか、少しずつ貼り付けるか、brisvol-pipe で変換してください。`,
      loadFailed: 'このブラウザーでは変換を始められません (SIMD つきの WebAssembly が必要です)。',
      bytes: n => `${Format(n)} バイト`,
    },
  };

  const language = (navigator.languages && navigator.languages[0]) || navigator.language || 'en';
  const locale = /^ja\b/i.test(language) ? 'ja' : 'en';
  const texts = kTexts[locale];
  const numbers = new Intl.NumberFormat(locale === 'ja' ? 'ja-JP' : 'en-US');

  function Format(n) {
    return numbers.format(n);
  }

  // A count of things in English: "1 row", "2 rows", "0 rows".
  function Counted(n, one, other) {
    return `${Format(n)} ${n === 1 ? one : other}`;
  }

  function Size(bytes) {
    if (bytes < 1000) return texts.bytes(bytes);
    const [value, unit] = bytes < 1e6 ? [bytes / 1e3, 'KB'] : bytes < 1e9 ? [bytes / 1e6, 'MB'] : [bytes / 1e9, 'GB'];
    return `${new Intl.NumberFormat(locale, {maximumFractionDigits: 1}).format(value)} ${unit}`;
  }

  class TooLarge extends Error {}

  const encoder = new TextEncoder();
  const decoder = new TextDecoder('utf-8', {ignoreBOM: true});
  const element = id => document.getElementById(id);
  const cellsField = element('cells');
  const attributesField = element('attributes');
  const tableView = element('table');
  const counts = element('counts');
  const message = element('message');
  const buttons = ['copy', 'copy-table', 'save'].map(element);

  let module = null;
  // The table on show: a PageTable in the module's memory, and what it holds.
  let current = null;
  // The cells it was made from, for a change of the attributes.
  let cellsText = '';

  function Say(text, alert) {
    message.textContent = text;
    message.classList.toggle('alert', !!alert);
  }

  // Copies `bytes` into the module's memory; 0 when there is no room.
  function Place(bytes) {
    const at = module._malloc(Math.max(bytes.length, 1)) >>> 0;
    if (at !== 0) module.HEAPU8.set(bytes, at);
    return at;
  }

  // Writes the UTF-8 of `text` into the module's memory: room for one byte
  // a unit first, and only where the text goes beyond ASCII three for each
  // unit left (encodeInto never splits a character). Nothing when there is
  // no room.
  function PlaceText(text) {
    let room = Math.max(text.length, 1);
    let at = module._malloc(room) >>> 0;
    if (at === 0) return null;
    let {read, written} = encoder.encodeInto(text, module.HEAPU8.subarray(at, at + room));
    if (read < text.length) {
      room = written + 3 * (text.length - read);
      const grown = module._realloc(at, room) >>> 0;
      if (grown === 0) {
        module._free(at);
        return null;
      }
      at = grown;
      written += encoder.encodeInto(text.slice(read), module.HEAPU8.subarray(at + written, at + room)).written;
    }
    return {at, size: written};
  }

  // A PageTable of the module, made from two Unicode texts, and the size of
  // the cells' UTF-8.
  function MakeTable(cells, attributes, pasted) {
    const attributeBytes = encoder.encode(attributes);
    const cellsIn = PlaceText(cells);
    const attributesAt = cellsIn && Place(attributeBytes);
    const table = attributesAt &&
        module._brisvol_convert(attributesAt, attributeBytes.length, cellsIn.at, cellsIn.size, pasted ? 1 : 0) >>> 0;
    if (cellsIn) module._free(cellsIn.at);
    if (attributesAt) module._free(attributesAt);
    if (!table) throw new TooLarge("brisvol: the table does not fit in this browser's memory");
    return {table, cellsSize: cellsIn.size};
  }

  // The table's bytes, a view of the module's memory until its next call.
  function Bytes(table) {
    const at = module._brisvol_text(table) >>> 0;
    return module.HEAPU8.subarray(at, at + (module._brisvol_size(table) >>> 0));
  }

  // The first bytes of UTF-8 text, cut before a character that would not fit.
  function Beginning(bytes, size) {
    if (bytes.length <= size) return bytes;
    while (size > 0 && (bytes[size] & 0xC0) === 0x80) --size;
    return bytes.subarray(0, size);
  }

  function Convert(cells, attributes) {
    const {table} = MakeTable(cells, attributes, false);
    try {
      return decoder.decode(Bytes(table));
    } finally {
      module._brisvol_free(table);
    }
  }

  function Show() {
    const size = current ? current.size : 0;
    buttons.forEach(button => { button.disabled = !current; });
    if (!current) {
      counts.textContent = texts.empty;
      tableView.textContent = '';
      return;
    }
    counts.textContent = texts.counts(current.rows, current.cells, Size(size));
    const shown = Beginning(Bytes(current.table), kShown);
    tableView.textContent = decoder.decode(shown);
    if (shown.length < size) Say(texts.shown(Size(shown.length), Size(size)));
  }

  function Drop() {
    if (current) module._brisvol_free(current.table);
    current = null;
  }

  // Converts the cells as they were pasted and shows the table.
  function Take(cells) {
    cellsText = cells;
    Say('');
    Drop();
    try {
      const {table, cellsSize} = MakeTable(cells, attributesField.value, true);
      const size = module._brisvol_size(table) >>> 0;
      // UTF-8 has no fewer bytes than UTF-16 units: only a table of more
      // bytes than the longest string is counted, once, here.
      const oneString = size <= kLongestString || Utf16Length(Bytes(table)) <= kLongestString;
      current = {table, cellsSize, size, oneString,
                 rows: module._brisvol_rows(table), cells: module._brisvol_cells(table)};
    } catch (e) {
      if (!(e instanceof TooLarge)) throw e;
      Show();
      return Say(texts.tooLarge(Format(cells.length)), true);
    }
    Show();
  }

  function TakePasted(cells) {
    if (cells === '') return Say(texts.noText, true);
    const echoed = cells.length <= kEchoed;
    cellsField.value = echoed ? cells : '';
    Take(cells);
    if (!echoed && current) Say(texts.pastedLarge(Size(current.cellsSize)) + ' ' + message.textContent);
  }

  // The UTF-16 units of UTF-8 text: one for each byte that begins a
  // character (any but 10xxxxxx), one more for a character of four bytes
  // (11110xxx); "é😀" is 2 + 4 bytes, 1 + 2 units.
  function Utf16Length(bytes) {
    let units = 0;
    for (let at = 0; at < bytes.length; ++at) {
      const byte = bytes[at];
      if ((byte & 0xC0) !== 0x80) units += byte >= 0xF0 ? 2 : 1;
    }
    return units;
  }

  // The whole table as text; nothing, with a message, where this browser
  // cannot make it one string.
  function WholeText() {
    let text = '';
    if (current.oneString) {
      try {
        text = decoder.decode(Bytes(current.table));
      } catch (e) {
        text = '';
      }
    }
    if (text === '') {  // a table is never empty: the engine could not make the string
      Say(texts.tooLargeToCopy(Size(current.size)), true);
      return null;
    }
    return text;
  }

  // Puts the text on the clipboard as text/plain, and with `asTable` also as
  // text/html; the copy event sets the data as it is, in the user's click.
  function Copy(asTable) {
    if (!current.oneString) return Say(texts.tooLargeToCopy(Size(current.size)), true);
    const done = () => Say((asTable ? texts.copiedTable : texts.copied)(Size(current.size)));
    let text = null;
    let fired = false;
    let copied = false;
    // The text is made in the copy event: a click lets the page copy only
    // for a few seconds, which decoding a large table can outlast.
    const onCopy = event => {
      fired = true;
      text = WholeText();
      if (text === null) return;  // the message is said; nothing of the table is set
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
    // The copy event came but could not take the text (out of memory): the
    // clipboard's other way would hold it twice more, as Blobs, and may never answer.
    if (fired) {
      if (text !== null) Say(texts.copyFailed, true);
      return;
    }
    text = WholeText();
    if (text === null) return;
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
    if (!write) return Say(texts.copyFailed, true);
    write.then(done, () => Say(texts.copyFailed, true));
  }

  // Hands the table to the browser's downloads, whose end a page cannot
  // see. Chromium makes a Blob larger than it can hold (500 MiB of Blobs in
  // all) without a word, and then its download never comes: the last byte
  // is read back first, and a Blob that cannot be read is not handed over.
  function Save() {
    const size = Size(current.size);
    const blob = new Blob([Bytes(current.table)], {type: 'text/html;charset=utf-8'});
    blob.slice(-1).arrayBuffer().then(() => {
      const url = URL.createObjectURL(blob);
      const link = document.createElement('a');
      link.href = url;
      link.download = kSaveName;
      document.body.append(link);
      link.click();
      link.remove();
      setTimeout(() => URL.revokeObjectURL(url), 60000);
      Say(texts.saved(kSaveName, size));
    }, () => Say(texts.tooLargeToSave(size), true));
  }

  function LoadAttributes() {
    try {
      return localStorage.getItem(kStoredAttributes) || '';
    } catch (e) {
      return '';  // storage refused (private mode, file pages in some browsers)
    }
  }

  function StoreAttributes(text) {
    try {
      localStorage.setItem(kStoredAttributes, text);
    } catch (e) {
      // the attributes then last as long as the page
    }
  }

  function Start(loaded) {
    module = loaded;
    attributesField.value = LoadAttributes();
    document.addEventListener('paste', event => {
      if (event.target === attributesField) return;  // typed into the attributes as text
      event.preventDefault();
      TakePasted(event.clipboardData ? event.clipboardData.getData('text/plain') : '');
    });
    // A typed text: the field's value ends its rows in LF alone.
    cellsField.addEventListener('input', () => Take(cellsField.value));
    let pending = 0;
    attributesField.addEventListener('input', () => {
      StoreAttributes(attributesField.value);
      clearTimeout(pending);
      pending = setTimeout(() => Take(cellsText), cellsText.length > kEchoed ? 300 : 0);
    });
    element('copy').addEventListener('click', () => Copy(false));
    element('copy-table').addEventListener('click', () => Copy(true));
    element('save').addEventListener('click', Save);
    const paste = element('paste');
    if (navigator.clipboard && navigator.clipboard.readText) {
      paste.hidden = false;
      paste.addEventListener('click', () => {
        // Opened from disk, Chromium may give the button "" whatever the clipboard holds.
        navigator.clipboard.readText().then(text => text ? TakePasted(text) : Say(texts.noTextGiven, true),
                                            () => Say(texts.pasteFailed, true));
      });
    }
    Show();
    document.documentElement.dataset.ready = 'yes';
  }

  document.documentElement.lang = locale;
  document.title = texts.title;
  for (const node of document.querySelectorAll('[data-text]')) node.textContent = texts[node.dataset.text];

  let ready;
  window.brisvol = {
    // The table text of `cells` (rows ending in CR LF) under the attributes
    // text `attributes`, flattened as brisvol.ini is.
    // No attributes (undefined) means none: "<table >".
    convert(cells, attributes) {
      if (typeof cells !== 'string') throw new TypeError('brisvol.convert: cells must be a string');
      if (attributes !== undefined && typeof attributes !== 'string') {
        throw new TypeError('brisvol.convert: attributes must be a string, or omitted');
      }
      if (!module) throw new Error('brisvol: the converter has not started yet');
      return Convert(cells, attributes === undefined ? '' : attributes);
    },
    ready: new Promise(resolve => { ready = resolve; }),
  };
  const failed = () => {
    Say(texts.loadFailed, true);
    document.documentElement.dataset.ready = 'failed';
  };
  try {
    // The factory of this emscripten gives the module, which is ready when its promise resolves.
    BrisvolModule({onAbort: failed}).ready.then(loaded => { Start(loaded); ready(); }, failed);
  } catch (e) {
    failed();
  }
})();
