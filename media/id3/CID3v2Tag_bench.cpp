// The tag library beside TagLib (built from Debian's source package):
//   ReadTags_*:  1,000 tags (ID3v2.3 or 2.4, about twenty text fields, a comment, a user
//                text and a 300 KB picture), each parsed from memory, every text field
//                read and the picture's bytes copied out.
//   EditFiles_*: one field edited in each of 500 files of 8 MB whose tag has padding:
//                read the tag, change the title, save. Counters: bytes written per file.

#include <windows.h>

#include <benchmark/benchmark.h>

#include <taglib/attachedpictureframe.h>
#include <taglib/commentsframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>
#include <taglib/tbytevectorstream.h>
#include <taglib/tfilestream.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/OVByteBuffer.h"
#include "core/OVHandle.h"
#include "media/id3/CID3v2Tag.h"
#include "media/id3/ID3FileAccess.h"
#include "media/id3/ID3Synchsafe.h"
#include "system/modules/OVReaderBase.h"

namespace {

// LoadTags gives four tags and the loops take them in turn, so each one is parsed 250 times in a
// pass of 1,000.
constexpr int kTagsRead = 1000;
constexpr int kFilesEdited = 500;
constexpr int64_t kFileSize = 8 * 1024 * 1024;

// Builds a Windows path from the folder in OV_FIXTURES. Slashes become backslashes, and a path
// that then starts with a backslash gets Z:, the drive on which Wine by default shows the Unix
// root. With /data/fx and a.tag the result is Z:\data\fx\a.tag.
std::wstring FixturePath(const std::wstring& name) {
  const char* folder = getenv("OV_FIXTURES");
  std::wstring path;
  for (const char* c = folder != nullptr ? folder : ""; *c != 0; ++c) path.push_back(*c == '/' ? L'\\' : static_cast<wchar_t>(*c));
  if (!path.empty() && path[0] == L'\\') path = L"Z:" + path;
  return path + L"\\" + name;
}

// Returns an empty vector when the file cannot be opened or measured. The final resize trims the
// buffer to the bytes really read, so a short read never leaves zero filler at the end that would
// look like tag data.
std::vector<char> ReadWholeFile(const std::wstring& path) {
  std::vector<char> bytes;
  OVFileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  LARGE_INTEGER size{};
  if (!file || !GetFileSizeEx(file.Get(), &size)) return bytes;
  bytes.resize(static_cast<size_t>(size.QuadPart));
  DWORD read = 0;
  ReadFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
  bytes.resize(read);
  return bytes;
}

// Reads four fixtures, for version 3 bench_v23_0.tag to bench_v23_3.tag. One that cannot be read
// stays in the list as an empty vector, so the list has four entries and the callers' modulo by
// its size never divides by zero.
std::vector<std::vector<char>> LoadTags(int version) {
  std::vector<std::vector<char>> tags;
  for (int n = 0; n < 4; ++n) {
    tags.push_back(ReadWholeFile(FixturePath(L"bench_v2" + std::to_wstring(version) + L"_" + std::to_wstring(n) + L".tag")));
  }
  return tags;
}

// The text fields of the benchmark tags, by name.
const wchar_t* const kTextFields[] = {
    L"Name", L"Artist", L"Album Artist", L"Album", L"Track #", L"Disc #", L"Genre", L"Composer", L"Conductor",
    L"Copyright", L"Encoding Settings", L"BPM", L"Lyricist", L"Original Artist", L"Subtitle", L"Grouping",
    L"Publisher", L"Album Sort", L"Artist Sort", L"Comment", L"Band", L"Year", L"Date",
};

// The fixtures are loaded ahead of the state loop, so disk reads are not timed. Parsing, the field
// lookups, the picture copy and the destruction of each tag are.
void ReadTags_OVTag(benchmark::State& state, int version) {
  const std::vector<std::vector<char>> tags = LoadTags(version);
  for (auto _ : state) {
    size_t characters = 0;
    size_t pictureBytes = 0;
    for (int i = 0; i < kTagsRead; ++i) {
      const std::vector<char>& bytes = tags[static_cast<size_t>(i) % tags.size()];
      CID3v2Tag tag;
      tag.ReadFromBytes(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size()), 0);
      // Each of the 23 names is looked up separately, which makes 23,000 lookups in a pass. The
      // TagLib counterpart walks its frame list once instead, so the two differ in how they reach
      // the text.
      for (const wchar_t* field : kTextFields) characters += static_cast<size_t>(tag.GetFieldValue(field, false).GetLength());
      OVPtrArray entries;
      OVPtrArray frames;
      // frames[0] may be read only after FindFrames has returned true. Just the first picture is
      // copied, into a buffer that is new for each tag, so its allocation is part of the measured
      // time.
      if (tag.FindFrames(L"Image File", entries, frames, false)) {
        OVByteBuffer image;
        static_cast<CID3v2Frame*>(frames[0])->GetPictureData(image);
        pictureBytes += static_cast<size_t>(image.GetLength());
      }
    }
    // The sums are not reported. Handing them to DoNotOptimize keeps the compiler from dropping
    // the reads that feed them.
    benchmark::DoNotOptimize(characters);
    benchmark::DoNotOptimize(pictureBytes);
  }
  // A plain counter is shown as it was set, so this stays at 1,000 however many iterations ran.
  state.counters["tags"] = kTagsRead;
}

