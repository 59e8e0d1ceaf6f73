// The skin folder's reader and the picture elements of a loaded skin.

#include "modules/tools/OVToolsSkinFile.h"

#include <algorithm>
#include <cwctype>

#include "core/OVHandle.h"
#include "core/OVString.h"
#include "core/OVXMLDoc.h"
#include "modules/tools/OVToolsModule.h"

namespace ovtools {

namespace {

// Turns a skin folder into a LoadedSkin and draws the picture elements held in it. ReadSkinFolder
// loads and decodes main.xml, checks the root and passes its children one by one to a SkinReader,
// which fills the skin's maps. A failure up to the root check ends the load with a reason in *why,
// while a bad entry after it costs just that entry and adds a note. The key functions must serve
// both storing and lookup, since the maps hold lower-case keys. PictureSkinElement takes over a
// loaded picture, cuts it into state images and paints one of them in nine pieces.
std::wstring FromOVString(const OVString& text) {
  return std::wstring(text.GetText(), static_cast<size_t>(text.GetLength()));
}

// "main.xml" as text; false with *why when it is missing, too large or unreadable.
bool ReadSkinText(const std::wstring& path, std::wstring* text, std::wstring* why) {
  // Sharing for reading alone keeps others from opening the file for writing while it is read, so
  // the size taken below still holds at ReadFile. It also means the open fails while another
  // program has the file open for writing.
  OVFileHandle file(
      CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) {
    *why = L"its file \"" + path + L"\" cannot be opened (error " + std::to_wstring(GetLastError()) + L")";
    return false;
  }
  LARGE_INTEGER size{};
  // The limit of 1 << 20 (1048576) bytes is also what lets the size be narrowed to DWORD and int
  // further down without loss.
  if (!GetFileSizeEx(file.Get(), &size) || size.QuadPart > kMaxSkinFileBytes) {
    *why = L"its file \"" + path + L"\" is larger than " + std::to_wstring(kMaxSkinFileBytes) + L" bytes";
    return false;
  }
  std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
  DWORD read = 0;
  // An empty file skips the read and goes on as empty text. A short read counts as a failure, so a
  // truncated document never reaches the parser.
  if (!bytes.empty() &&
      (!ReadFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) || read != bytes.size())) {
    *why = L"its file \"" + path + L"\" cannot be read";
    return false;
  }
  // A UTF-8 byte order mark is skipped so that it does not become a character before the root
  // element. On fewer than three bytes compare sees a shorter string, finds it unequal and start
  // stays 0.
  size_t start = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  const int length = static_cast<int>(bytes.size() - start);
  // One wide unit per byte is always enough, because UTF-8 never decodes to more UTF-16 units than
  // it has bytes. A two-byte letter gives one unit, so the text is cut to the converted count
  // afterwards.
  text->assign(static_cast<size_t>(length), L'\0');
  // MultiByteToWideChar treats a length of 0 as an error, hence the separate case. With flags 0
  // invalid bytes do not make the call fail.
  const int converted =
      length == 0 ? 0 : MultiByteToWideChar(CP_UTF8, 0, bytes.data() + start, length, text->data(), length);
  text->resize(static_cast<size_t>(converted));
  return true;
}

// A plain relative file name inside the skin folder: it can name nothing outside it.
bool IsPlainRelativeName(const std::wstring& name) {
  if (name.empty() || name.size() > static_cast<size_t>(kMaxSkinFileName)) return false;
  if (name[0] == L'\\' || name[0] == L'/' || name.find(L':') != std::wstring::npos) return false;
  size_t partStart = 0;
  // The loop runs one step past the last character so that the final part is checked like the
  // others. For "icons\..\a.ico" the parts are "icons" and then "..", which ends it with false. A
  // doubled or trailing separator gives an empty part and fails too.
  for (size_t i = 0; i <= name.size(); ++i) {
    if (i < name.size() && name[i] < L' ') return false;
    if (i < name.size() && name[i] != L'\\' && name[i] != L'/') continue;
    const std::wstring part = name.substr(partStart, i - partStart);
    if (part.empty() || part == L"." || part == L"..") return false;
    partStart = i + 1;
  }
  return true;
}

// A decimal integer taking the whole text; false otherwise.
bool ParseNumber(const std::wstring& text, int* out) {
  int count = 0;
  const int value = OVString::ParseInt(text.c_str(), &count);
  // The count of characters parsed must equal the length, so "12px" fails with 2 of 4. *out is
  // written on success alone, which lets callers preset a default.
  if (text.empty() || count != static_cast<int>(text.size())) return false;
  *out = value;
  return true;
}

// "left,top,right,bottom", four decimal integers.
bool ParseRect(const std::wstring& text, RECT* out) {
  // The order of these pointers is the order of the numbers in the text: left, top, right, bottom.
  LONG* const sides[4] = {&out->left, &out->top, &out->right, &out->bottom};
  size_t start = 0;
  for (int i = 0; i < 4; ++i) {
    // The fourth number takes all the remaining text, so a fifth one is not dropped: "1,2,3,4,5"
    // leaves "4,5", which is no whole number. Sides parsed before a failure are already stored, so
    // *out must not be used after false.
    const size_t comma = i < 3 ? text.find(L',', start) : text.size();
    if (comma == std::wstring::npos) return false;
    int value = 0;
    if (!ParseNumber(text.substr(start, comma - start), &value)) return false;
    *sides[i] = value;
    start = comma + 1;
  }
  return true;
}

// "left,top,right,bottom", each 0 or more.
bool ParseBorders(const std::wstring& text, RECT* out) {
  // Draw relies on borders not being negative: its cut positions would otherwise run out of order.
  return ParseRect(text, out) && out->left >= 0 && out->top >= 0 && out->right >= 0 && out->bottom >= 0;
}

// The reader's view of one document: attributes of an element record as std::wstring.
class SkinDocument {
 public:
  explicit SkinDocument(const std::wstring& text) {
    wellFormed_ = document_.ParseText(text.c_str());
    // The document reads any element's attributes while an element is current.
    document_.FindElement(nullptr);
  }
  bool IsWellFormed() const { return wellFormed_; }
  std::wstring Error() const { return FromOVString(document_.GetErrorText()); }
  // Record 0 stands above the root element and is never an entry itself, which lets 0 mean "none"
  // here and at the end of a sibling chain.
  int Root() const { return document_.GetElementCount() > 1 ? document_.GetElementRecord(0).firstChild : 0; }
  int FirstChild(int element) const { return document_.GetElementRecord(element).firstChild; }
  int Next(int element) const { return document_.GetElementRecord(element).nextSibling; }
  std::wstring Tag(int element) const { return FromOVString(document_.GetTagName(element)); }
  std::wstring Attribute(int element, const wchar_t* name) const {
    return FromOVString(document_.GetAttribute(element, name));
  }

