#pragma once
// RunProgram: the one way the system starts another program (a browser for a URL, the
// Explorer for a folder, Kitloader, RegSvr32, a downloaded installer). It starts through
// the shell (Windows 2000 and later) or CreateProcessW, can wait with a time-out and a
// cancel event while keeping the calling thread's windows alive, reports why a start
// failed, and logs every step under the trace scope "RunProgram". Around it sit the
// three ways of registering a COM library (in process, RegSvr32, Kitloader) and two
// small functions on command lines and file names.
//
// Threading: any thread. While RunProgram waits with message pumping, the calling
// thread's windows keep receiving their messages, so the caller may be re-entered from
// its own message handlers during the wait. The cancel event is how another thread
// stops a wait.

#include <windows.h>

#include "core/OVString.h"

// Starts file (a program, document or URL) with parameters. show: a normal window (false:
// hidden, and the shell shows no error dialogs of its own). wait: until the program ends;
// pumpMessages: dispatch the thread's queued messages while waiting. exitCode (may be
// null) is -1 until the program ends by itself, then its exit code. priorityClass goes
// to SetPriorityClass unless it is 0 or NORMAL_PRIORITY_CLASS. showErrors: a message box
// when the start fails. timeoutMs > 0 ends a wait after that long, cancelEvent (may be
// null) when signalled; either ends the program by force. verb: the shell verb, empty
// for the default.
// True when the program started and, when waiting, ended by itself (also when the shell
// handled the file without a process); false when it did not start or the wait ended by
// time-out, cancel or a wait failure.
bool RunProgram(const OVString& file, const OVString& parameters, bool show, bool wait, bool pumpMessages,
                DWORD* exitCode, int priorityClass, bool showErrors, int timeoutMs, HANDLE cancelEvent,
                const OVString& verb);
// RunProgram with wait set.
bool RunProgramAndWait(const OVString& file, const OVString& parameters, bool show, bool pumpMessages, DWORD* exitCode,
                       int priorityClass, bool showErrors, int timeoutMs, HANDLE cancelEvent, const OVString& verb);

// folder + fileName when folder is a full path and fileName is not empty; "" otherwise. A
// program named below an empty or relative folder would be looked for in the current
// folder and along the search path, and whatever program of that name lies there would run.
OVString GetProgramInFolder(const OVString& folder, const OVString& fileName);

// Runs "Kitloader.exe" from the program folder with parameters, its window shown, a
// failed start shown in a message box; waits for it when asked. True as RunProgram.
bool RunKitloader(const OVString& parameters, bool wait);
// Registers (or unregisters) a COM library through Kitloader ("/RegDLL " or "/UnRegDLL "
// and the path), waiting for it. True only when Kitloader started and exited with 0.
bool RegisterDllWithKitloader(const OVString& path, bool doRegister);

// Registers (or unregisters) a COM library with the system's RegSvr32, silently, waiting
// for it. withoutRedirection: a 32-bit process on 64-bit Windows runs the 64-bit
// RegSvr32. True only when RegSvr32 started and exited with 0.
bool RegisterDllWithRegSvr32(const OVString& path, bool doRegister, bool withoutRedirection);

// Loads the library by its full path (its own folder first for its dependencies) and
// calls DllRegisterServer or DllUnregisterServer, with the library's folder current
// meanwhile; the current folder is put back afterwards. True when the export exists and
// reports success. A relative path is refused. The export runs on a worker thread in the
// caller's kind of COM apartment: a fault inside the library gives false and ends only
// that worker (the library then stays loaded), and a C++ exception from it gives false.
bool RegisterDllInProcess(const OVString& path, bool doRegister);

// path holds ".dll", ".ocx" or ".ax" (letter case counts).
bool IsComServerFileName(const OVString& path);

// Splits a command line into its program (without quotation marks) and the arguments.
// Always true.
bool SplitCommandLine(const OVString& commandLine, OVString& program, OVString& arguments);
