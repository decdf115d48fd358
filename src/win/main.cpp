// brisvol.exe: one conversion run per start, then the process ends.
#include <windows.h>

#include "run/run.h"
#include "win/win_system.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  brisvol::WinSystem system(instance);
  ExitProcess(static_cast<UINT>(brisvol::RunConversion(system)));
}