 private:
  OVXMLDoc document_;
  bool wellFormed_ = false;
};

// Keeps references to the skin, the document and the module path, so all three must outlive the
// reader. Use one reader per skin, because it remembers whether the image module was tried.
class SkinReader {
 public:
  SkinReader(LoadedSkin& skin, const SkinDocument& document, const std::wstring& imageModulePath,
             std::vector<std::wstring>* notes)
      : skin_(skin), document_(document), imageModulePath_(imageModulePath), notes_(notes) {}

  // Tags are compared with case. Any other tag, such as "Skin", is passed over without a note.
  void ReadEntry(int element) {
    const std::wstring tag = document_.Tag(element);
    if (tag == L"Element") {
      ReadElement(element);
    } else if (tag == L"Value") {
      ReadValue(element);
    } else if (tag == L"Color") {
      ReadColour(element);
    } else if (tag == L"Icon") {
      ReadIcon(element);
    }
  }

 private:
  void Note(const std::wstring& text) {
    if (notes_ != nullptr) notes_->push_back(text);
  }

  // The full path of an entry's file, or empty (noted) when the name is not a plain
  // one or no file is there.
  std::wstring FilePath(int element, const std::wstring& entry) {
    // The name is checked before it is joined to the folder; the join itself would accept "..\"
    // parts and lead outside the folder.
    const std::wstring name = document_.Attribute(element, L"File");
    if (!IsPlainRelativeName(name)) {
      Note(entry + L": the file name \"" + name + L"\" does not name a file of the skin's folder");
      return std::wstring();
    }
    const std::wstring path = skin_.folder + name;
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      Note(entry + L": the file \"" + path + L"\" is missing");
      return std::wstring();
    }
    return path;
  }

