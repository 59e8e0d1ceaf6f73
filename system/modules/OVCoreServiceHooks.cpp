#include "system/modules/OVCoreServiceHooks.h"

#include <string>

#include "core/OVBStr.h"
#include "core/OVByteBuffer.h"
#include "core/OVCoreLog.h"
#include "core/OVDateTime.h"
#include "core/OVStringArray.h"
#include "core/OVStringEdit.h"
#include "system/diagnostics/OVTraceScope.h"
#include "system/modules/OVBridges.h"

namespace {

// The settings path of the default cipher key: 32 hexadecimal digits, the key bytes in
// order. The key itself lives only in the product data of the tools module.
constexpr wchar_t kDefaultCipherKeyPath[] = L"/*/Security/DefaultCipherKey";

// The hooks run only while the module is loaded (they are connected after its
// initialisation and disconnected before its uninitialisation), so they never ask the
// bridges to load it.
constexpr bool kNoLoad = false;

OVString ReadDefaultCipherKey() {
  OVString key;
  OVSettingsService* settings = GetSettingsService(kNoLoad);
  if (settings == nullptr) return key;
  OVBStr value;
  if (settings->GetValue(value.Receive(), kDefaultCipherKeyPath, L"", 0, 0)) {
    key.FromBSTR(value.Get(), false);
  }
  return key;
}

int CompareByTextService(const wchar_t* a, const wchar_t* b, int mode, bool flag) {
  OVTextService* text = GetTextService(kNoLoad);
  if (text == nullptr) return ovcore::CompareTextFallback(a, b, mode, flag);
  return text->CompareWithMode(a, b, mode, flag ? 1 : 0, -1);
}

// The text service searches NUL-terminated texts, while ovcore::FindInText searches a counted
// range that may hold NUL units and need not end with one. The range is copied so that
// it ends with a NUL, and searched part by part between its NUL units: the pattern holds
// no NUL, so no match can span one.
int FindByTextService(const wchar_t* text, int length, int start, const wchar_t* pattern,
                      int flags) {
  OVTextService* service = GetTextService(kNoLoad);
  if (service == nullptr) return ovcore::FindInTextFallback(text, length, start, pattern, flags);
  const std::wstring range(text + start, static_cast<size_t>(length - start));
  for (size_t part = 0; part <= range.size();) {
    const wchar_t* partText = range.c_str() + part;
    const int found = service->Find(partText, pattern, flags);
    if (found >= 0) return start + static_cast<int>(part) + found;
    part += wcslen(partText) + 1;
  }
  return -1;
}

OVString CopyName(const wchar_t* name) { return name != nullptr ? OVString(name) : OVString(); }

// The date texts' view of the locale service. It holds nothing: every call asks the
// bridge for the service again.
class ToolsDateLocale final : public OVDateLocale {
 public:
  double ParseDate(const wchar_t* text, int flags) override {
    OVLocaleService* locale = GetLocaleService(kNoLoad);
    return locale != nullptr ? locale->ParseDate(text, flags) : 0.0;
  }
  int ParseMonthName(const wchar_t* text) override {
    OVLocaleService* locale = GetLocaleService(kNoLoad);
    return locale != nullptr ? locale->ParseMonthName(text) : 0;
  }
  OVString GetDayName(int weekday, bool localized) override {
    OVLocaleService* locale = GetLocaleService(kNoLoad);
    return locale != nullptr ? CopyName(locale->GetDayName(weekday, localized)) : OVString();
  }
  OVString GetShortDayName(int weekday, bool localized) override {
    OVLocaleService* locale = GetLocaleService(kNoLoad);
    return locale != nullptr ? CopyName(locale->GetShortDayName(weekday, localized)) : OVString();
  }
  OVString GetMonthName(int month, bool localized) override {
    OVLocaleService* locale = GetLocaleService(kNoLoad);
    return locale != nullptr ? CopyName(locale->GetMonthName(month, localized)) : OVString();
  }
  OVString GetShortMonthName(int month, bool localized) override {
    OVLocaleService* locale = GetLocaleService(kNoLoad);
    return locale != nullptr ? CopyName(locale->GetShortMonthName(month, localized)) : OVString();
  }
  OVString GetAmPm(int hour, bool localized) override {
    OVLocaleService* locale = GetLocaleService(kNoLoad);
    return locale != nullptr ? CopyName(locale->GetAmPm(hour, localized)) : OVString();
  }
  OVString GetShortAmPm(int hour, bool localized) override {
    OVLocaleService* locale = GetLocaleService(kNoLoad);
    return locale != nullptr ? CopyName(locale->GetShortAmPm(hour, localized)) : OVString();
  }
  OVString GetAgoText() override {
    OVLocaleService* locale = GetLocaleService(kNoLoad);
    return locale != nullptr ? CopyName(locale->GetAgoText()) : OVString();
  }
  void GetDateOrder(int* dayPosition, int* monthPosition, int* yearPosition) override {
    OVLocaleService* locale = GetLocaleService(kNoLoad);
    if (locale != nullptr) locale->GetDateOrder(dayPosition, monthPosition, yearPosition);
  }
};

ToolsDateLocale g_dateLocale;

// Null while the module has no locale service, so that the date texts fall back as
// they do without the module.
OVDateLocale* DateLocale() { return GetLocaleService(kNoLoad) != nullptr ? &g_dateLocale : nullptr; }

OVString TranslateText(const wchar_t* text) { return GetLocalizedString(text); }

// The core's log lines go to the product's channel under their operation's tag.
void WriteCoreLogLine(const wchar_t* tag, const wchar_t* text) { TraceLog(1, OVString(tag), L"%s", text); }

}  // namespace

void ovsystem::ConnectCoreServiceHooks() {
  ovcore::SetDefaultCipherKeyProvider(ReadDefaultCipherKey);
  ovcore::SetTextModeCompare(CompareByTextService);
  ovcore::SetTextFind(FindByTextService);
  OVDateTextHooks hooks;
  hooks.getLocale = DateLocale;
  hooks.translate = TranslateText;
  SetDateTextHooks(hooks);
  ovcore::SetLogSink(WriteCoreLogLine);
}

void ovsystem::DisconnectCoreServiceHooks() {
  ovcore::SetLogSink(nullptr);
  SetDateTextHooks(OVDateTextHooks{});
  ovcore::SetTextFind(nullptr);
  ovcore::SetTextModeCompare(nullptr);
  ovcore::SetDefaultCipherKeyProvider(nullptr);
}