void ReadTags_TagLib(benchmark::State& state, int version) {
  const std::vector<std::vector<char>> tags = LoadTags(version);
  for (auto _ : state) {
    size_t characters = 0;
    size_t pictureBytes = 0;
    for (int i = 0; i < kTagsRead; ++i) {
      const std::vector<char>& bytes = tags[static_cast<size_t>(i) % tags.size()];
      // The declaration order matters: MPEG::File does not own a stream passed by pointer, so the
      // stream must outlive it. Locals are destroyed in reverse order, which ends the file first.
      TagLib::ByteVector data(bytes.data(), static_cast<unsigned>(bytes.size()));
      TagLib::ByteVectorStream stream(data);
      // The last argument turns off reading the audio properties, so only tag work is measured.
      TagLib::MPEG::File file(&stream, TagLib::ID3v2::FrameFactory::instance(), false);
      TagLib::ID3v2::Tag* tag = file.ID3v2Tag(false);
      if (tag == nullptr) continue;
      for (TagLib::ID3v2::Frame* frame : tag->frameList()) {
        // A user text frame derives from TextIdentificationFrame, so it is counted in this branch
        // as well and needs no branch of its own.
        if (auto* text = dynamic_cast<TagLib::ID3v2::TextIdentificationFrame*>(frame)) {
          characters += text->fieldList().toString("; ").size();
        } else if (auto* comment = dynamic_cast<TagLib::ID3v2::CommentsFrame*>(frame)) {
          characters += comment->text().size();
        } else if (auto* picture = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*>(frame)) {
          // A copy of its own, as the library hands the caller.
          const TagLib::ByteVector image = picture->picture();
          // A TagLib ByteVector shares its data when copied, so this vector is what actually
          // duplicates the picture's bytes.
          std::vector<char> copy(image.begin(), image.end());
          pictureBytes += copy.size();
        }
      }
    }
    benchmark::DoNotOptimize(characters);
    benchmark::DoNotOptimize(pictureBytes);
  }
  state.counters["tags"] = kTagsRead;
}

// The last capture argument is the minor version, 3 or 4, and picks the fixtures. Name replaces
// the default name made from the function and the capture label.
BENCHMARK_CAPTURE(ReadTags_OVTag, v23, 3)->Name("BM_ReadTags23_OVTag")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadTags_TagLib, v23, 3)->Name("BM_ReadTags23_TagLib")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadTags_OVTag, v24, 4)->Name("BM_ReadTags24_OVTag")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadTags_TagLib, v24, 4)->Name("BM_ReadTags24_TagLib")->Unit(benchmark::kMillisecond);

// ---- Editing files ----

std::atomic<int64_t> g_bytesWritten{0};

