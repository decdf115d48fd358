// The page around the WebAssembly module: the pasted text in, the table out.
// The texts are Unicode; the module converts their UTF-8 bytes. The same
// script runs twice: on the page, and as the page's worker, which converts
// what is pasted while the page stays responsive.
(function () {
  'use strict';

  // Tables larger than this show only their beginning; Copy and Save take
  // the whole table from the worker.
  const kShown = 256 * 1024;
  // Pasted texts larger than this are not put into the cells field.
  const kEchoed = 1024 * 1024;
  // The page hands the cells to the worker this many units at a time, a
  // task each (one copy of 8 MB, some milliseconds), and the worker places
  // them in its memory as many at a time, telling the page how far it is
  // for texts larger than that.
  const kPlaced = 4 * 1024 * 1024;
  // The preview renders this many rows of the shown beginning at most.
  const kPreviewRows = 100;
  // The preview's document before its table: no style, as the frame keeps
  // the page's policy, and the page's light or dark scheme.
  const kPreviewHead = '<!DOCTYPE html><meta name="color-scheme" content="light dark">';
  // The end of every row block; no cell holds CR LF.
  const kRowEnd = '\r\n</tr>\r\n';
  const kStoredAttributes = 'brisvol.attributes';
  // The checkboxes that this browser remembers, under these keys, and how
  // each is before it remembers anything.
  const kChoices = [
    {id: 'preview', key: 'brisvol.preview', checked: true},
    {id: 'header', key: 'brisvol.header', checked: false},
    {id: 'escape', key: 'brisvol.escape', checked: false},
  ];
  const kSaveName = 'table.html';
  // The longest string of Chromium's engine (V8), in UTF-16 units: its
  // TextDecoder gives "" for a longer text instead of throwing.
  const kLongestString = 536870888;

  // The texts of the page. The English of the fixed ones is the page's own
  // HTML, each element naming its text in data-text; `en` holds only the
  // English of what the script says, `ja` everything.
  const kTexts = {
    en: {
      empty: 'No cells yet: paste them into this page.',
      converting: done => `Converting the cells: ${done}`,
      counts: (rows, cells, size) => `${counted(rows, 'row', 'rows')}, ${counted(cells, 'cell', 'cells')}, ${size}`,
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
      stopped: 'The converter stopped in this browser: reload the page to convert again.',
      bytes: n => counted(n, 'byte', 'bytes'),
    },
    ja: {
      title: 'brisvol: セルを HTML の表に',
      lead: 'スプレッドシートのセルをこのページに貼り付けると (Ctrl+V)、HTML の表とそのソースが表示され、そのままコピーできます。',
      unicode: 'どの文字もそのまま残ります: 山田、①、€、😀 は入れたとおりに戻ります。',
      cellsLabel: 'セル',
      cellsNote: '行の終わりは Windows と同じ CR LF です。CR をひとつも含まないテキスト (Linux や macOS から) では LF です。',
      attributesLabel: 'table タグの属性',
      attributesNote: 'brisvol.ini と同じく改行は取り除かれます。空白が必要な行末には空白を入れてください。このブラウザーが覚えておきます。',
      headerLabel: '最初の行を見出しセル (th) にする',
      escapeLabel: 'セルの &、<、>、" を文字参照にする',
      optionsNote: 'どちらもオフなら、表は brisvol.exe が作るものと同じです。このブラウザーが覚えておきます。',
      tableHeading: '表',
      previewLabel: 'はじめの行を表として表示する',
      paste: '貼り付け',
      copy: 'コピー',
      copyTable: '表としてコピー',
      save: '保存',
      offline: 'このページはオフラインで動き、どこにも何も送りません。',
      empty: 'まだセルがありません。このページに貼り付けてください。',
      converting: done => `セルを変換しています: ${done}`,
      counts: (rows, cells, size) => `${format(rows)} 行、${format(cells)} セル、${size}`,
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
      stopped: 'このブラウザーで変換が止まりました。もう一度変換するにはページを再読み込みしてください。',
      bytes: n => `${format(n)} バイト`,
    },
  };

  const language = (navigator.languages && navigator.languages[0]) || navigator.language || 'en';
  const locale = /^ja\b/i.test(language) ? 'ja' : 'en';
  const texts = kTexts[locale];
  const numbers = new Intl.NumberFormat(locale === 'ja' ? 'ja-JP' : 'en-US');

  function format(n) {
    return numbers.format(n);
  }

  // A count of things in English: "1 row", "2 rows", "0 rows".
  function counted(n, one, other) {
    return `${format(n)} ${n === 1 ? one : other}`;
  }

  function formatSize(bytes) {
    if (bytes < 1000) return texts.bytes(bytes);
    const [value, unit] = bytes < 1e6 ? [bytes / 1e3, 'KB'] : bytes < 1e9 ? [bytes / 1e6, 'MB'] : [bytes / 1e9, 'GB'];
    return `${new Intl.NumberFormat(locale, {maximumFractionDigits: 1}).format(value)} ${unit}`;
  }

  class TooLarge extends Error {}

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

  // The conversion over one instance of the module: the page's own, for
  // brisvol.convert, and the worker's, for what is pasted.
  class Converter {
    constructor(module) {
      this.native = wrapModule(module);
      this.encoder = new TextEncoder();
      this.decoder = new TextDecoder('utf-8', {ignoreBOM: true});
    }

    // Writes the UTF-8 of `text` into the module's memory, kPlaced units at
    // a time, telling `progress` the share done: room for one byte a unit
    // first, and only where the text goes beyond ASCII three for each unit
    // left (encodeInto never splits a character, and no piece ends between
    // the two units of one). Throws TooLarge when there is no room.
    placeText(text, progress) {
      const native = this.native;
      let room = Math.max(text.length, 1);
      let at = native.malloc(room);
      if (at === 0) throw new TooLarge();
      let read = 0;
      let written = 0;
      while (read < text.length) {
        let end = Math.min(read + kPlaced, text.length);
        if (end < text.length && (text.charCodeAt(end - 1) & 0xFC00) === 0xD800) --end;
        const piece = this.encoder.encodeInto(text.slice(read, end), native.memory().subarray(at + written, at + room));
        read += piece.read;
        written += piece.written;
        if (read < end) {
          room = written + 3 * (text.length - read);
          const grown = native.realloc(at, room);
          if (grown === 0) {
            native.free(at);
            throw new TooLarge();
          }
          at = grown;
        }
        if (progress) progress(read / text.length);
      }
      return {at, size: written};
    }

    // Calls `use` with the UTF-8 of `text` placed in the module's memory,
    // and frees it again.
    withPlaced(text, progress, use) {
      const placed = this.placeText(text, progress);
      try {
        return use(placed);
      } finally {
        this.native.free(placed.at);
      }
    }

    // A PageTable of the module made from two Unicode texts, its cells
    // written as `options` ({header, escape}) says, and the size of the
    // cells' UTF-8.
    makeTable(cells, attributes, pasted, options, progress) {
      return this.withPlaced(cells, progress, cellsIn => this.withPlaced(attributes, null, attributesIn => {
        const table = this.native.convert(attributesIn.at, attributesIn.size, cellsIn.at, cellsIn.size, pasted ? 1 : 0,
                                          options.header ? 1 : 0, options.escape ? 1 : 0);
        if (table === 0) throw new TooLarge();
        return {table, cellsSize: cellsIn.size};
      }));
    }

    // The table's bytes, a view of the module's memory until its next call.
    bytes(table) {
      const at = this.native.text(table);
      return this.native.memory().subarray(at, at + this.native.size(table));
    }

    // The table text of cells whose rows end in CR LF.
    convert(cells, attributes, options) {
      const {table} = this.makeTable(cells, attributes, false, options, null);
      try {
        return this.decoder.decode(this.bytes(table));
      } finally {
        this.native.freeTable(table);
      }
    }
  }

  // The UTF-16 units of UTF-8 text: one for each byte that begins a
  // character (any but 10xxxxxx), one more for a character of four bytes
  // (11110xxx); "é😀" is 2 + 4 bytes, 1 + 2 units.
  function utf16Length(bytes) {
    let units = 0;
    for (let at = 0; at < bytes.length; ++at) {
      const byte = bytes[at];
      if ((byte & 0xC0) !== 0x80) units += byte >= 0xF0 ? 2 : 1;
    }
    return units;
  }

  // The first bytes of UTF-8 text, cut before a character that would not fit.
  function beginning(bytes, size) {
    if (bytes.length <= size) return bytes;
    while (size > 0 && (bytes[size] & 0xC0) === 0x80) --size;
    return bytes.subarray(0, size);
  }

  // The worker: converts the pasted cells that the page sends, one request
  // after another, and keeps the newest table for Copy and Save. Every
  // answer names the request it answers.
  function serveThePage() {
    let converter = null;
    let table = null;  // {id, table}
    let pieces = {call: 0, texts: []};  // the cells handed over for a conversion
    const started = BrisvolModule({onAbort: () => postMessage({kind: 'failed'})}).ready
        .then(module => { converter = new Converter(module); });
    const drop = () => {
      if (table) converter.native.freeTable(table.table);
      table = null;
    };
    const held = id => table && table.id === id;
    const answers = {
      start() {
        return {kind: 'ready'};
      },
      piece({call, text}) {
        if (call !== pieces.call) pieces = {call, texts: []};
        pieces.texts.push(text);
      },
      convert({call: id, attributes, options}) {
        const cells = pieces.call === id ? pieces.texts.join('') : '';
        pieces = {call: 0, texts: []};
        drop();
        // A progress message for each hundredth, not for each piece.
        let told = 0;
        const progress = done => {
          const hundredths = Math.floor(done * 100);
          if (hundredths > told) postMessage({kind: 'progress', call: id, done: (told = hundredths) / 100});
        };
        let made;
        try {
          made = converter.makeTable(cells, attributes, true, options, cells.length > kPlaced ? progress : null);
        } catch (e) {
          if (!(e instanceof TooLarge)) throw e;
          return {kind: 'tooLarge'};
        }
        table = {id, table: made.table};
        const native = converter.native;
        const bytes = converter.bytes(made.table);
        const shown = beginning(bytes, kShown);
        // UTF-8 has no fewer bytes than UTF-16 units: only a table of more
        // bytes than the longest string is counted, once, here.
        const oneString = bytes.length <= kLongestString || utf16Length(bytes) <= kLongestString;
        return {kind: 'table', cellsSize: made.cellsSize, size: bytes.length, rows: native.rows(made.table),
                cells: native.cells(made.table), shown: converter.decoder.decode(shown), shownSize: shown.length,
                oneString};
      },
      // A copy of the table's bytes, handed over (not copied again) to the
      // page, which decodes it in its copy event.
      bytes({table: id}) {
        if (!held(id)) return {kind: 'gone'};
        const bytes = converter.bytes(table.table).slice();
        return {kind: 'bytes', bytes, transfer: [bytes.buffer]};
      },
      blob({table: id}) {
        if (!held(id)) return {kind: 'gone'};
        return {kind: 'blob', blob: new Blob([converter.bytes(table.table)], {type: 'text/html;charset=utf-8'})};
      },
    };
    // A call that fails (the module did not start, or an answer threw) is
    // answered as failed.
    let queue = started;
    onmessage = ({data}) => {
      queue = queue.then(() => {
        const {transfer = [], ...answer} = answers[data.kind](data) || {};
        if (answer.kind) postMessage({call: data.call, ...answer}, transfer);
      }).catch(() => postMessage({call: data.call, kind: 'failed'}));
    };
  }

  if (typeof document === 'undefined') return serveThePage();

  // This script as the page holds it, the module's code before it: the
  // worker runs the same text.
  const ownScript = document.currentScript.textContent;

  const element = id => document.getElementById(id);
  const cellsField = element('cells');
  const attributesField = element('attributes');
  const resultSection = element('result');
  const tableView = element('table');
  const counts = element('counts');
  const progressBar = element('progress');
  const message = element('message');
  const previewChoice = element('preview');
  const cellOptions = () => ({header: element('header').checked, escape: element('escape').checked});
  const buttons = ['copy', 'copy-table', 'save'].map(element);
  const percent = new Intl.NumberFormat(locale, {style: 'percent'});

  let pageConverter = null;  // for brisvol.convert, which answers at once
  let worker = null;
  // The table on show, held by the worker: the number of the call that made
  // it, and its counts.
  let current = null;
  // The cells it was made from, for a change of the attributes.
  let cellsText = '';
  // The preview's table: the start tag and the first rows of the table.
  let previewTable = '';
  // The call of the newest conversion asked for.
  let newest = 0;

  // Sends `request` to the worker as the call of that number (from
  // ++calls); resolves with its answer, and calls `progress` with each share
  // of the work it reports on the way.
  let calls = 0;
  const waiting = new Map();
  function ask(call, request, progress) {
    worker.postMessage({call, ...request});
    return new Promise((resolve, reject) => waiting.set(call, {resolve, reject, progress}));
  }

  // The worker failed where nothing of the page can: every call under way
  // ends with it.
  class Stopped extends Error {}

  function hear({data}) {
    if (data.kind === 'failed' && !data.call) return stop();  // the module aborted
    const waiter = waiting.get(data.call);
    if (!waiter) return;
    if (data.kind === 'progress') return waiter.progress && waiter.progress(data.done);
    waiting.delete(data.call);
    return data.kind === 'failed' ? waiter.reject(new Stopped()) : waiter.resolve(data);
  }

  function stop() {
    for (const waiter of waiting.values()) waiter.reject(new Stopped());
    waiting.clear();
    failed();
  }

  // The section says it is busy while the worker works for it; the tests
  // wait for that to end.
  let working = 0;
  async function whileWorking(work) {
    resultSection.setAttribute('aria-busy', String(++working > 0));
    try {
      return await work();
    } catch (e) {
      if (!(e instanceof Stopped)) throw e;
      failed();
    } finally {
      resultSection.setAttribute('aria-busy', String(--working > 0));
    }
  }

  function say(text, alert) {
    message.textContent = text;
    message.classList.toggle('alert', !!alert);
  }

  function showProgress(done) {
    progressBar.hidden = done === null;
    if (done === null) return;
    progressBar.value = done;
    counts.textContent = texts.converting(percent.format(done));
  }

  // Shows the current table: its counts and `shown`, the text of its first
  // `shownSize` bytes.
  function show(shown, shownSize) {
    buttons.forEach(button => { button.disabled = !current; });
    showProgress(null);
    previewTable = current ? previewOf(shown) : '';
    showPreview();
    if (!current) {
      counts.textContent = texts.empty;
      tableView.textContent = '';
      return;
    }
    counts.textContent = texts.counts(current.rows, current.cells, formatSize(current.size));
    tableView.textContent = shown;
    if (shownSize < current.size) say(texts.shown(formatSize(shownSize), formatSize(current.size)));
  }

  // The start tag and the first kPreviewRows rows of the shown beginning of
  // a table, closed again: the whole table where it has no more rows.
  function previewOf(shown) {
    let end = shown.indexOf('\r\n') + 2;
    for (let rows = 0; rows < kPreviewRows; ++rows) {
      const at = shown.indexOf(kRowEnd, end);
      if (at < 0) break;
      end = at + kRowEnd.length;
    }
    return shown.slice(0, end) + '</table>';
  }

  // The preview renders the cells as HTML in a frame whose sandbox lets
  // nothing in it run, submit or navigate the page, under the page's policy,
  // which loads nothing from anywhere. A new frame each time: Chromium 156
  // lays out no document that a change of srcdoc brings into a sandboxed
  // frame (seen headless).
  function showPreview() {
    const shown = element('preview-frame');
    const frame = shown.cloneNode(false);
    frame.hidden = !previewChoice.checked || !previewTable;
    frame.srcdoc = frame.hidden ? '' : kPreviewHead + previewTable;
    shown.replaceWith(frame);
  }

  // Converts the cells as they were pasted and shows the table once the
  // worker has made it; a newer conversion asked for meanwhile wins.
  function take(cells, echoed = true) {
    cellsText = cells;
    current = null;
    const call = newest = ++calls;
    buttons.forEach(button => { button.disabled = true; });
    if (cells.length > kPlaced) showProgress(0);
    return whileWorking(async () => {
      for (let at = 0; at < cells.length; at += kPlaced) {
        if (at > 0) await new Promise(resolve => setTimeout(resolve));
        if (call !== newest) return;  // a newer conversion is on its way
        worker.postMessage({kind: 'piece', call, text: cells.slice(at, at + kPlaced)});
      }
      const answer = await ask(call, {kind: 'convert', attributes: attributesField.value, options: cellOptions()},
                               cells.length > kPlaced ? showProgress : null);
      if (call !== newest) return;
      say('');
      if (answer.kind === 'tooLarge') {
        show();
        return say(texts.tooLarge(format(cells.length)), true);
      }
      current = {call, size: answer.size, rows: answer.rows, cells: answer.cells, oneString: answer.oneString};
      show(answer.shown, answer.shownSize);
      if (!echoed) say(texts.pastedLarge(formatSize(answer.cellsSize)) + ' ' + message.textContent);
    });
  }

  function takePasted(cells) {
    if (cells === '') return say(texts.noText, true);
    const echoed = cells.length <= kEchoed;
    cellsField.value = echoed ? cells : '';
    take(cells, echoed);
  }

  // Puts the whole table on the clipboard as text/plain, and with `asTable`
  // also as text/html. A table longer than the engine's longest string is
  // refused before anything is decoded: Chromium's decoder would give "" and
  // the clipboard would lose what it held. The worker hands over the bytes;
  // the copy event decodes them and sets the text as it is, while the
  // user's click still lets the page copy.
  function copy(asTable) {
    const table = current;
    if (!table.oneString) return say(texts.tooLargeToCopy(formatSize(table.size)), true);
    return whileWorking(async () => {
      const answer = await ask(++calls, {kind: 'bytes', table: table.call});
      if (answer.kind === 'gone') return;
      const done = () => say((asTable ? texts.copiedTable : texts.copied)(formatSize(table.size)));
      // The whole text; null, with the message said, where this browser
      // cannot make it one string (a table is never empty).
      const wholeText = () => {
        let text = '';
        try {
          text = pageConverter.decoder.decode(answer.bytes);
        } catch (e) {
          text = '';
        }
        if (text === '') say(texts.tooLargeToCopy(formatSize(table.size)), true);
        return text || null;
      };
      let text = null;
      let fired = false;
      let copied = false;
      const onCopy = event => {
        fired = true;
        text = wholeText();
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
        if (text !== null) say(texts.copyFailed, true);
        return;
      }
      text = wholeText();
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
      if (!write) return say(texts.copyFailed, true);
      return write.then(done, () => say(texts.copyFailed, true));
    });
  }

  // Hands the table to the browser's downloads, whose end a page cannot
  // see. Chromium makes a Blob larger than it can hold (500 MiB of Blobs in
  // all) without a word, and then its download never comes: the last byte
  // is read back first, and a Blob that cannot be read is not handed over.
  function save() {
    const table = current;
    return whileWorking(async () => {
      const answer = await ask(++calls, {kind: 'blob', table: table.call});
      if (answer.kind === 'gone') return;
      const size = formatSize(table.size);
      try {
        await answer.blob.slice(-1).arrayBuffer();
      } catch (e) {
        return say(texts.tooLargeToSave(size), true);
      }
      const url = URL.createObjectURL(answer.blob);
      const link = document.createElement('a');
      link.href = url;
      link.download = kSaveName;
      document.body.append(link);
      link.click();
      link.remove();
      setTimeout(() => URL.revokeObjectURL(url), 60000);
      say(texts.saved(kSaveName, size));
    });
  }

  // What this browser remembers under `key`; `fallback` where it has nothing.
  function remembered(key, fallback) {
    try {
      const value = localStorage.getItem(key);
      return value === null ? fallback : value;
    } catch (e) {
      return fallback;  // storage refused (private mode, file pages in some browsers)
    }
    return text;
  }

  function remember(key, value) {
    try {
      localStorage.setItem(key, value);
    } catch (e) {
      // the setting then lasts as long as the page
    }
  }

  function listen() {
    attributesField.value = remembered(kStoredAttributes, '');
    // A new setting converts the cells again; a large text once the typing pauses.
    let pending = 0;
    const retake = () => {
      clearTimeout(pending);
      if (cellsText.length <= kEchoed) return take(cellsText);
      pending = setTimeout(() => take(cellsText, false), 300);
    };
    for (const {id, key, checked} of kChoices) {
      const box = element(id);
      box.checked = remembered(key, checked ? 'yes' : 'no') === 'yes';
      box.addEventListener('change', () => {
        remember(key, box.checked ? 'yes' : 'no');
        return box === previewChoice ? showPreview() : retake();
      });
    }
    document.addEventListener('paste', event => {
      if (event.target === attributesField) return;  // typed into the attributes as text
      event.preventDefault();
      takePasted(event.clipboardData ? event.clipboardData.getData('text/plain') : '');
    });
    // A typed text: the field's value ends its rows in LF alone.
    cellsField.addEventListener('input', () => take(cellsField.value));
    attributesField.addEventListener('input', () => {
      remember(kStoredAttributes, attributesField.value);
      retake();
    });
    element('copy').addEventListener('click', () => copy(false));
    element('copy-table').addEventListener('click', () => copy(true));
    element('save').addEventListener('click', save);
    const paste = element('paste');
    if (navigator.clipboard && navigator.clipboard.readText) {
      paste.hidden = false;
      paste.addEventListener('click', () => {
        // Opened from disk, Chromium may give the button "" whatever the clipboard holds.
        navigator.clipboard.readText().then(text => text ? takePasted(text) : say(texts.noTextGiven, true),
                                            () => say(texts.pasteFailed, true));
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
    // text `attributes`, flattened as brisvol.ini is, its cells written as
    // `options` says: {header: true} for the first row as header cells,
    // {escape: true} for & < > " as character references.
    // No attributes (undefined) means none: "<table >"; no options, both off.
    convert(cells, attributes, options) {
      if (typeof cells !== 'string') throw new TypeError('brisvol.convert: cells must be a string');
      if (attributes !== undefined && typeof attributes !== 'string') {
        throw new TypeError('brisvol.convert: attributes must be a string, or omitted');
      }
      if (options !== undefined && (typeof options !== 'object' || options === null ||
          Object.entries(options).some(([key, value]) => !['header', 'escape'].includes(key) || typeof value !== 'boolean'))) {
        throw new TypeError('brisvol.convert: options must be an object of the booleans header and escape, or omitted');
      }
      if (!pageConverter) throw new Error('brisvol: the converter has not started yet');
      return pageConverter.convert(cells, attributes === undefined ? '' : attributes, options || {});
    },
    ready: new Promise(resolve => { ready = resolve; }),
  };
  // Says that the converter cannot start, or, once it has, that it stopped.
  function failed() {
    const started = document.documentElement.dataset.ready === 'yes';
    say(started ? texts.stopped : texts.loadFailed, true);
    if (!started) document.documentElement.dataset.ready = 'failed';
    buttons.forEach(button => { button.disabled = true; });
  }
  try {
    worker = new Worker(URL.createObjectURL(new Blob([ownScript], {type: 'text/javascript'})));
    worker.onmessage = hear;
    worker.onerror = stop;
    // Emscripten 3.1.6's factory returns the module at once, ready to be
    // called when its `ready` promise resolves.
    const pageModule = BrisvolModule({onAbort: failed}).ready;
    Promise.all([pageModule, ask(++calls, {kind: 'start'})]).then(([module]) => {
      pageConverter = new Converter(module);
      listen();
      ready();
    }, failed);
  } catch (e) {
    failed();
  }
})();
