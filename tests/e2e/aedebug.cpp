// brisvol-e2e-aedebug.exe: the just-in-time debugger of the test prefix. It
// attaches to nothing and ends at once, so the system's filter answers as on
// a Windows without a debugger.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return 0; }
