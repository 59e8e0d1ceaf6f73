// The XML document beside pugixml, in the same run, on the two jobs the system gives it:
//
// - Reading a store reply: parse a 1 MB or 10 MB order list (UTF-16 text, as the
//   downloader holds it) and read every track's attributes and child-element texts.
//   OV walks it the way callers do: find an element by name, enter, FindChildText and
//   GetChildAttribute per field, leave. pugixml parses the same wchar_t text with
//   parse_default and walks it with child()/attribute(). Its char build keeps UTF-8
//   in the tree, so it is measured twice: reading the UTF-8 values in place (Pugixml)
//   and converting each value to a wide string as a UTF-16 caller must (PugixmlWide).
//   The parse alone and the reading alone are measured too, to show where the time
//   goes.
// - Writing: build a list of N elements, each with a text and an attribute, by edits,
//   and take the text. OV splices its text on every edit, so the growth from 1,000 to
//   10,000 elements is reported (Complexity); pugixml appends to its DOM and saves to
//   a wchar_t string.
//
// The reading and building benchmarks check what they read or wrote against what the
// generator made (reading the built text back with the other implementation), so a
// fast wrong answer shows up as an error instead of a ratio.

#include <benchmark/benchmark.h>

#include <pugixml.hpp>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/OVString.h"
#include "core/OVXMLDoc.h"

namespace {

// ---- The store reply ----

// Deterministic pseudo-random numbers (xorshift32).
struct Scrambler {
  uint32_t x = 2463534242u;
  uint32_t Next() {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
  }
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }
};

// Field texts as they read after unescaping; the generator escapes them into the markup.
const wchar_t* const kWords[] = {
    L"Love",  L"Night",       L"Caf\u00e9",   L"\u00dcber",  L"Stra\u00dfe", L"Sommer",
    L"Rock & Roll",           L"Blue <Moon>", L"It's",       L"\u65e5\u672c\u8a9e",
    L"\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac",     L"Bj\u00f6rk", L"Sigur R\u00f3s",
    L"A/B",   L"na\u00efve",  L"\U0001F600 smile",          L"Dreams", L"Highway",
};
constexpr int kWordCount = static_cast<int>(sizeof(kWords) / sizeof(kWords[0]));
const wchar_t* const kGenres[] = {L"Pop", L"Rock", L"Jazz", L"Classical", L"Electronic"};

std::wstring Escape(const std::wstring& text) {
  std::wstring out;
  for (wchar_t c : text) {
    if (c == L'&') {
      out += L"&amp;";
    } else if (c == L'<') {
      out += L"&lt;";
    } else if (c == L'>') {
      out += L"&gt;";
    } else {
      out += c;
    }
  }
  return out;
}

struct StoreReply {
  std::wstring text;
  int tracks = 0;
  // UTF-16 units of every field the readers take from all tracks, after unescaping.
  int64_t fieldUnits = 0;
};