  // Loads the image module on the first element that needs it, so a skin of values and colours
  // alone never loads it. A failed attempt is remembered as null and not repeated; each later
  // element then gets its own note.
  OVImageServices* ImageServices() {
    if (!imageTried_) {
      imageTried_ = true;
      // The module is loaded into the skin, not the reader, because the pictures go on using its
      // code after the reader is gone.
      if (!imageModulePath_.empty() && skin_.imageModule.Load(imageModulePath_.c_str())) {
        auto entry = reinterpret_cast<OVGetImageEntry>(
            reinterpret_cast<void (*)()>(skin_.imageModule.GetProcAddress("GetOVImageAppDLL")));
        images_ = entry != nullptr ? entry() : nullptr;
      }
    }
    return images_;
  }

  void ReadElement(int element) {
    const std::wstring section = document_.Attribute(element, L"Section");
    const std::wstring name = document_.Attribute(element, L"Name");
    const std::wstring entry = L"the element " + section + L"/" + name;
    // This default stays when the Images attribute is empty; a text that is present but not a
    // number rejects the entry instead.
    int images = 1;
    const std::wstring imagesText = document_.Attribute(element, L"Images");
    RECT borders{0, 0, 0, 0};
    const std::wstring bordersText = document_.Attribute(element, L"Borders");
    if (section.empty() || name.empty() || (!imagesText.empty() && !ParseNumber(imagesText, &images)) || images < 1 ||
        images > 64 || (!bordersText.empty() && !ParseBorders(bordersText, &borders))) {
      Note(entry + L": its section, name, images or borders are not valid");
      return;
    }
    const std::wstring path = FilePath(element, entry);
    if (path.empty()) return;
    OVImageServices* services = ImageServices();
    OVPicture* picture = services != nullptr ? services->CreateImage() : nullptr;
    if (picture == nullptr) {
      Note(entry + L": no picture can be made without the image module");
      return;
    }
    // The division rejects a picture too narrow for its images: 3 pixels for 4 images gives 0,
    // which would make cells without width. Until an element owns the picture it must be destroyed
    // here.
    if (!picture->Load(path.c_str(), 0, 0, 0, -1, 1, 0, 0, 0, 0) || picture->GetWidth() / images < 1) {
      picture->Destroy(1);
      Note(entry + L": the picture \"" + path + L"\" cannot be read");
      return;
    }
    // A later element with the same key replaces the earlier one, whose destructor then destroys
    // its picture.
    skin_.elements[SkinKey(section.c_str(), name.c_str())] =
        std::make_unique<PictureSkinElement>(picture, images, borders);
  }

  void ReadValue(int element) {
    const std::wstring section = document_.Attribute(element, L"Section");
    const std::wstring name = document_.Attribute(element, L"Name");
    const std::wstring colourText = document_.Attribute(element, L"Color");
    const std::wstring numberText = document_.Attribute(element, L"Number");
    const std::wstring rectText = document_.Attribute(element, L"Rect");
    COLORREF colour = 0;
    int number = 0;
    RECT rect{};
    // The kinds are tried in the order colour, number, rectangle. A valid colour wins over the
    // other attributes, but a colour that is present and malformed does not fall through to them:
    // the entry is noted and left out. The same holds for a malformed number before a rectangle.
    if (!section.empty() && !name.empty() && ParseColour(colourText, &colour)) {
      // The colour is stored in COLORREF order, not as written: "1F2329" becomes 0x0029231F, or
      // 2695967.
      skin_.values[SkinKey(section.c_str(), name.c_str())] = static_cast<int>(colour);
    } else if (!section.empty() && !name.empty() && colourText.empty() && ParseNumber(numberText, &number)) {
      skin_.values[SkinKey(section.c_str(), name.c_str())] = number;
    } else if (!section.empty() && !name.empty() && colourText.empty() && numberText.empty() &&
               ParseRect(rectText, &rect)) {
      skin_.rects[SkinKey(section.c_str(), name.c_str())] = rect;
    } else {
      Note(L"the value " + section + L"/" + name +
           L": it needs a section, a name and a colour, a number or a rectangle");
    }
  }

