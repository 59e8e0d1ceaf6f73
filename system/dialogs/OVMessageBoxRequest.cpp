/*
 * Fills in a message box request that owns its strings. Construction gives each text field its own
 * empty string, the setters swap in copies through Replace, and the destructor frees them, so a
 * field must hold a string allocated for it alone.
 */
#include "system/dialogs/OVMessageBoxRequest.h"

namespace {

BSTR EmptyText() { return SysAllocString(L""); }

}  // namespace

OVMessageBoxRequest::OVMessageBoxRequest()
    : text(EmptyText()),
      caption(EmptyText()),
      flag(0),
      optionText1(EmptyText()),
      optionText2(EmptyText()),
      optionText3(EmptyText()),
      optionValue(0),
      buttonCount(0),
      firstExtraButton(EmptyText()),
      secondExtraButton(EmptyText()),
      inputWanted(0),
      inputDefault(EmptyText()),
      inputOption(1),
      timeoutSeconds(-1),
      timeoutText(EmptyText()),
      resultText(EmptyText()),
      inputResult(EmptyText()) {
  for (BSTR& button : buttons) button = EmptyText();
}

OVMessageBoxRequest::~OVMessageBoxRequest() {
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

// Frees the old string before reading value, so value must not point into *field. Null is stored
// as an empty string.
void OVMessageBoxRequest::Replace(BSTR* field, const wchar_t* value) {
  SysFreeString(*field);
  *field = SysAllocString(value != nullptr ? value : L"");
}

void OVMessageBoxRequest::AddButton(const wchar_t* value) {
  // Once kMaxButtons texts are held, further ones are dropped without notice.
  if (buttonCount < 0 || buttonCount >= kMaxButtons) return;
  Replace(&buttons[buttonCount], value);
  ++buttonCount;
}

void OVMessageBoxRequest::SetOptionTexts(const wchar_t* text1, const wchar_t* text2, int value,
                                         const wchar_t* text3) {
  Replace(&optionText1, text1);
  Replace(&optionText2, text2);
  Replace(&optionText3, text3);
  // Replaces the low byte and keeps the upper bits: 0x1234 over 0 gives 0x34.
  optionValue = (optionValue & ~0xFF) | (value & 0xFF);
}

void OVMessageBoxRequest::SetInput(const wchar_t* defaultText, int option) {
  inputWanted = 1;
  Replace(&inputDefault, defaultText);
  inputOption = option;
}

void OVMessageBoxRequest::SetTimeout(int seconds, const wchar_t* text) {
  timeoutSeconds = seconds;
  Replace(&timeoutText, text);
}