// An order list of at least targetUnits UTF-16 units: orders of 10 tracks, each track
// with three attributes and ten child elements (one with an attribute of its own), one
// element per line as the store's web service sends it.
StoreReply MakeStoreReply(size_t targetUnits) {
  StoreReply reply;
  Scrambler random;
  std::wstring& t = reply.text;
  t.reserve(targetUnits + 4096);
  t += L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
  t += L"<StoreReply status=\"ok\" version=\"2.1\">\r\n<Session>A1B2-C3D4</Session>\r\n<Orders>\r\n";
  auto field = [&](const wchar_t* name, const std::wstring& value) {
    t += L"<";
    t += name;
    t += L">";
    t += Escape(value);
    t += L"</";
    t += name;
    t += L">\r\n";
    reply.fieldUnits += static_cast<int64_t>(value.size());
  };
  auto phrase = [&](int words) {
    std::wstring value;
    for (int i = 0; i < words; ++i) {
      if (i > 0) value += L' ';
      value += kWords[random.Below(kWordCount)];
    }
    return value;
  };
  int order = 0;
  while (t.size() < targetUnits) {
    t += L"<Order id=\"" + std::to_wstring(50000 + order) + L"\" date=\"2024-03-" +
         std::to_wstring(10 + order % 19) + L"\">\r\n<Tracks>\r\n";
    for (int k = 0; k < 10; ++k) {
      const int id = reply.tracks + 1;
      const std::wstring idText = std::to_wstring(id);
      const std::wstring duration = std::to_wstring(60 + random.Below(540));
      const std::wstring explicitText = random.Below(4) == 0 ? L"true" : L"false";
      t += L"<Track id=\"" + idText + L"\" duration=\"" + duration + L"\" explicit=\"" +
           explicitText + L"\">\r\n";
      reply.fieldUnits += static_cast<int64_t>(idText.size() + duration.size() + explicitText.size());
      field(L"Title", phrase(3));
      field(L"Artist", phrase(2));
      field(L"Album", phrase(2));
      field(L"Genre", kGenres[random.Below(5)]);
      field(L"Year", std::to_wstring(1960 + random.Below(64)));
      field(L"TrackNumber", std::to_wstring(k + 1));
      const std::wstring price =
          std::to_wstring(random.Below(3)) + L"." + std::to_wstring(10 + random.Below(90));
      t += L"<Price currency=\"EUR\">" + price + L"</Price>\r\n";
      reply.fieldUnits += static_cast<int64_t>(price.size()) + 3;  // text and "EUR"
      field(L"Url", L"http://dl.example.com/t?id=" + idText + L"&fmt=mp3&q=" +
                        (random.Below(2) ? L"hi" : L"lo"));
      field(L"Isrc", L"USABC" + std::to_wstring(1000000 + id));
      field(L"Bitrate", random.Below(2) ? L"320" : L"256");
      t += L"</Track>\r\n";
      ++reply.tracks;
    }
    t += L"</Tracks>\r\n</Order>\r\n";
    ++order;
  }
  t += L"</Orders>\r\n</StoreReply>\r\n";
  return reply;
}

// The 1 MB and 10 MB documents (sizes in UTF-16 units), made once.
const StoreReply& StoreReplyOfMegabytes(int64_t megabytes) {
  static const StoreReply small = MakeStoreReply(size_t{1} << 20);
  static const StoreReply large = MakeStoreReply(size_t{10} << 20);
  return megabytes >= 10 ? large : small;
}

const wchar_t* const kTrackFields[] = {L"Title", L"Year", L"Artist", L"Album", L"Genre",
                                       L"TrackNumber", L"Price", L"Url", L"Isrc", L"Bitrate"};
const char* const kTrackFieldsUtf8[] = {"Title", "Year", "Artist", "Album", "Genre",
                                        "TrackNumber", "Price", "Url", "Isrc", "Bitrate"};

struct ReadTotals {
  int tracks = 0;
  int64_t units = 0;  // UTF-16 units (OV, PugixmlWide) or UTF-8 bytes (Pugixml)
};

ReadTotals ReadTracksOV(OVXMLDoc& doc) {
  ReadTotals totals;
  doc.ResetPosition();
  if (!doc.FindElement(L"/StoreReply/Orders") || !doc.EnterElement()) return totals;
  while (doc.FindElement(L"Order")) {
    doc.EnterElement();
    if (doc.FindElement(L"Tracks") && doc.EnterElement()) {
      while (doc.FindElement(L"Track")) {
        totals.units += doc.GetCurrentAttribute(L"id").GetLength();
        totals.units += doc.GetCurrentAttribute(L"duration").GetLength();
        totals.units += doc.GetCurrentAttribute(L"explicit").GetLength();
        for (const wchar_t* name : kTrackFields) totals.units += doc.FindChildText(name).GetLength();
        totals.units += doc.GetChildAttribute(L"Price", L"currency").GetLength();
        ++totals.tracks;
      }
      doc.LeaveElement();
    }
    doc.LeaveElement();
  }
  return totals;
}

