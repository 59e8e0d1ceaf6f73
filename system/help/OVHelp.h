#pragma once
// The help launcher: opens the help page of a numbered topic. Normally the online help
// (product text 8 with "&command=" and the topic's page, or product text 43 for every
// topic when that is set); in a partner-branded build ("/*/SpecialFeatures/TembrelStyle"
// not 0) the partner's help address; and, through ShowLocalHelp, a topic of the compiled
// help file installed with the data files. Topic 0 is the help start page.
//
// Threading: the UI thread (help buttons); the help library is loaded once per process
// and kept until exit.

#include "core/OVString.h"

// The partner's help address; "_en-US.aspx" becomes ".aspx" for a Spanish translator.
constexpr const wchar_t* kPartnerHelpAddress = L"https://help.tembrel.example/quavera/help_en-US.aspx";

// Opens the help of topic; true when a page was opened.
bool ShowHelpTopic(int topic);
// Product text 43 when set, else product text 8 + "&command=" + the topic's online page.
bool ShowOnlineHelp(int topic);
// The topic in "<product>.chm" (else "<product> Help.chm") among the data files, through
// HtmlHelpW of "Hhctrl.ocx"; true when it was called. False, loading nothing, when the
// topic has no page or neither file exists.
bool ShowLocalHelp(int topic);
// ShowHelpTopic of the topic a view's context word maps to ("Library", "Playlists",
// ...); false for an unknown word.
bool ShowHelpForContext(const wchar_t* context);
// The page of topic in the compiled help file and in the online help; topic 0 gives an
// empty page and true, a topic without a page false (page empty).
bool GetHelpFileTopic(int topic, OVString& page);
bool GetOnlineHelpTopic(int topic, OVString& page);
