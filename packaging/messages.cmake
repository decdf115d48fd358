# Every text of src/texts.h in English, for the table of messages in the
# Windows README (cmake/readme-windows.cmake makes it). One entry per text,
# by its name in src/texts.h; a text there without an entry here fails the
# build. A message entry says what it means and what to do (the class its box
# names is the one beside the text in src/texts.h); DETAIL is what its "%s"
# shows in the example box.
#
# brisvol_text(NAME TITLE|FIRST_LINE|UNSHOWN MEANING text)
# brisvol_text(NAME [DETAIL text] MEANING text ADVICE text)
# brisvol_startup_box(TITLE title TEXT text MEANING text ADVICE text), once

brisvol_text(kReportTitle TITLE MEANING "Application error")
brisvol_text(kReportFormat FIRST_LINE
  MEANING "CLASS occurred in module brisvol.exe at ADDRESS.")

brisvol_text(kOutOfMemory
  MEANING "There was not enough memory for the conversion. The clipboard keeps
what it held."
  ADVICE "Close other programs and run brisvol again, or convert fewer cells
at a time.")

brisvol_text(kWindowClass UNSHOWN
  MEANING "The window class could not be created. This happens only while
brisvol starts, and then the box \"Runtime error 217\" below is shown instead.")

brisvol_text(kFileOpen DETAIL "C:\\Tools\\brisvol\\brisvol.ini"
  MEANING "The file brisvol.ini beside brisvol.exe exists but cannot be opened:
another program holds it open for writing, or you may not read it. The
clipboard was not touched."
  ADVICE "Save and close brisvol.ini in the program that has it open (or
close that program), make sure you may read the file, and run brisvol again.")

brisvol_text(kFileRead DETAIL "C:\\Tools\\brisvol\\brisvol.ini"
  MEANING "brisvol.ini was opened but could not be read, for example from a
network folder that went away. The clipboard was not touched."
  ADVICE "Make sure the file can be read (copy it to a local folder together
with brisvol.exe), and run brisvol again.")

brisvol_text(kClipboardOpen
  MEANING "The clipboard cannot be opened: another program holds it open (a
clipboard manager, a remote-desktop or virtual-machine window, a program that
is copying). The clipboard keeps what it held."
  ADVICE "Wait a moment and run brisvol again; if it keeps happening, close
the program that holds the clipboard.")

brisvol_text(kClipboardSet
  MEANING "Windows did not take the table onto the clipboard. The clipboard is
empty now."
  ADVICE "Copy the cells again and run brisvol again; if it keeps happening,
close clipboard tools or restart Windows.")

brisvol_text(kClipboardChanged
  MEANING "The clipboard changed while brisvol converted it: another program
put something new on it. brisvol wrote nothing, and the newer contents stay
as they are."
  ADVICE "Nothing is lost. Copy the cells again if you still want their table,
and run brisvol again.")

# The box of a failure while brisvol starts, before it converts; its text is
# the program's own (src/run/report.cpp), in English on every Windows.
brisvol_startup_box(TITLE "Error" TEXT "Runtime error 217 at XXXXXXXX"
  MEANING "brisvol could not start: Windows could not give it the window or
the memory it needs to begin. Nothing was read or changed."
  ADVICE "Close other programs (or sign out and in again) and run brisvol
again.")

# The words of each message box's text, each with its English, so that a
# reader who cannot read Japanese can tell the boxes apart at a glance (three
# share the class Exception, and two of those begin with the same word). The
# words, run together, must give the text (spaces aside; "%s" stands for the
# DETAIL), or the build fails.
#
# brisvol_gloss(NAME WORD english [WORD english ...])
brisvol_gloss(kOutOfMemory メモリ memory が "(subject)" 足りません "is not enough")
brisvol_gloss(kFileOpen ファイル file %s "(its path)" は "(topic)"
  開けません "cannot be opened")
brisvol_gloss(kFileRead ファイル file %s "(its path)" を "(object)"
  読み込めません "cannot be read")
brisvol_gloss(kClipboardOpen クリップボード clipboard を "(object)" 開く open
  ことができません "cannot")
brisvol_gloss(kClipboardSet クリップボード clipboard に onto テキスト text
  を "(object)" 設定できません "cannot set")
brisvol_gloss(kClipboardChanged 変換中 "during the conversion" に "(time)"
  クリップボード clipboard の "'s" 内容 contents が "(subject)" 変わりました changed)