  void ReadColour(int element) {
    const std::wstring section = document_.Attribute(element, L"Section");
    const std::wstring indexText = document_.Attribute(element, L"Index");
    int index = 0;
    COLORREF colour = 0;
    // An empty section is allowed here, unlike for values, since SkinColourKey replaces it:
    // Index="4" alone is stored as "general.4".
    if (!ParseNumber(indexText, &index) || index < 0 || !ParseColour(document_.Attribute(element, L"Value"), &colour)) {
      Note(L"the colour " + indexText + L": it needs an index and a colour");
      return;
    }
    skin_.colours[SkinColourKey(section.c_str(), index)] = colour;
  }

  void ReadIcon(int element) {
    const std::wstring name = document_.Attribute(element, L"Name");
    const std::wstring entry = L"the icon " + name;
    if (name.empty()) {
      Note(entry + L": it has no name");
      return;
    }
    const std::wstring path = FilePath(element, entry);
    if (path.empty()) return;
    // Read once now, so that a broken file is named here and never given to a window.
    OVIconHandle icon(static_cast<HICON>(LoadImageW(nullptr, path.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE)));
    if (!icon) {
      Note(entry + L": the icon \"" + path + L"\" cannot be read");
      return;
    }
    // The path is kept rather than the icon, because SkinService::MakeIcon loads the file again at
    // the size asked for. The key is lower case to match the lookup in LoadIcon.
    skin_.icons[LowerCase(name)] = path;
  }

  LoadedSkin& skin_;
  const SkinDocument& document_;
  const std::wstring& imageModulePath_;
  std::vector<std::wstring>* notes_;
  bool imageTried_ = false;
  OVImageServices* images_ = nullptr;
};

}  // namespace

// Null counts as empty text. "Tab" and "TextColor" give "tab|textcolor".
std::wstring SkinKey(const wchar_t* section, const wchar_t* name) {
  return LowerCase(std::wstring(section != nullptr ? section : L"") + L"|" + (name != nullptr ? name : L""));
}

std::wstring SkinColourKey(const wchar_t* section, int index) {
  const std::wstring named = section != nullptr && section[0] != L'\0' ? section : L"General";
  return LowerCase(named + L"." + std::to_wstring(index));
}

