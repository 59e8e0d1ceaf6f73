/*
 * Runs CheckSystem on a scripted machine: a case sets the answers, the log shows which questions
 * were asked and in what order, and the dialog service's automation answers and records the
 * message boxes. The automation is armed and the answers queued before a run; the boxes are read
 * back after it. Other cases use the real browser warning window, service start, rights test and
 * version reading, on the folders and registry root of the fixture. The window blocks its caller,
 * so a thread timer answers it and hands its findings back through g_browserVisit.
 */
#include "installer/checks/CSystemChecks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/OVProcessorFeatures.h"
#include "installer/checks/CBrowserVersionDialog.h"
#include "installer/options/CSetupOptions.h"
#include "installer/options/CSetupTestSupport.h"
#include "interfaces/OVImageServices.h"
#include "system/info/OVVersionInfo.h"
#include "testing/OVScreenshot.h"
#include "testing/OVTestSupport.h"
#include "ui/controls/buttons/OVButton.h"
#include "ui/controls/factory/OVControlsSetup.h"
#include "ui/controls/statics/OVStatic.h"
#include "ui/framework/dialogs/OVDialogTestSupport.h"
#include "ui/framework/windows/OVWindowManager.h"

namespace {

using namespace ovsetuptest;

// A machine as a case describes it; every question it is asked is logged.
class ScriptedFacts : public CSystemFacts {
 public:
  bool HasAdministratorRights() override {
    log.push_back(L"rights");
    return rights;
  }
  // Takes the answers from the front, one for each time the question is asked, so {true, false}
  // means running at first and gone after the close request. An empty list means that no copy
  // runs.
  bool IsProductRunning() override {
    log.push_back(L"running?");
    if (runningAnswers.empty()) return false;
    const bool answer = runningAnswers.front();
    runningAnswers.erase(runningAnswers.begin());
    return answer;
  }
  // Closes nothing by itself: whether the request worked is told by the next entry of
  // runningAnswers.
  void CloseRunningProduct() override { log.push_back(L"close"); }
  // The folder goes into the log, so a case proves both that the stop was asked for and where.
  // With an empty programFolder the expected lists hold no "stop" line, so such a call would fail
  // the case.
  void StopService(const OVString& folder) override { log.push_back(L"stop " + std::wstring(folder.GetText())); }
  OVString GetProgramFolder() override { return OVString(programFolder.c_str()); }
  // Like the program folder, the processor word and the Windows version, this answer leaves no
  // line in the log; the expected question lists therefore leave these four out.
  bool IsBrowserSufficient() override { return browserSufficient; }
  int AskAboutBrowser() override {
    log.push_back(L"browser dialog");
    return browserAnswer;
  }
  void OpenBrowserDownloadPage() override { log.push_back(L"download page"); }
  uint32_t GetProcessorFeatures() override { return processor; }
  int GetWindowsVersion() override { return windows; }