// The local file object of the writers, counting what it writes (the reader module has
// none yet; this is the same Win32 file the module's would be).
class CountingFile final : public OVReaderBase {
 public:
  // Only stores the path. Nothing is opened until Create or Open is called.
  explicit CountingFile(const wchar_t* path) : path_(path) {}
  bool Create() override { return OpenWith(CREATE_ALWAYS); }
  bool Open() override { return OpenWith(OPEN_EXISTING); }
  void Close() override { file_.Close(); }
  // A failed read returns 0, the same as the end of the file, so a caller can tell how much
  // arrived but not why it stopped.
  int Read(void* buffer, int bytes) override {
    DWORD read = 0;
    return ReadFile(file_.Get(), buffer, static_cast<DWORD>(bytes), &read, nullptr) ? static_cast<int>(read) : 0;
  }
  int Write(const void* data, int bytes) override {
    DWORD written = 0;
    if (!WriteFile(file_.Get(), data, static_cast<DWORD>(bytes), &written, nullptr)) return 0;
    // Adds what the system reports as written, not what was asked for. A failed write has already
    // returned and adds nothing.
    g_bytesWritten += written;
    return static_cast<int>(written);
  }
  int64_t GetSize() override {
    LARGE_INTEGER size{};
    return GetFileSizeEx(file_.Get(), &size) ? size.QuadPart : 0;
  }
  // Moving by 0 from the current position changes nothing and returns where the pointer is, or -1
  // on failure.
  int64_t GetPosition() override { return Seek(0, 1); }
  int64_t Seek(int64_t offset, int origin) override {
    LARGE_INTEGER distance{};
    distance.QuadPart = offset;
    LARGE_INTEGER reached{};
    // Origin 0 counts from the start and 1 from the current position; every other value counts
    // from the end.
    return SetFilePointerEx(file_.Get(), distance, &reached, origin == 0 ? FILE_BEGIN : (origin == 1 ? FILE_CURRENT : FILE_END))
               ? reached.QuadPart
               : -1;
  }