bool ParseColour(const std::wstring& text, COLORREF* out) {
  // The exact length and digit check come first, so that the hex parser sees six digits and the
  // value fits in 24 bits.
  if (text.size() != 6 || !std::all_of(text.begin(), text.end(), [](wchar_t c) { return iswxdigit(c) != 0; })) {
    return false;
  }
  const unsigned value = OVString::ParseUHex(text.c_str());
  *out = RGB((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
  return true;
}

std::unique_ptr<LoadedSkin> ReadSkinFolder(const std::wstring& folder, const std::wstring& imageModulePath,
                                           std::wstring* why, std::vector<std::wstring>* notes) {
  auto skin = std::make_unique<LoadedSkin>();
  skin->folder = folder;
  // This check must precede back(), which is undefined on an empty string.
  if (skin->folder.empty()) {
    *why = L"no folder is named";
    return nullptr;
  }
  if (skin->folder.back() != L'\\') skin->folder += L'\\';
  std::wstring text;
  if (!ReadSkinText(skin->folder + L"main.xml", &text, why)) return nullptr;
  const SkinDocument document(text);
  if (!document.IsWellFormed()) {
    *why = L"its \"main.xml\" is not well-formed (" + document.Error() + L")";
    return nullptr;
  }
  const int root = document.Root();
  const std::wstring rootName = root != 0 ? document.Tag(root) : std::wstring();
  if (rootName != L"QZMS" && rootName != L"QZS") {
    *why = L"its \"main.xml\" is no skin (the root is \"" + rootName + L"\", not \"QZMS\" or \"QZS\")";
    return nullptr;
  }
  SkinReader reader(*skin, document, imageModulePath, notes);
  int entries = 0;
  for (int child = document.FirstChild(root); child != 0; child = document.Next(child)) {
    // Children with unknown tags count towards the limit too. At child 1025 one note is added and
    // reading stops, keeping what was read so far.
    if (++entries > kMaxSkinEntries) {
      if (notes != nullptr) notes->push_back(L"entries after the first " + std::to_wstring(kMaxSkinEntries));
      break;
    }
    reader.ReadEntry(child);
  }
  return skin;
}

PictureSkinElement::PictureSkinElement(OVPicture* picture, int images, RECT borders)
    : picture_(picture), images_(images), borders_(borders), transparent_(false) {
  // Whole pixels per cell: a width of 103 with 4 images gives cells of 25, and the last 3 columns
  // are never drawn. The caller must have made sure that images is at least 1 and the cell is not
  // empty.
  cell_ = SIZE{picture->GetWidth() / images, picture->GetHeight()};
  picture->SetFrameSize(cell_.cx, cell_.cy, nullptr);
  // Looks for a first pixel whose top byte, its alpha, is below 0xFF. The scan covers all state
  // images, so one translucent state marks the whole element; a fully opaque picture is read to
  // the end.
  for (int y = 0; y < picture->GetHeight() && !transparent_; ++y) {
    for (int x = 0; x < picture->GetWidth(); ++x) {
      if ((picture->GetPixel(x, y) >> 24) != 0xFF) {
        transparent_ = true;
        break;
      }
    }
  }
}

PictureSkinElement::~PictureSkinElement() {
  if (picture_ != nullptr) picture_->Destroy(1);
}

// Sizes the given picture to one cell and draws state image 0 over its bounds. The three integers
// are ignored.
bool PictureSkinElement::PaintIntoPicture(OVPicture* picture, int, int, int) {
  if (picture == nullptr || !picture->Create(cell_.cx, cell_.cy, nullptr, 0)) return false;
  return Draw(picture, picture->GetBounds(), 0);
}

bool PictureSkinElement::Draw(OVPicture* surface, RECT rect, int flags) {
  if (surface == nullptr || !surface->IsValid() || rect.right <= rect.left || rect.bottom <= rect.top) return false;
  // With 4 images, 7 picks the last one and -1 the first. The clamp needs images_ to be at least
  // 1.
  const int index = std::clamp(flags, 0, images_ - 1);
  const int cellLeft = index * cell_.cx;
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  // Borders beyond half the rectangle or the cell would overlap: each side keeps at most half.
  const int left = std::min<int>({borders_.left, width / 2, cell_.cx / 2});
  // Right is held to what left has not taken, not to half, so an odd width is still covered:
  // borders of 3 on a width of 5 give 2 and 3, with no middle. Bottom follows top in the same way.
  const int right = std::min<int>({borders_.right, width - left, cell_.cx / 2});
  const int top = std::min<int>({borders_.top, height / 2, cell_.cy / 2});
  const int bottom = std::min<int>({borders_.bottom, height - top, cell_.cy / 2});
  // Four cuts per axis bound three columns and three rows. With borders of 3, cells 20 wide, state
  // image 1 and a target from 10 to 110, the target cuts are 10, 13, 107, 110 and the source cuts
  // 20, 23, 37, 40. The corners keep their size while the 14 middle pixels stretch to 94.
  const int targetX[4] = {rect.left, rect.left + left, rect.right - right, rect.right};
  const int targetY[4] = {rect.top, rect.top + top, rect.bottom - bottom, rect.bottom};
  const int sourceX[4] = {cellLeft, cellLeft + left, cellLeft + cell_.cx - right, cellLeft + cell_.cx};
  const int sourceY[4] = {0, top, cell_.cy - bottom, cell_.cy};
  bool drawn = false;
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      const RECT target{targetX[column], targetY[row], targetX[column + 1], targetY[row + 1]};
      const RECT source{sourceX[column], sourceY[row], sourceX[column + 1], sourceY[row + 1]};
      // A border of 0 makes its row or column empty, so an element without borders comes down to a
      // single copy of the middle piece.
      if (target.right <= target.left || target.bottom <= target.top || source.right <= source.left ||
          source.bottom <= source.top) {
        continue;
      }
      // The copy stands left of the || so that it runs for each piece; the other way round,
      // drawing would stop after the first success. The result is true when at least one piece was
      // drawn.
      drawn = picture_->CopyRectTo(surface, &target, &source) || drawn;
    }
  }
  return drawn;
}

// Reports the size of one state image, not of the whole picture.
bool PictureSkinElement::GetSize(SIZE* out) {
  if (out == nullptr) return false;
  *out = cell_;
  return true;
}

}  // namespace ovtools