ReadTotals ReadTracksPugixml(const pugi::xml_document& doc) {
  ReadTotals totals;
  const pugi::xml_node orders = doc.child("StoreReply").child("Orders");
  for (pugi::xml_node order : orders.children("Order")) {
    for (pugi::xml_node track : order.child("Tracks").children("Track")) {
      totals.units += static_cast<int64_t>(std::strlen(track.attribute("id").value()));
      totals.units += static_cast<int64_t>(std::strlen(track.attribute("duration").value()));
      totals.units += static_cast<int64_t>(std::strlen(track.attribute("explicit").value()));
      for (const char* name : kTrackFieldsUtf8) {
        totals.units += static_cast<int64_t>(std::strlen(track.child(name).child_value()));
      }
      totals.units +=
          static_cast<int64_t>(std::strlen(track.child("Price").attribute("currency").value()));
      ++totals.tracks;
    }
  }
  return totals;
}

ReadTotals ReadTracksPugixmlWide(const pugi::xml_document& doc) {
  ReadTotals totals;
  const pugi::xml_node orders = doc.child("StoreReply").child("Orders");
  for (pugi::xml_node order : orders.children("Order")) {
    for (pugi::xml_node track : order.child("Tracks").children("Track")) {
      totals.units += static_cast<int64_t>(pugi::as_wide(track.attribute("id").value()).size());
      totals.units +=
          static_cast<int64_t>(pugi::as_wide(track.attribute("duration").value()).size());
      totals.units +=
          static_cast<int64_t>(pugi::as_wide(track.attribute("explicit").value()).size());
      for (const char* name : kTrackFieldsUtf8) {
        totals.units += static_cast<int64_t>(pugi::as_wide(track.child(name).child_value()).size());
      }
      totals.units += static_cast<int64_t>(
          pugi::as_wide(track.child("Price").attribute("currency").value()).size());
      ++totals.tracks;
    }
  }
  return totals;
}

bool ParsePugixml(pugi::xml_document& doc, const std::wstring& text) {
  return doc.load_buffer(text.data(), text.size() * sizeof(wchar_t), pugi::parse_default,
                         pugi::encoding_wchar);
}

void ReportStoreReply(benchmark::State& state, const StoreReply& reply) {
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(reply.text.size() * sizeof(wchar_t)));
  state.SetItemsProcessed(state.iterations() * reply.tracks);
  state.counters["tracks"] = reply.tracks;
}

// Checks one reading against the generator; UTF-8 readings check the track count only.
bool CheckRead(benchmark::State& state, const StoreReply& reply, const ReadTotals& totals,
               bool countsUnits) {
  if (totals.tracks != reply.tracks || (countsUnits && totals.units != reply.fieldUnits)) {
    state.SkipWithError("the fields read differ from the document made");
    return false;
  }
  return true;
}

// ---- Parse only ----

void BM_XMLParse_OV(benchmark::State& state) {
  const StoreReply& reply = StoreReplyOfMegabytes(state.range(0));
  OVXMLDoc doc;
  for (auto _ : state) {
    if (!doc.ParseText(reply.text.c_str())) {
      state.SkipWithError("the store reply did not parse as well-formed");
      break;
    }
    benchmark::DoNotOptimize(doc.GetElementCount());
  }
  ReportStoreReply(state, reply);
}
BENCHMARK(BM_XMLParse_OV)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

void BM_XMLParse_Pugixml(benchmark::State& state) {
  const StoreReply& reply = StoreReplyOfMegabytes(state.range(0));
  pugi::xml_document doc;
  for (auto _ : state) {
    if (!ParsePugixml(doc, reply.text)) {
      state.SkipWithError("the store reply did not parse");
      break;
    }
    benchmark::DoNotOptimize(doc.first_child());
  }
  ReportStoreReply(state, reply);
}
BENCHMARK(BM_XMLParse_Pugixml)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

