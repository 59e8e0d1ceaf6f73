/*
 * Turns a topic number, or a view's context word, into a help page and opens it in the browser or
 * the HTML Help viewer. A context word is mapped to a topic and then takes the same path as a
 * number: the partner's address when that feature is on, else the online help built from product
 * texts. The compiled help file is a separate route that the others do not fall back to. Both the
 * online and the local route take their page names from one table, differing only in the suffix.
 */
#include "system/help/OVHelp.h"

#include <windows.h>

#include "core/OVBStr.h"
#include "core/OVLibrary.h"
#include "system/files/OVFileNames.h"
#include "system/info/OVDataFiles.h"
#include "system/modules/OVBridges.h"
#include "system/web/OVWeb.h"

namespace {

// The pages of the player's documentation, which the framework shares: one entry per
// topic that has a page (47 of topics 1 to 55); some topics share a page. The compiled
// help file holds each page as "<name>.htm", the online help names it "<name>".
struct TopicPage {
  int topic;
  const wchar_t* page;
};
// Topics 13, 19, 27, 33, 38, 44, 50 and 53 have no entry, which is how 55 numbers give 47 pages.
constexpr TopicPage kTopicPages[] = {
    {1, L"Getting_Started"},       {2, L"Main_Window"},           {3, L"Main_Window"},
    {4, L"Library_Overview"},      {5, L"Adding_Files"},          {6, L"Adding_Files"},
    {7, L"Watch_Folders"},         {8, L"Editing_Tags"},          {9, L"Auto_Tagging"},
    {10, L"Album_Art"},            {11, L"Playlists"},            {12, L"Smart_Playlists"},
    {14, L"Now_Playing"},          {15, L"Playback_Controls"},    {16, L"Equalizer"},
    {17, L"Visualizations"},       {18, L"Skins"},                {20, L"Ripping_CDs"},
    {21, L"Ripping_Options"},      {22, L"Burning_CDs"},          {23, L"Burning_Options"},
    {24, L"Converting_Files"},     {25, L"Encoder_Settings"},     {26, L"Portable_Devices"},
    {28, L"Device_Sync"},          {29, L"Internet_Radio"},       {30, L"Podcasts"},
    {31, L"Music_Store"},          {32, L"Downloads"},            {34, L"Account_Settings"},
    {35, L"Options_General"},      {36, L"Options_Library"},      {37, L"Options_Playback"},
    {39, L"Options_Devices"},      {40, L"Options_Advanced"},     {41, L"Plugins"},
    {42, L"Keyboard_Shortcuts"},   {43, L"Keyboard_Shortcuts"},   {45, L"Video_Playback"},
    {46, L"Volume_Leveling"},      {47, L"Crossfading"},          {48, L"Gapless_Playback"},
    {49, L"File_Associations"},    {51, L"Troubleshooting"},      {52, L"Activation"},
    {54, L"Privacy"},              {55, L"Contact_Support"},
};
// Adding or removing an entry means changing this count, and the same number in the topic test.
static_assert(sizeof(kTopicPages) / sizeof(kTopicPages[0]) == 47, "47 topics have pages");

// Context words of the player's views and their topics.
struct ContextTopic {
  const wchar_t* context;
  int topic;
};
// A topic named here needs an entry in kTopicPages, or its online page cannot be found.
constexpr ContextTopic kContextTopics[] = {
    {L"Library", 4},       {L"NowPlaying", 14},  {L"Playlists", 11}, {L"Rip", 20},
    {L"Burn", 22},         {L"Convert", 24},     {L"Devices", 26},   {L"Radio", 29},
    {L"Podcasts", 30},     {L"Store", 31},       {L"Video", 45},     {L"Options", 35},
};

// Returns a pointer to a literal in the table, which nobody frees, or null for a topic without an
// entry.
const wchar_t* FindPage(int topic) {
  for (const TopicPage& entry : kTopicPages) {
    if (entry.topic == topic) return entry.page;
  }
  return nullptr;
}

// The page is emptied first, so a failed lookup never leaves an old name behind. Topic 0 returns
// before the suffix is added; otherwise the start page would become ".htm". With ".htm", topic 5
// gives "Adding_Files.htm" and topic 13 gives false.
bool LookUpPage(int topic, OVString& page, const wchar_t* suffix) {
  page.Empty();
  if (topic == 0) return true;
  const wchar_t* name = FindPage(topic);
  if (name == nullptr) return false;
  page = OVString(name) + suffix;
  return true;
}

// Gives an empty string when the service or the name is unavailable; ShowLocalHelp stops on that
// instead of searching for a file called just ".chm".
OVString ProductName() {
  OVSettingsService* settings = GetSettingsService(true);
  if (settings == nullptr) return OVString();
  OVBStr name;
  if (!settings->GetProductName(name.Receive())) return OVString();
  return OVString(name);
}

bool IsSpanish() {
  OVTranslator* translator = GetTranslator(1, true);
  if (translator == nullptr) return false;
  OVBStr name;
  return translator->GetLanguageName(name.Receive()) && OVString(name).CompareNoCase(L"Spanish") == 0;
}

}  // namespace