  // The defaults describe a machine that passes every check, so a case changes just the answer it
  // is about. With no program folder there is no service to stop.
  bool rights = true;
  std::vector<bool> runningAnswers;
  std::wstring programFolder;
  bool browserSufficient = true;
  int browserAnswer = ovsetup::kBrowserQuitSetup;
  // The "known" bit stands beside the MMX bit. The "no MMX" cases keep the first and drop the
  // second, which describes a processor that was examined and lacks MMX.
  uint32_t processor = kProcessorFeaturesKnown | kProcessorMMX;
  int windows = 7;
  std::vector<std::wstring> log;
};

class CheckSystemCases : public SetupTest {
 protected:
  // The product data with "MinIEVersion" in its special features ("" none).
  void SetMinimum(const std::string& minimum) {
    std::string data = MakeProductData({});
    const size_t at = data.find("[SpecialFeatures]\n");
    ASSERT_NE(at, std::string::npos);
    // 18 is the length of "[SpecialFeatures]" (17 characters) plus its line break, so the new line
    // lands directly below the section heading. The ASSERT above leaves this helper alone, not the
    // test that called it.
    if (!minimum.empty()) data.insert(at + 18, "MinIEVersion=" + minimum + "\n");
    // The modules are unloaded before the file is written so that the next use reads the new
    // product data. This drops the dialog service too, which is why its automation is switched on
    // again afterwards.
    GetModuleLoader().UnloadAll(false);
    ovmodtest::WriteTextFile(ModulesFolder() + L"ProductData.ini", data);
    GetDialogService(true)->SetAutomation(true);
  }
};

// Compares three things for each case: the result, the exact order of questions and the captions
// of the boxes. The question list ends at the check that failed, which shows that the later ones
// were not reached.
TEST_F(CheckSystemCases, EachCheckFailsWithItsMessageAndStopsTheRest) {
  struct Case {
    const char* name;
    void (*arrange)(ScriptedFacts&, CSetupOptions&);
    // Button identifiers of Windows as text: "6" is Yes and "7" is No. Boxes without a queued
    // answer are answered by the automation itself, so the cases with two or three boxes queue
    // just the first answer.
    std::vector<const wchar_t*> answers;  // queued answers of the boxes, in order
    bool passes;
    const wchar_t* facts;                  // the questions asked, in order
    std::vector<const wchar_t*> captions;  // the boxes shown, in order
  };
  const Case cases[] = {
      {"every check passes", [](ScriptedFacts&, CSetupOptions&) {}, {}, true, L"rights, running?", {}},
      {"no rights", [](ScriptedFacts& f, CSetupOptions&) { f.rights = false; }, {}, false, L"rights", {L"Information"}},
      {"running, silent: closed without a question",
       [](ScriptedFacts& f, CSetupOptions& o) {
         // True for the first question, false for the one after the close request. The silent
         // switch replaces the question box, so no caption is expected, yet the copy is still
         // asked to close.
         f.runningAnswers = {true, false};
         o.silent = true;
       },
       {},
       true,
       L"rights, running?, close, running?",
       {}},
      {"running, the person says No",
       [](ScriptedFacts& f, CSetupOptions&) { f.runningAnswers = {true}; },
       {L"7"},
       false,
       L"rights, running?",
       {L"Quavera Downloader Open"}},
      {"running, Yes, closed",
       [](ScriptedFacts& f, CSetupOptions&) {
         f.runningAnswers = {true, false};
       },
       {L"6"},
       true,
       L"rights, running?, close, running?",
       {L"Quavera Downloader Open"}},
      {"running, Yes, closed by hand after the box",
       [](ScriptedFacts& f, CSetupOptions&) {
         // The second true means that the close request did not help, which brings up the "Please
         // Close" box. The final false is read after that box, as if the person had closed the
         // program meanwhile.
         f.runningAnswers = {true, true, false};
       },
       {L"6"},
       true,
       L"rights, running?, close, running?, running?",
       {L"Quavera Downloader Open", L"Please Close Quavera Downloader"}},
      {"running, Yes, still running",
       [](ScriptedFacts& f, CSetupOptions&) {
         // Still running at the third question: no further attempt is made, and the error box ends
         // the checks.
         f.runningAnswers = {true, true, true};
       },
       {L"6"},
       false,
       L"rights, running?, close, running?, running?",
       {L"Quavera Downloader Open", L"Please Close Quavera Downloader", L"Setupwright Error"}},
      {"an installation: its service is stopped",
       [](ScriptedFacts& f, CSetupOptions&) { f.programFolder = L"C:\\Product\\"; },
       {},
       true,
       L"rights, running?, stop C:\\Product\\",
       {}},
      {"old browser, Download",
       [](ScriptedFacts& f, CSetupOptions&) {
         // The scripted browser question takes the place of the warning window, so no message box
         // is recorded. "Download" opens the page and still fails the checks, because setup has to
         // be run again afterwards.
         f.browserSufficient = false;
         f.browserAnswer = ovsetup::kBrowserDownload;
       },
       {},
       false,
       L"rights, running?, browser dialog, download page",
       {}},
      {"old browser, Quit Setup",
       [](ScriptedFacts& f, CSetupOptions&) { f.browserSufficient = false; },
       {},
       false,
       L"rights, running?, browser dialog",
       {}},
      {"no MMX",
       [](ScriptedFacts& f, CSetupOptions&) { f.processor = kProcessorFeaturesKnown; },
       {},
       false,
       L"rights, running?",
       {L"MMX Not Available"}},
      {"Windows NT",
       [](ScriptedFacts& f, CSetupOptions&) { f.windows = 5; },
       {},
       false,
       L"rights, running?",
       {L"Operating System Not Supported"}},
      {"Windows 2000", [](ScriptedFacts& f, CSetupOptions&) { f.windows = 6; }, {}, true, L"rights, running?", {}},
      {"Windows 7", [](ScriptedFacts& f, CSetupOptions&) { f.windows = 10; }, {}, true, L"rights, running?", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Repeated for each case so that answers and boxes of the case before do not count here;
    // MessageCount is compared with an exact number below.
    GetDialogService(true)->SetAutomation(true);
    for (const wchar_t* answer : c.answers) QueueAnswer(answer);
    ScriptedFacts facts;
    CSetupOptions options;
    c.arrange(facts, options);
    EXPECT_EQ(CheckSystem(options, facts), c.passes);
    EXPECT_EQ(JoinLines(facts.log), c.facts);
    // An ASSERT, because the loop below reads a box for each expected caption and must not ask for
    // one that was not shown.
    ASSERT_EQ(MessageCount(), static_cast<int>(c.captions.size()));
    for (size_t i = 0; i < c.captions.size(); ++i) {
      std::wstring caption;
      MessageText(static_cast<int>(i), &caption);
      EXPECT_EQ(caption, c.captions[i]) << i;
    }
  }
}

TEST_F(CheckSystemCases, MessagesFillEveryPlaceWithTheProductsNames) {
  struct Case {
    void (*arrange)(ScriptedFacts&);
    // Which box of the run to read, counted from 0. The three running-copy cases share one script,
    // {true, true, true}, which brings up all three boxes, and each looks at a different one.
    int index;
    const wchar_t* text;
  };
  const Case cases[] = {
      {[](ScriptedFacts& f) { f.rights = false; }, 0,
       L"Sorry, but you do not have sufficient rights to install the program.\r\nPlease make sure you have "
       L"administrative rights before you begin the installation."},
      {[](ScriptedFacts& f) {
         f.runningAnswers = {true, true, true};
       },
       0,
       L"The Quavera Downloader Setupwright has detected a running copy of Quavera Downloader.\r\n\r\nDo you want "
       L"Setupwright to close Quavera Downloader and continue setup?"},
      {[](ScriptedFacts& f) {
         f.runningAnswers = {true, true, true};
       },
       1,
       L"Setupwright could not close the running copy of Quavera Downloader.\r\nPlease manually close Quavera "
       L"Downloader and then press 'OK'.\r\n\r\nIf you can not close Quavera Downloader restart your computer and "
       L"run Setupwright again."},
      {[](ScriptedFacts& f) {
         f.runningAnswers = {true, true, true};
       },
       2,
       L"Quavera Downloader is still running.  Setupwright can not continue.\r\n\r\nPlease restart your computer "
       L"and run Setupwright again."},
      {[](ScriptedFacts& f) { f.processor = kProcessorFeaturesKnown; }, 0,
       L"The Quavera Downloader Setupwright failed to detect an MMX-capable CPU.\r\n\r\nQuavera Downloader requires "
       L"MMX capabilities to run.  Setup will now abort."},
      {[](ScriptedFacts& f) { f.windows = 4; }, 0,
       L"The Quavera Downloader Setupwright can not run on this version of Microsoft Windows.\r\n\r\nQuavera "
       L"Downloader requires Windows 2000 or later.  Setup will now abort."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    GetDialogService(true)->SetAutomation(true);
    // Yes to the running-copy question, without which the second and third box would not come up.
    // In the cases that show no such question the answer stays unused.
    QueueAnswer(L"6");
    ScriptedFacts facts;
    c.arrange(facts);
    CSetupOptions options;
    EXPECT_FALSE(CheckSystem(options, facts));
    // Stops before a box that was not shown is read: index 2, for example, needs at least three
    // boxes.
    ASSERT_GT(MessageCount(), c.index);
    EXPECT_EQ(MessageText(c.index), c.text);
  }
}

// Each part of a message is translated on its own (the translator marks each text it is
// asked for), and the places are filled after the parts are joined.
TEST_F(CheckSystemCases, MessagesTranslateEachPartOnItsOwn) {
  SetEnvironmentVariableW(L"OV_TRANSLATOR_AUTOMATION", L"1");
  GetModuleLoader().UnloadAll(false);  // the translator reads the switch when it starts
  GetDialogService(true)->SetAutomation(true);
  QueueAnswer(L"6");
  ScriptedFacts facts;
  facts.runningAnswers = {true, true, true};
  CSetupOptions options;
  EXPECT_FALSE(CheckSystem(options, facts));
  std::vector<std::wstring> texts;
  std::vector<std::wstring> captions;
  for (int i = 0; i < MessageCount(); ++i) {
    std::wstring caption;
    texts.push_back(MessageText(i, &caption));
    captions.push_back(caption);
  }
  // The switch is cleared and the modules unloaded again before the first ASSERT, so a failed
  // comparison can not leave the marking translator on for the tests that follow.
  SetEnvironmentVariableW(L"OV_TRANSLATOR_AUTOMATION", nullptr);
  GetModuleLoader().UnloadAll(false);

  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0],
            L"[[The Quavera Downloader Setupwright has detected a running copy of Quavera Downloader.\r\n\r\n]]"
            L"[[Do you want Setupwright to close Quavera Downloader and continue setup?]]");
  // The product's name stands outside the brackets because the caption is joined from the name and
  // a translated " Open". In the message texts the name is inside them, since there it fills a
  // place in an already translated part.
  EXPECT_EQ(captions[0], L"Quavera Downloader[[ Open]]");
  EXPECT_EQ(texts[1],
            L"[[Setupwright could not close the running copy of Quavera Downloader.\r\n]]"
            L"[[Please manually close Quavera Downloader and then press 'OK'.\r\n\r\n]]"
            L"[[If you can not close Quavera Downloader restart your computer and run Setupwright again.]]");
  EXPECT_EQ(captions[1], L"[[Please Close ]]Quavera Downloader");
  EXPECT_EQ(texts[2],
            L"[[Quavera Downloader is still running.  Setupwright can not continue.\r\n\r\n]]"
            L"[[Please restart your computer and run Setupwright again.]]");
  EXPECT_EQ(captions[2], L"[[Setupwright Error]]");
}

// ---- The browser warning window ----

// What the warning window showed, and how the test answered it.
struct BrowserWindowVisit {
  // The answer and the screenshot name are set by the test before the window opens; the other
  // fields are filled by the timer while it shows.
  enum Answer { kDownload, kQuit, kClose } answer = kQuit;
  bool seen = false;
  std::wstring caption;
  std::wstring warning;
  std::wstring download;
  std::wstring okText;
  std::wstring cancelText;
  bool withoutOwner = false;
  bool hasPicture = false;
  SIZE pictureSize{};
  const wchar_t* screenshot = nullptr;
};
// A timer callback gets no pointer of its own from Windows, so the current visit is passed through
// this variable. It is null while no window is expected.
BrowserWindowVisit* g_browserVisit = nullptr;

// A thread timer: once the warning window shows, reads it, keeps its picture when asked,
// then answers as the visit says.
void CALLBACK AnswerTheBrowserWindow(HWND, UINT, UINT_PTR, DWORD) {
  BrowserWindowVisit* visit = g_browserVisit;
  // The timer goes on ticking after the answer was posted, until the test kills it; seen makes
  // those later ticks do nothing.
  if (visit == nullptr || visit->seen) return;
  HWND found = nullptr;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM data) -> BOOL {
        // A window that exists but is not shown yet is passed over; a later tick, 50 ms on, finds
        // it visible.
        if (!IsWindowVisible(window)) return TRUE;
        OVWnd* object = FindWindowObject(window, false);
        // The class is checked by name before the window object is cast to CBrowserVersionDialog
        // below, as the thread may own other top-level windows.
        if (object == nullptr || !object->IsKindOf("CBrowserVersionDialog")) return TRUE;
        *reinterpret_cast<HWND*>(data) = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  if (found == nullptr) return;
  // Set before anything else is done with the window: the pumping for the screenshot dispatches
  // timer messages too, and a nested call would otherwise read and answer the same window again.
  visit->seen = true;
  auto* dialog = static_cast<CBrowserVersionDialog*>(FindWindowObject(found, false));
  visit->caption = dialog->GetCaption().GetText();
  visit->warning = dialog->GetWarningLabel().OVWndRef::Get()->GetText().GetText();
  visit->download = dialog->GetDownloadLabel().OVWndRef::Get()->GetText().GetText();
  visit->okText = dialog->GetOKButton().OVWndRef::Get()->GetText().GetText();
  visit->cancelText = dialog->GetCancelButton().OVWndRef::Get()->GetText().GetText();
  visit->withoutOwner = GetWindow(found, GW_OWNER) == nullptr;
  visit->hasPicture = dialog->GetPictureControl().IsSet();
  if (visit->hasPicture) {
    const RECT box = dialog->GetPictureControl().OVWndRef::Get()->GetRectInHost();
    visit->pictureSize = {box.right - box.left, box.bottom - box.top};
  }
  if (visit->screenshot != nullptr) {
    ::RedrawWindow(found, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    // The display shows what was painted a moment later.
    ovtest::PumpUntil([] { return false; }, 300);
    EXPECT_FALSE(ovtest::SaveWindowScreenshot(found, visit->screenshot).empty());
  }
  // The answer is posted, not carried out here, so this callback returns to the window's own
  // message loop before the window closes.
  switch (visit->answer) {
    case BrowserWindowVisit::kDownload:
      ovuitest::PostClick(dialog, dialog->GetOKButton());
      break;
    case BrowserWindowVisit::kQuit:
      ovuitest::PostClick(dialog, dialog->GetCancelButton());
      break;
    case BrowserWindowVisit::kClose:
      // The same command that the close button in the title bar sends, so the ordinary closing
      // path is tested and not a direct destruction of the window.
      PostMessageW(found, WM_SYSCOMMAND, SC_CLOSE, 0);
      break;
  }
}

// The warning is a window of its own, without an owner: its texts, "Download" and
// "Quit Setup" in place of OK and Cancel; closing it quits as "Quit Setup" does.
TEST_F(CheckSystemCases, BrowserWarningWindowOffersDownloadAndQuit) {
  ovui::ConnectControls();
  struct Case {
    const char* name;
    BrowserWindowVisit::Answer answer;
    int expected;
    const wchar_t* screenshot;
  } cases[] = {
      {"Download", BrowserWindowVisit::kDownload, ovsetup::kBrowserDownload, L"browser-warning.png"},
      {"Quit Setup", BrowserWindowVisit::kQuit, ovsetup::kBrowserQuitSetup, nullptr},
      {"window closed", BrowserWindowVisit::kClose, ovsetup::kBrowserQuitSetup, nullptr},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    BrowserWindowVisit visit;
    visit.answer = test.answer;
    visit.screenshot = test.screenshot;
    g_browserVisit = &visit;
    // Without a window the timer belongs to the thread, and the message loop of the warning window
    // dispatches it while AskAboutBrowser blocks. Windows chooses the identifier, which KillTimer
    // needs later.
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, &AnswerTheBrowserWindow);
    CSystemFacts facts;
    const int answer = facts.AskAboutBrowser();
    // The timer is killed and the pointer cleared before the first ASSERT: leaving the test early
    // must not leave a tick behind that writes into a visit that is gone.
    KillTimer(nullptr, timer);
    g_browserVisit = nullptr;
    // Makes sure that the window was really found; otherwise the texts compared below would just
    // be the empty ones of a fresh visit.
    ASSERT_TRUE(visit.seen);
    EXPECT_EQ(answer, test.expected);
    EXPECT_EQ(visit.caption, L"Internet Explorer Warning");
    EXPECT_EQ(visit.warning, ovsetup::kBrowserWarningText);
    EXPECT_EQ(visit.download, ovsetup::kBrowserDownloadText);
    EXPECT_EQ(visit.okText, L"Download");
    EXPECT_EQ(visit.cancelText, L"Quit Setup");
    EXPECT_TRUE(visit.withoutOwner);
    EXPECT_TRUE(visit.hasPicture);
    // The picture at its own size, neither stretched nor squeezed.
    EXPECT_EQ(visit.pictureSize.cx, 48);
    EXPECT_EQ(visit.pictureSize.cy, 48);
  }
}

// The warning's picture is Setupwright's bitmap resource: the yellow triangle with its
// mark, on the dialog colour. A module without the resource gives no picture.
TEST_F(CheckSystemCases, BrowserWarningPictureIsTheProgramsBitmap) {
  const std::wstring program = ovtest::ModuleFolder() + L"Setupwright.exe";
  // Loaded as data and image resource: the resources can be read, while none of the program's code
  // runs.
  HMODULE module = LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(module, nullptr);
  OVPicture* picture = CBrowserVersionDialog::LoadPicture(module);
  // The module is released before the picture is examined, so the picture has to hold its own copy
  // of the pixels.
  FreeLibrary(module);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->GetWidth(), 48);
  EXPECT_EQ(picture->GetHeight(), 48);
  HDC dc = picture->GetDC();
  ASSERT_NE(dc, nullptr);
  struct Point {
    int x;
    int y;
    COLORREF colour;
  } points[] = {
      {1, 1, RGB(0xF4, 0xF6, 0xF9)},    // the background
      {24, 20, RGB(0x2B, 0x2F, 0x36)},  // the mark
      {16, 38, RGB(0xF5, 0xB8, 0x00)},  // the triangle
  };
  for (const Point& point : points) {
    SCOPED_TRACE(std::to_string(point.x) + "," + std::to_string(point.y));
    // The mask keeps the three colour bytes. A failed GetPixel returns 0xFFFFFFFF, which becomes
    // white here and matches none of the expected colours.
    EXPECT_EQ(GetPixel(dc, point.x, point.y) & 0xFFFFFF, point.colour);
  }
  picture->Destroy(1);

