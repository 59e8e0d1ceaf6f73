/*
 * Checks the request on its own, without showing a box: the defaults after construction, the limit
 * on buttons, how setters replace texts and treat null, and the memory layout. Texts are compared
 * as std::wstring copies, so each check reads content and not pointers.
 */
#include "interfaces/OVMessageBoxRequest.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::wstring RequestText(BSTR text) {
  return std::wstring(text, SysStringLen(text));
}

TEST(OVMessageBoxRequest, NewRequest_HoldsEmptyTextsAndDefaults) {
  OVMessageBoxRequest request;
  EXPECT_NE(request.text, nullptr);
  EXPECT_NE(request.buttons[255], nullptr);
  EXPECT_NE(request.inputResult, nullptr);
  EXPECT_EQ(RequestText(request.caption), L"");
  EXPECT_EQ(request.buttonCount, 0);
  EXPECT_EQ(request.flag, 0);
  EXPECT_EQ(request.inputOption, 1);
  EXPECT_EQ(request.timeoutSeconds, -1);
  EXPECT_EQ(request.inputWanted, 0);
}

TEST(OVMessageBoxRequest, AddButton_KeepsTheFirst256) {
  OVMessageBoxRequest request;
  // Adds 44 more than fit. The texts count from 0, so "255" in the last slot shows that the
  // surplus neither overwrote nor shifted earlier buttons.
  for (int i = 0; i < 300; ++i) request.AddButton(std::to_wstring(i).c_str());
  EXPECT_EQ(request.buttonCount, 256);
  EXPECT_EQ(RequestText(request.buttons[0]), L"0");
  EXPECT_EQ(RequestText(request.buttons[255]), L"255");
}

TEST(OVMessageBoxRequest, Setters_ReplaceTextsAndKeepTheLowByteOfTheOption) {
  OVMessageBoxRequest request;
  request.SetText(L"first");
  request.SetText(L"second");
  // Null texts here and in the next call must end up as empty strings, not null pointers.
  request.SetCaption(nullptr);
  request.SetOptionTexts(L"Don't ask again", nullptr, 0x1234, L"c");
  request.SetInput(L"default", 0);
  request.SetTimeout(10, L"Closing in %d s");
  request.SetFirstExtraButton(L"A");
  request.SetSecondExtraButton(L"B");
  EXPECT_EQ(RequestText(request.text), L"second");
  EXPECT_EQ(RequestText(request.caption), L"");
  EXPECT_EQ(RequestText(request.optionText1), L"Don't ask again");
  EXPECT_EQ(RequestText(request.optionText2), L"");
  EXPECT_EQ(RequestText(request.optionText3), L"c");
  EXPECT_EQ(request.optionValue, 0x34);
  EXPECT_EQ(request.inputWanted, 1);
  EXPECT_EQ(RequestText(request.inputDefault), L"default");
  EXPECT_EQ(request.inputOption, 0);
  EXPECT_EQ(request.timeoutSeconds, 10);
  EXPECT_EQ(RequestText(request.timeoutText), L"Closing in %d s");
  EXPECT_EQ(RequestText(request.firstExtraButton), L"A");
  EXPECT_EQ(RequestText(request.secondExtraButton), L"B");
}

TEST(OVMessageBoxRequest, Layout_KeepsTheFieldOrderOfTheFormat) {
  EXPECT_LT(offsetof(OVMessageBoxRequest, caption), offsetof(OVMessageBoxRequest, flag));
  EXPECT_LT(offsetof(OVMessageBoxRequest, buttons), offsetof(OVMessageBoxRequest, firstExtraButton));
  EXPECT_LT(offsetof(OVMessageBoxRequest, resultText), offsetof(OVMessageBoxRequest, inputResult));
#if !defined(_WIN64)
  // With 4-byte pointers and ints, 256 buttons take 1024 bytes and the 17 other fields take 68,
  // which gives 1092. A new field or padding would break this.
  EXPECT_EQ(sizeof(OVMessageBoxRequest), 1092u);
#endif
}

}  // namespace
