/*
 * Turns the bytes of a LIST chunk into named text values. ParseWaveInfoList checks the form type,
 * then steps through the sub-chunks, asking GetWaveInfoFieldName for the key of each and storing
 * its decoded text in the caller's map.
 */
#include "media/audio/WaveInfoList.h"

#include <cstring>
#include <vector>

#include "core/OVDateTime.h"
#include "media/audio/AudioByteOrder.h"

namespace {

struct InfoName {
  char id[5];
  const wchar_t* name;
};

const InfoName kInfoNames[] = {
    {"IARL", L"Archival Location"}, {"IART", L"Artist"},   {"ICMS", L"Commissioned"},  {"ICMT", L"Comment"},
    {"ICOP", L"Copyright"},         {"ICRD", L"Date"},     {"ICRP", L"Cropped"},       {"IDIM", L"Dimensions"},
    {"IDPI", L"Dot Per Inch"},      {"IENG", L"Engineer"}, {"IGNR", L"Genre"},         {"IKEY", L"Keywords"},
    {"ILGT", L"Lightness"},         {"IMED", L"Medium"},   {"INAM", L"Name"},          {"IPLT", L"Palette Setting"},
    {"IPRD", L"Album"},             {"ISBJ", L"Subject"},  {"ISFT", L"Software"},      {"ISHP", L"Sharpness"},
    {"ISRC", L"Source"},            {"ISRF", L"Source Form"}, {"ITCH", L"Technician"}, {"ITRK", L"Track #"},
    {"TORG", L"Publisher"},
};

}  // namespace

OVString GetWaveInfoFieldName(const char id[4]) {
  for (const InfoName& entry : kInfoNames) {
    // Four bytes are compared, case included, so id needs no terminating zero.
    if (std::memcmp(entry.id, id, 4) == 0) return OVString(entry.name);
  }
  OVString name;
  name.AppendNarrow(id, 4);
  return name;
}

void ParseWaveInfoList(const uint8_t* bytes, int64_t count, OVStringMap& info) {
  // Lists of other kinds (an editor's "adtl" markers after the INFO list) leave it alone.
  if (bytes == nullptr || count < 4 || std::memcmp(bytes, "INFO", 4) != 0) return;
  // Cleared after the form check, so a second INFO list replaces the first as a whole while other
  // lists leave the entries in place.
  info.RemoveAll();
  std::vector<uint8_t> text;
  int64_t offset = 4;
  while (count - offset >= 8) {
    const char* id = reinterpret_cast<const char*>(bytes + offset);
    const uint32_t size = ovaudio::LoadLE32(bytes + offset + 4);
    const int64_t padded = static_cast<int64_t>(size) + (size & 1);
    // The pad byte must be there too: a text of 5 bytes needs 6 after its header.
    if (padded > count - offset - 8) break;
    // The text ends at its first zero byte; one is appended for a text stored without
    // it, so that no letter is lost.
    text.assign(bytes + offset + 8, bytes + offset + 8 + padded);
    text.push_back(0);
    OVString value;
    value.FromBytes(text.data(), static_cast<int>(text.size()), 0, false);
    const OVString name = GetWaveInfoFieldName(id);
    if (std::memcmp(id, "ICRD", 4) == 0) {
      OVDateTime date;
      // A date that does not parse stays as the text found.
      if (date.FromText(value, 0)) value = date.ToNumberText();
    }
    info.SetValue(name, value);
    offset += 8 + padded;
  }
}
