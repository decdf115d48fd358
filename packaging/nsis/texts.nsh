; The installer's own texts, in English and Japanese, the languages of its
; pages (NSIS picks the one of the system's UI language, else English).
; UTF-8; the script includes it as such.

LangString InUse ${LANG_ENGLISH} "$Held is in use: brisvol is running (perhaps \
  showing a message box), or another program has the file open.$\r$\n$\r$\nClose \
  it, then click Retry. Cancel ends here, and nothing is changed."
LangString InUse ${LANG_JAPANESE} "$Held は使用中です。brisvol が実行中 (メッセージ \
  ボックスを表示中など) か、別のプログラムがこのファイルを開いています。$\r$\n$\r$\n\
  それを閉じてから [再試行] をクリックしてください。[キャンセル] をクリックすると、\
  何も変更せずに終了します。"

LangString NotChanged ${LANG_ENGLISH} "$Held is in use: brisvol is running, or \
  another program has the file open. Nothing was changed; close it and run this again."
LangString NotChanged ${LANG_JAPANESE} "$Held は使用中です (brisvol が実行中か、別の\
  プログラムがこのファイルを開いています)。何も変更していません。それを閉じてから、\
  もう一度実行してください。"

LangString Left ${LANG_ENGLISH} "$Held could not be removed: it is in use. Close it \
  and uninstall brisvol again; it stays registered until then."
LangString Left ${LANG_JAPANESE} "$Held は使用中のため削除できませんでした。それを閉じて\
  から、もう一度 brisvol をアンインストールしてください。それまで brisvol の登録は残り\
  ます。"

; The folder page when brisvol is installed already.
LangString UpdateText ${LANG_ENGLISH} "brisvol $PreviousVersion is installed in the \
  folder below. Setup will update it to ${VERSION}: the programs and the README are \
  replaced, and your brisvol.ini is kept as it is. Click Update to start."
LangString UpdateText ${LANG_JAPANESE} "brisvol $PreviousVersion が次のフォルダーに\
  インストールされています。セットアップはこれを ${VERSION} に更新します。プログラムと \
  README は置き換えられ、brisvol.ini はそのまま残ります。[更新] をクリックすると開始し\
  ます。"
LangString UpdateSubtitle ${LANG_ENGLISH} "Setup will update brisvol $PreviousVersion \
  to ${VERSION}."
LangString UpdateSubtitle ${LANG_JAPANESE} "brisvol $PreviousVersion を ${VERSION} に\
  更新します。"
LangString UpdateButton ${LANG_ENGLISH} "&Update"
LangString UpdateButton ${LANG_JAPANESE} "更新(&U)"
LangString UpdatedText ${LANG_ENGLISH} "brisvol has been updated from \
  $PreviousVersion to ${VERSION}, and your brisvol.ini kept.$\r$\n$\r$\nClick \
  Finish to close Setup."
LangString UpdatedText ${LANG_JAPANESE} "brisvol を $PreviousVersion から ${VERSION} \
  に更新しました。brisvol.ini はそのまま残っています。$\r$\n$\r$\n[完了] をクリック\
  してセットアップを終了してください。"