bool GetHelpFileTopic(int topic, OVString& page) { return LookUpPage(topic, page, L".htm"); }

bool GetOnlineHelpTopic(int topic, OVString& page) { return LookUpPage(topic, page, L""); }

bool ShowHelpTopic(int topic) {
  OVSettingsService* settings = GetSettingsService(true);
  // The partner's address takes no page, so the topic is ignored here, and a failure to open it
  // does not fall back to the online help.
  if (settings != nullptr && settings->GetIntValue(L"/*/SpecialFeatures/TembrelStyle", 0) != 0) {
    OVString address(kPartnerHelpAddress);
    if (IsSpanish() && address.EndsWith(L"_en-US.aspx", true)) {
      // 11 is the length of "_en-US.aspx", which the check above has just found at the end:
      // "help_en-US.aspx" becomes "help", then "help.aspx".
      address.RemoveRight(11);
      address.AppendText(L".aspx");
    }
    return OpenUrl(address);
  }
  return ShowOnlineHelp(topic);
}

bool ShowOnlineHelp(int topic) {
  const OVString fixed = GetProductString(43);
  // Comes before the page lookup, so topics without a page open this address too. If it cannot be
  // opened, the topic's own address is tried next.
  if (!fixed.IsEmpty() && OpenUrl(fixed)) return true;
  const OVString base = GetProductString(8);
  OVString page;
  if (base.IsEmpty() || !GetOnlineHelpTopic(topic, page)) return false;
  // The page is joined on with "&", so product text 8 must already hold the "?" and a first
  // parameter. For topic 0 the address ends in "&command=".
  return OpenUrl(base + L"&command=" + page);
}

bool ShowLocalHelp(int topic) {
  OVString page;
  if (!GetHelpFileTopic(topic, page)) return false;
  const OVString product = ProductName();
  if (product.IsEmpty()) return false;
  OVString file = FindDataFile(product + L".chm", 0);  // the resources, custom before default
  if (file.IsEmpty()) file = FindDataFile(product + L" Help.chm", 0);
  if (file.IsEmpty()) return false;
  // "::/" separates the help file from a page inside it, as in "Help Test.chm::/Adding_Files.htm".
  // Topic 0 passes the bare file, and the viewer picks its default page.
  if (!page.IsEmpty()) file += OVString(L"::/") + page;
  // Loaded once, kept until exit (its clean-up runs before the start-up objects').
  static OVLibrary helpLibrary(L"Hhctrl.ocx");
  using HtmlHelp = HWND(WINAPI*)(HWND, const wchar_t*, UINT, DWORD_PTR);
  const auto show = reinterpret_cast<HtmlHelp>(reinterpret_cast<void*>(helpLibrary.GetProcAddress("HtmlHelpW")));
  if (show == nullptr) return false;
  // Command 0 is HH_DISPLAY_TOPIC, and the null window means the viewer has no owner. The returned
  // window is not looked at.
  show(nullptr, file, 0, 0);
  return true;
}

bool ShowHelpForContext(const wchar_t* context) {
  if (context == nullptr) return false;
  for (const ContextTopic& entry : kContextTopics) {
    // Case is ignored, so "playlists" finds topic 11. Going through ShowHelpTopic keeps the
    // partner's address in force for views as well.
    if (OVString(entry.context).CompareNoCase(context) == 0) return ShowHelpTopic(entry.topic);
  }
  return false;
}