  // This library is the counterexample: it loads well but holds no such bitmap, and LoadPicture
  // has to answer null.
  HMODULE without = LoadLibraryExW((ovtest::ModuleFolder() + L"OVTools.dll").c_str(), nullptr,
                                   LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(without, nullptr);
  EXPECT_EQ(CBrowserVersionDialog::LoadPicture(without), nullptr);
  FreeLibrary(without);
}

// The service program is stopped only from a program folder known as a full path: below
// a relative folder it would be looked for in the current folder and along the search
// path, where another program of its name may lie.
TEST_F(CheckSystemCases, ServiceIsStoppedOnlyFromAFullProgramFolder) {
  CreateDirectoryW(destination_.c_str(), nullptr);
  // A recording program takes the service's name in the program folder, and more of them are
  // planted around the current folder. A start from either place would show up in the record with
  // its command line.
  PlaceRecorder(destination_, L"OVService.exe");
  const ScratchCurrentFolder current;
  current.PlantDecoys(L"OVService.exe");

  // The refused folders first, the program folder last: once the start from the program
  // folder is recorded, the starts before it would have been recorded too.
  DeleteFileW(record_.c_str());
  // "\" counts as refused as well: it starts at the root but names no drive, so it still depends
  // on the current one.
  for (const std::wstring& folder : {std::wstring(L"bin\\"), std::wstring(L".\\"), std::wstring(L"\\"), destination_}) {
    CSystemFacts().StopService(OVString(folder.c_str()));
  }
  // StopService does not wait for the program it starts, so the test has to wait for the record to
  // appear.
  RecordedStartsOnceThere();
  // Gives a wrong start that is slower than the expected one time to reach the record before the
  // comparison.
  Sleep(300);
  // Exactly one line is expected: the program's name, a tab, then the command line with the path
  // in quotes and "/Stop" behind it.
  EXPECT_EQ(RecordedStarts(), ovmodtest::Narrow(L"OVService.exe\t\"" + destination_ + L"OVService.exe\" /Stop\n"));
}

// The parent key is still there afterwards; just the "Rights Check" key below it has to be gone.
TEST_F(CheckSystemCases, RightsTestWritesBelowTheMachineRootAndLeavesNothing) {
  EXPECT_TRUE(TestAdministratorRights());
  EXPECT_TRUE(RegistryKeyExists(machine_.Get(), L"Software\\Orvane"));
  EXPECT_FALSE(RegistryKeyExists(machine_.Get(), L"Software\\Orvane\\Rights Check"));
}

TEST_F(CheckSystemCases, BrowserVersionAgainstTheMinimum) {
  struct Case {
    bool control;
    const wchar_t* version;
    const char* minimum;  // "" : none in the product data
    bool sufficient;
  };
  const Case cases[] = {
      {false, L"11.0.0.0", "", false},                                        // no control: however high the version
      {true, L"5.0.0.0", "", true},                                           // the built-in minimum 5.0.0.0
      {true, L"4.72.3110.8", "", false},      {true, L"1.0.0.0", "", false},  // what a missing "Version" reads as
      {true, L"6.0.2900.2180", "7.0", false}, {true, L"8.0.6001.18702", "7.0", true},
      {true, L"7.0.0.0", "7.0.0.0", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ovmodtest::Narrow(c.version) + " / " + c.minimum);
    // Called for "" too, which rewrites the product data without the entry, so a minimum from an
    // earlier case does not stay in force.
    SetMinimum(c.minimum);
    EXPECT_EQ(CBrowserVersion(c.control, ParseVersion64(OVString(c.version))).IsVersionSufficient(), c.sufficient);
  }
}

TEST_F(CheckSystemCases, BrowserVersionIsReadFromTheMachineRoot) {
  // Before anything is written the value is missing and reads as 1.0.0.0. A new object is made for
  // the second reading because the version is taken in the constructor.
  EXPECT_EQ(CBrowserVersion().GetVersion(), ParseVersion64(OVString(L"1.0.0.0")));
  WriteRegistryString(machine_.Get(), L"Software\\Microsoft\\Internet Explorer", L"Version", L"9.0.8112.16421");
  EXPECT_EQ(CBrowserVersion().GetVersion(), ParseVersion64(OVString(L"9.0.8112.16421")));
}

}  // namespace