 private:
  bool OpenWith(DWORD disposition) {
    // Both Create and Open come here and differ only in the disposition: CREATE_ALWAYS empties an
    // existing file, OPEN_EXISTING fails when there is none.
    file_.Reset(CreateFileW(path_.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
    return file_.IsValid();
  }
  std::wstring path_;
  OVFileHandle file_;
};

OVReader* MakeCountingFile(const wchar_t* path) { return new CountingFile(path); }

// TagLib's file stream, counting what it writes. FileStream writes a block of the same
// size or smaller through writeBlock; a larger one, and the tail a removal moves, it
// writes itself.
class CountingStream : public TagLib::FileStream {
 public:
  explicit CountingStream(const wchar_t* path) : TagLib::FileStream(path) {}
  // Calls made inside FileStream arrive here too, because the method is virtual. That is why
  // insert below counts only the case that bypasses it.
  void writeBlock(const TagLib::ByteVector& data) override {
    g_bytesWritten += data.size();
    TagLib::FileStream::writeBlock(data);
  }
  void insert(const TagLib::ByteVector& data, unsigned long start, unsigned long replace) override {
    // A larger block pushes the rest of the file back, so the tail is counted as well. Putting
    // 301,000 bytes in place of the first 300,000 of an 8,388,608-byte file counts 301,000 +
    // 8,088,608 = 8,389,608. The sum must come before the base call, which changes length().
    if (data.size() > replace) g_bytesWritten += data.size() + (length() - static_cast<long>(start + replace));
    TagLib::FileStream::insert(data, start, replace);
  }
  void removeBlock(unsigned long start, unsigned long count) override {
    // Removing a block moves everything behind it forward. Taking 1,000 bytes out at 300,000 of
    // 8,388,608 counts 8,087,608. This too needs the length from before the call.
    g_bytesWritten += length() - static_cast<long>(start + count);
    TagLib::FileStream::removeBlock(start, count);
  }
};

// 500 files of 8 MB (sparse: the audio is never read back), each starting with one of
// the benchmark tags, made once in the temporary folder.
std::vector<std::wstring> MakeFiles(int version) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  // GetTempPathW returns a path ending in a backslash, so none is added. The process id and the
  // version keep parallel runs and the two tag versions in separate folders.
  const std::wstring folder = std::wstring(temp) + L"ovid3bench-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(version) + L"\\";
  CreateDirectoryW(folder.c_str(), nullptr);
  const std::vector<std::vector<char>> tags = LoadTags(version);
  std::vector<std::wstring> paths;
  for (int i = 0; i < kFilesEdited; ++i) {
    const std::wstring path = folder + L"song" + std::to_wstring(i) + L".mp3";
    // CREATE_ALWAYS replaces a song file that is already there, so every benchmark starts from
    // unedited tags.
    OVFileHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    const std::vector<char>& tag = tags[static_cast<size_t>(i) % tags.size()];
    DWORD written = 0;
    WriteFile(file.Get(), tag.data(), static_cast<DWORD>(tag.size()), &written, nullptr);
    LARGE_INTEGER end{};
    end.QuadPart = kFileSize;
    // Setting the end of the file beyond the tag gives it its full length without writing any
    // audio. These plain handles bypass g_bytesWritten.
    SetFilePointerEx(file.Get(), end, nullptr, FILE_BEGIN);
    SetEndOfFile(file.Get());
    paths.push_back(path);
  }
  return paths;
}

void RemoveFiles(const std::vector<std::wstring>& paths) {
  // The files go first because RemoveDirectoryW removes only an empty folder. The folder's name is
  // cut from the first path, hence the check for an empty list.
  for (const std::wstring& path : paths) DeleteFileW(path.c_str());
  if (!paths.empty()) RemoveDirectoryW(paths[0].substr(0, paths[0].rfind(L'\\')).c_str());
}

// The title of edit n: same length each time, so every save fits the padding.
std::wstring TitleOf(int64_t n) { return L"Edited title " + std::to_wstring(1000000 + n); }

void EditFiles_OVTag(benchmark::State& state, int version) {
  const std::vector<std::wstring> paths = MakeFiles(version);
  // The maker is one pointer for the whole process. It is set before the first save so that the
  // tag's file objects are counting ones, and set back to null after the loop so that later code
  // gets the normal objects.
  id3::SetLocalFileObjectMakerForTesting(MakeCountingFile);
  int64_t edits = 0;
  // Both libraries add to the same counter, so each benchmark has to reset it before its own loop.
  g_bytesWritten = 0;
  for (auto _ : state) {
    for (const std::wstring& path : paths) {
      // What the MP3 plug-in does: read the tag's bytes, parse, set, save.
      CountingFile file(path.c_str());
      if (!file.Open()) continue;
      uint8_t header[10];
      file.Read(header, 10);
      // The last four header bytes hold the tag size, seven bits in each, without the ten header
      // bytes themselves. 00 00 02 01 means 2 * 128 + 1 = 257, so the buffer takes 267 bytes.
      OVByteBuffer bytes(10 + static_cast<int>(DecodeSynchsafe(header + 6)));
      // Goes back to the start because the parser is given the header along with the body.
      file.Seek(0, 0);
      file.Read(bytes.GetData(), bytes.GetLength());
      file.Close();
      CID3v2Tag tag;
      tag.ReadFromBuffer(bytes, 0);
      // The number rises with every edit, so no save finds its title already in place. With 1,500
      // edits the titles run from 1000000 to 1001499, all 20 characters long.
      tag.SetField(L"Name", OVString(TitleOf(edits++).c_str()));
      tag.WriteToFile(path.c_str(), false);
    }
  }
  id3::SetLocalFileObjectMakerForTesting(nullptr);
  // An average over the edits made; a file that could not be opened is not in the count.
  state.counters["bytes written per file"] = static_cast<double>(g_bytesWritten) / static_cast<double>(edits);
  RemoveFiles(paths);
}

void EditFiles_TagLib(benchmark::State& state, int version) {
  const std::vector<std::wstring> paths = MakeFiles(version);
  int64_t edits = 0;
  g_bytesWritten = 0;
  for (auto _ : state) {
    for (const std::wstring& path : paths) {
      CountingStream stream(path.c_str());
      TagLib::MPEG::File file(&stream, TagLib::ID3v2::FrameFactory::instance(), false);
      // With true the tag is created when the file has none, so the pointer is never null.
      file.ID3v2Tag(true)->setTitle(TagLib::String(TitleOf(edits++)));
      // Only the ID3v2 tag is saved and other tags are left in place. The version is passed on
      // because TagLib would otherwise write ID3v2.4 for the 2.3 files too.
      file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone,
                version == 4 ? TagLib::ID3v2::v4 : TagLib::ID3v2::v3);
    }
  }
  state.counters["bytes written per file"] = static_cast<double>(g_bytesWritten) / static_cast<double>(edits);
  RemoveFiles(paths);
}

// Three fixed iterations over 500 files make 1,500 saves, the same number for both libraries,
// instead of a count picked from the running time.
BENCHMARK_CAPTURE(EditFiles_OVTag, v23, 3)->Name("BM_EditFiles23_OVTag")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(EditFiles_TagLib, v23, 3)->Name("BM_EditFiles23_TagLib")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(EditFiles_OVTag, v24, 4)->Name("BM_EditFiles24_OVTag")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(EditFiles_TagLib, v24, 4)->Name("BM_EditFiles24_TagLib")->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
