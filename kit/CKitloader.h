#pragma once
// CKitloader: the work of Kitloader.exe, the maker's package-installer program, in the
// forms the installation and the installed product ask of it. It lives in the
// installation folder, which it takes as the installation it works on (the product data
// and the modules beside it).
//
//   /RegDLL <path>, /UnRegDLL <path>   DllRegisterServer / DllUnregisterServer of a COM
//                      library given by its full path ("Shell Extensions", any case,
//                      names the shell extension "OVShellExt.dll" beside Kitloader)
//   /RegFileAssociations   the file types stored by the File Associations page
//                      ("Properties", "File Associations - Selected Media Types", ';'
//                      separated extensions) are claimed, when the product can open
//                      them (a product without a launcher opens no media type); every
//                      other type the product knows that opens with it now is given
//                      back; the shell is told
//   /FinishInstall     the work the installation left for the next logon (the
//                      "Installer\Finalize" node): staged copies moved over their
//                      targets, files deleted, libraries registered, packages that
//                      failed installed again; the node is emptied
//   [/Q] /Install <path>   installs a plug-in package file; without /Q the person
//                      confirms it and sees its errors
//
// Switch names ignore letter case; a switch or path may stand in double quotes (the
// run-once entry quotes both). A path is the rest of the line and may hold blanks.
// Exit codes: 0 done, 1 a command line it does not understand, 2 the work failed.
// Nothing is shown except what a package shows without /Q.
//
// Outside input: the finalize entries come from the person's own settings; each is
// done only when its paths are full local paths, and a staged copy only from the
// installation's staging folder ("Setup\").
//
// Threading: the program's one thread, with COM initialised for the registrations.

#include "core/OVString.h"
#include "core/OVStringArray.h"

class CKitloader {
 public:
  static constexpr int kDone = 0;
  static constexpr int kUsage = 1;
  static constexpr int kFailed = 2;

  // folder: the installation folder (with its trailing backslash), Kitloader's own.
  explicit CKitloader(const OVString& folder) : folder_(folder) {}

  // Runs the command line's work (the text after the program's name); an exit code.
  int Run(const OVString& arguments);

  // The commands, each callable on its own; true when the work was done.
  bool RegisterLibrary(const OVString& path, bool doRegister);
  bool RegisterFileAssociations();
  // False when any entry could not be done; the node is emptied all the same (the
  // run-once entry that started it runs once).
  bool FinishInstall();
  bool InstallPackage(const OVString& path, bool quiet);

 private:
  bool FinishInstallEntry(const OVString& entry);

  OVString folder_;
};

namespace ovkit {

// The first word of text (a double-quoted one without its quotes) and the rest after
// it, trimmed.
void SplitFirstWord(const OVString& text, OVString& word, OVString& rest);

}  // namespace ovkit
