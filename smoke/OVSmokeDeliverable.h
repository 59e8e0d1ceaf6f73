#pragma once
// The library half of the smoke deliverable, which proves the two thin target forms
// (ov_program and the plug-in form of ov_module): the program and the plug-in hold only
// their entry points, exports and resources and call this.
//
// Threading: any thread.

// The length of question, plus 40; 40 for null.
int OVSmokeAnswer(const wchar_t* question);
