// brisvol.exe: one conversion run per start, then the process ends.
#include <windows.h>

#include "run/run.h"
#include "win/win_system.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  // A failure is offered to UnhandledExceptionFilter before the program's
  // own report; without a debugger the filter must answer at once instead
  // of showing the system's application error box first.
  SetErrorMode(SetErrorMode(0) | SEM_NOGPFAULTERRORBOX);
  brisvol::WinSystem system(instance);
  ExitProcess(static_cast<UINT>(brisvol::RunConversion(system)));
}