// ---- Parse and read every track ----

void BM_XMLParseAndRead_OV(benchmark::State& state) {
  const StoreReply& reply = StoreReplyOfMegabytes(state.range(0));
  OVXMLDoc doc;
  for (auto _ : state) {
    doc.ParseText(reply.text.c_str());
    const ReadTotals totals = ReadTracksOV(doc);
    if (!CheckRead(state, reply, totals, true)) break;
  }
  ReportStoreReply(state, reply);
}
BENCHMARK(BM_XMLParseAndRead_OV)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

void BM_XMLParseAndRead_Pugixml(benchmark::State& state) {
  const StoreReply& reply = StoreReplyOfMegabytes(state.range(0));
  pugi::xml_document doc;
  for (auto _ : state) {
    ParsePugixml(doc, reply.text);
    const ReadTotals totals = ReadTracksPugixml(doc);
    if (!CheckRead(state, reply, totals, false)) break;
  }
  ReportStoreReply(state, reply);
}
BENCHMARK(BM_XMLParseAndRead_Pugixml)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

void BM_XMLParseAndRead_PugixmlWide(benchmark::State& state) {
  const StoreReply& reply = StoreReplyOfMegabytes(state.range(0));
  pugi::xml_document doc;
  for (auto _ : state) {
    ParsePugixml(doc, reply.text);
    const ReadTotals totals = ReadTracksPugixmlWide(doc);
    if (!CheckRead(state, reply, totals, true)) break;
  }
  ReportStoreReply(state, reply);
}
BENCHMARK(BM_XMLParseAndRead_PugixmlWide)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

// ---- Read every track of a parsed document ----

void BM_XMLRead_OV(benchmark::State& state) {
  const StoreReply& reply = StoreReplyOfMegabytes(state.range(0));
  OVXMLDoc doc;
  doc.ParseText(reply.text.c_str());
  for (auto _ : state) {
    const ReadTotals totals = ReadTracksOV(doc);
    if (!CheckRead(state, reply, totals, true)) break;
  }
  ReportStoreReply(state, reply);
}
BENCHMARK(BM_XMLRead_OV)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

void BM_XMLRead_Pugixml(benchmark::State& state) {
  const StoreReply& reply = StoreReplyOfMegabytes(state.range(0));
  pugi::xml_document doc;
  ParsePugixml(doc, reply.text);
  for (auto _ : state) {
    const ReadTotals totals = ReadTracksPugixml(doc);
    if (!CheckRead(state, reply, totals, false)) break;
  }
  ReportStoreReply(state, reply);
}
BENCHMARK(BM_XMLRead_Pugixml)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

void BM_XMLRead_PugixmlWide(benchmark::State& state) {
  const StoreReply& reply = StoreReplyOfMegabytes(state.range(0));
  pugi::xml_document doc;
  ParsePugixml(doc, reply.text);
  for (auto _ : state) {
    const ReadTotals totals = ReadTracksPugixmlWide(doc);
    if (!CheckRead(state, reply, totals, true)) break;
  }
  ReportStoreReply(state, reply);
}
BENCHMARK(BM_XMLRead_PugixmlWide)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

// ---- Building N elements ----

constexpr int kMaxBuilt = 10000;

// The element texts, in UTF-16 for OV and UTF-8 for pugixml's char build, made once.
struct BuildTexts {
  std::vector<std::wstring> wide;
  std::vector<std::string> utf8;
};

const BuildTexts& TitlesToBuild() {
  static const BuildTexts texts = [] {
    BuildTexts made;
    Scrambler random;
    for (int i = 0; i < kMaxBuilt; ++i) {
      std::wstring title = L"Track " + std::to_wstring(i + 1) + L" - ";
      title += kWords[random.Below(kWordCount)];
      made.utf8.push_back(pugi::as_utf8(title));
      made.wide.push_back(std::move(title));
    }
    return made;
  }();
  return texts;
}

