#pragma once
// OVMessageBoxRequest: the record a message box travels in to the tools module's
// dialog service, which reads it and writes the answer back into it. Both sides
// compile this header (its members are inline, so it needs no library). Its layout is a
// fixed binary format of 32-bit fields with the texts as BSTRs that the record owns;
// in the 64-bit build the BSTR fields are pointer-sized and the layout follows from
// that, in the 32-bit build it is the exact format (checked below).
//
// Every text is an allocated BSTR (empty, never null) from construction to
// destruction; setting one frees the old BSTR and stores a fresh copy.
//
// Threading: a request belongs to the thread that shows it.

#include <windows.h>
#include <oleauto.h>

#include <cstddef>
#include <cstdint>

class OVMessageBoxRequest {
 public:
  static constexpr int kMaxButtons = 256;

  OVMessageBoxRequest();
  ~OVMessageBoxRequest();
  OVMessageBoxRequest(const OVMessageBoxRequest&) = delete;
  OVMessageBoxRequest& operator=(const OVMessageBoxRequest&) = delete;

  void SetText(const wchar_t* value) { Replace(&text, value); }
  void SetCaption(const wchar_t* value) { Replace(&caption, value); }
  void SetFirstExtraButton(const wchar_t* value) { Replace(&firstExtraButton, value); }
  void SetSecondExtraButton(const wchar_t* value) { Replace(&secondExtraButton, value); }
  // Appends a button text; one beyond the 256th is ignored.
  void AddButton(const wchar_t* value);
  // The three option texts and the low byte of value.
  void SetOptionTexts(const wchar_t* text1, const wchar_t* text2, int value, const wchar_t* text3);
  void SetInput(const wchar_t* defaultText, int option);
  void SetTimeout(int seconds, const wchar_t* timeoutText);

  // Frees *field and stores a fresh copy of value (null: the empty text).
  static void Replace(BSTR* field, const wchar_t* value);

  // The record, in format order.
  BSTR text;
  BSTR caption;
  int32_t flag;
  BSTR optionText1;
  BSTR optionText2;
  BSTR optionText3;
  int32_t optionValue;
  int32_t buttonCount;
  BSTR buttons[kMaxButtons];
  BSTR firstExtraButton;
  BSTR secondExtraButton;
  int32_t inputWanted;
  BSTR inputDefault;
  int32_t inputOption;
  int32_t timeoutSeconds;
  BSTR timeoutText;
  BSTR resultText;   // written by the service: the chosen button's text
  BSTR inputResult;  // written by the service: the text entered
};

inline OVMessageBoxRequest::OVMessageBoxRequest()
    : text(SysAllocString(L"")),
      caption(SysAllocString(L"")),
      flag(0),
      optionText1(SysAllocString(L"")),
      optionText2(SysAllocString(L"")),
      optionText3(SysAllocString(L"")),
      optionValue(0),
      buttonCount(0),
      firstExtraButton(SysAllocString(L"")),
      secondExtraButton(SysAllocString(L"")),
      inputWanted(0),
      inputDefault(SysAllocString(L"")),
      inputOption(1),
      timeoutSeconds(-1),
      timeoutText(SysAllocString(L"")),
      resultText(SysAllocString(L"")),
      inputResult(SysAllocString(L"")) {
  for (BSTR& button : buttons) button = SysAllocString(L"");
}

inline OVMessageBoxRequest::~OVMessageBoxRequest() {
  SysFreeString(text);
  SysFreeString(caption);
  SysFreeString(optionText1);
  SysFreeString(optionText2);
  SysFreeString(optionText3);
  for (BSTR button : buttons) SysFreeString(button);
  SysFreeString(firstExtraButton);
  SysFreeString(secondExtraButton);
  SysFreeString(inputDefault);
  SysFreeString(timeoutText);
  SysFreeString(resultText);
  SysFreeString(inputResult);
}

inline void OVMessageBoxRequest::Replace(BSTR* field, const wchar_t* value) {
  SysFreeString(*field);
  *field = SysAllocString(value != nullptr ? value : L"");
}

inline void OVMessageBoxRequest::AddButton(const wchar_t* value) {
  if (buttonCount < 0 || buttonCount >= kMaxButtons) return;
  Replace(&buttons[buttonCount], value);
  ++buttonCount;
}

inline void OVMessageBoxRequest::SetOptionTexts(const wchar_t* text1, const wchar_t* text2,
                                                int value, const wchar_t* text3) {
  Replace(&optionText1, text1);
  Replace(&optionText2, text2);
  Replace(&optionText3, text3);
  optionValue = (optionValue & ~0xFF) | (value & 0xFF);
}

inline void OVMessageBoxRequest::SetInput(const wchar_t* defaultText, int option) {
  inputWanted = 1;
  Replace(&inputDefault, defaultText);
  inputOption = option;
}

inline void OVMessageBoxRequest::SetTimeout(int seconds, const wchar_t* text) {
  timeoutSeconds = seconds;
  Replace(&timeoutText, text);
}

#if !defined(_WIN64)
static_assert(sizeof(OVMessageBoxRequest) == 1092, "the dialog service reads 1092 bytes");
static_assert(offsetof(OVMessageBoxRequest, flag) == 8);
static_assert(offsetof(OVMessageBoxRequest, optionValue) == 24);
static_assert(offsetof(OVMessageBoxRequest, buttonCount) == 28);
static_assert(offsetof(OVMessageBoxRequest, buttons) == 32);
static_assert(offsetof(OVMessageBoxRequest, firstExtraButton) == 1056);
static_assert(offsetof(OVMessageBoxRequest, inputWanted) == 1064);
static_assert(offsetof(OVMessageBoxRequest, inputDefault) == 1068);
static_assert(offsetof(OVMessageBoxRequest, inputOption) == 1072);
static_assert(offsetof(OVMessageBoxRequest, timeoutSeconds) == 1076);
static_assert(offsetof(OVMessageBoxRequest, timeoutText) == 1080);
static_assert(offsetof(OVMessageBoxRequest, resultText) == 1084);
static_assert(offsetof(OVMessageBoxRequest, inputResult) == 1088);
#endif