// <Tracks> with n children <Track id="i">title</Track>, each added by the add operation
// as the next child and given its attribute by a second edit.
void BuildOV(OVXMLDoc& doc, int n) {
  const BuildTexts& titles = TitlesToBuild();
  doc.AddElement(L"Tracks", nullptr);
  for (int i = 0; i < n; ++i) {
    doc.AddElement(L"Track", titles.wide[static_cast<size_t>(i)].c_str(), OVXMLDoc::kNodeAsChild);
    doc.SetAttributeInt(doc.GetCurrentChild(), L"id", i + 1);
  }
}

// Collects pugixml's output as UTF-16.
struct WideStringWriter : pugi::xml_writer {
  std::wstring text;
  void write(const void* data, size_t size) override {
    const size_t old = text.size();
    text.resize(old + size / sizeof(wchar_t));
    std::memcpy(&text[old], data, size / sizeof(wchar_t) * sizeof(wchar_t));
  }
};

// The same list; one element per line with no indentation, as OV writes it (pugixml's
// line end is LF where OV writes CR LF).
std::wstring BuildPugixml(int n) {
  const BuildTexts& titles = TitlesToBuild();
  pugi::xml_document doc;
  pugi::xml_node list = doc.append_child("Tracks");
  for (int i = 0; i < n; ++i) {
    pugi::xml_node track = list.append_child("Track");
    track.append_attribute("id").set_value(i + 1);
    track.text().set(titles.utf8[static_cast<size_t>(i)].c_str());
  }
  WideStringWriter writer;
  doc.save(writer, "", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_wchar);
  return std::move(writer.text);
}

// Reads a built text back with the other implementation: n Track elements whose id
// attributes and texts are the ones given.
bool BuiltTextHolds(const std::wstring& text, int n) {
  const BuildTexts& titles = TitlesToBuild();
  pugi::xml_document doc;
  if (!ParsePugixml(doc, text)) return false;
  int i = 0;
  for (pugi::xml_node track : doc.child("Tracks").children("Track")) {
    if (i >= n || track.attribute("id").as_int() != i + 1 ||
        titles.utf8[static_cast<size_t>(i)] != track.child_value()) {
      return false;
    }
    ++i;
  }
  return i == n;
}

bool BuiltTextHoldsOV(const std::wstring& text, int n) {
  const BuildTexts& titles = TitlesToBuild();
  OVXMLDoc doc;
  if (!doc.ParseText(text.c_str()) || !doc.FindElement(L"/Tracks") || !doc.EnterElement()) {
    return false;
  }
  int i = 0;
  while (doc.FindElement(L"Track")) {
    if (i >= n || doc.GetCurrentAttribute(L"id").ToInt() != i + 1 ||
        titles.wide[static_cast<size_t>(i)] != static_cast<const wchar_t*>(doc.GetCurrentElementText())) {
      return false;
    }
    ++i;
  }
  return i == n;
}

void BM_XMLBuild_OV(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  {
    OVXMLDoc check;
    BuildOV(check, n);
    if (!BuiltTextHolds(static_cast<const wchar_t*>(check.GetText()), n)) {
      state.SkipWithError("the built document does not read back");
      return;
    }
  }
  for (auto _ : state) {
    OVXMLDoc doc;
    BuildOV(doc, n);
    benchmark::DoNotOptimize(doc.GetText().GetLength());
  }
  state.SetItemsProcessed(state.iterations() * n);
  state.SetComplexityN(n);
}
BENCHMARK(BM_XMLBuild_OV)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

void BM_XMLBuild_Pugixml(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  if (!BuiltTextHoldsOV(BuildPugixml(n), n)) {
    state.SkipWithError("the built document does not read back");
    return;
  }
  for (auto _ : state) {
    std::wstring text = BuildPugixml(n);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetItemsProcessed(state.iterations() * n);
  state.SetComplexityN(n);
}
BENCHMARK(BM_XMLBuild_Pugixml)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace
