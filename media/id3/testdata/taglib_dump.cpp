// Native reader of the tag library's written files, over Debian's TagLib: prints the
// ID3v2 tag of an MPEG file as JSON for check_written_tags.py to compare with what the
// library meant to write. Built natively (not for Windows) by media/CMakeLists.txt.
//
// Usage: id3_taglib_dump FILE
// Output: {"version": N, "size": TAG_BYTES, "frames": [{"id": "TIT2", ...}, ...]} with
// each frame's fields as TagLib reads them ("text", "desc", "lang", "mime", "type",
// "data" as hex, "owner", "email", "rating", "url").

#include <taglib/attachedpictureframe.h>
#include <taglib/commentsframe.h>
#include <taglib/id3v2frame.h>
#include <taglib/id3v2header.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/popularimeterframe.h>
#include <taglib/privateframe.h>
#include <taglib/textidentificationframe.h>
#include <taglib/unsynchronizedlyricsframe.h>
#include <taglib/urllinkframe.h>

#include <cstdio>
#include <string>

namespace {

std::string Quote(const TagLib::String& text) {
  std::string out = "\"";
  const std::wstring wide = text.toWString();
  for (wchar_t c : wide) {
    const unsigned long code = static_cast<unsigned long>(c);
    char buffer[16];
    if (code == '"' || code == '\\') {
      out += '\\';
      out += static_cast<char>(code);
    } else if (code >= 0x20 && code < 0x7F) {
      out += static_cast<char>(code);
    } else if (code > 0xFFFF) {
      const unsigned long v = code - 0x10000;
      std::snprintf(buffer, sizeof(buffer), "\\u%04lx\\u%04lx", 0xD800 + (v >> 10), 0xDC00 + (v & 0x3FF));
      out += buffer;
    } else {
      std::snprintf(buffer, sizeof(buffer), "\\u%04lx", code);
      out += buffer;
    }
  }
  return out + "\"";
}

std::string Hex(const TagLib::ByteVector& bytes) {
  std::string out = "\"";
  char buffer[4];
  for (unsigned i = 0; i < bytes.size(); ++i) {
    // Without the cast, a byte of FF could widen to a negative int and print as ffffffff, which
    // the four-byte buffer would cut to fff.
    std::snprintf(buffer, sizeof(buffer), "%02x", static_cast<unsigned char>(bytes[i]));
    out += buffer;
  }
  return out + "\"";
}

// Keeps the list's order; an empty list gives [].
std::string Texts(TagLib::StringList list) {
  std::string out = "[";
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it != list.begin()) out += ", ";
    out += Quote(*it);
  }
  return out + "]";
}

// Builds one JSON object, picking the fields by the class TagLib chose for the frame. A frame of a
// class not tested here prints its id alone, so it still shows up in the list.
std::string Describe(TagLib::ID3v2::Frame* frame) {
  using namespace TagLib::ID3v2;
  // The length is passed because a ByteVector need not end in a zero byte.
  const std::string id(frame->frameID().data(), frame->frameID().size());
  std::string out = "{\"id\": \"" + id + "\"";
  // Must come before the plain text test: UserTextIdentificationFrame derives from
  // TextIdentificationFrame, so the other order would catch it there and lose the separate
  // description.
  if (auto* text = dynamic_cast<UserTextIdentificationFrame*>(frame)) {
    // Only the first field is compared and removed, so a value that repeats the description
    // survives: "d", "d" prints as the description "d" and the text ["d"].
    TagLib::StringList fields = text->fieldList();
    // TagLib keeps the description as the first field.
    if (!fields.isEmpty() && fields.front() == text->description()) fields.erase(fields.begin());
    out += ", \"desc\": " + Quote(text->description()) + ", \"text\": " + Texts(fields);
  } else if (auto* text = dynamic_cast<TextIdentificationFrame*>(frame)) {
    out += ", \"text\": " + Texts(text->fieldList());
  } else if (auto* comment = dynamic_cast<CommentsFrame*>(frame)) {
    // The language goes out as the hex of its raw bytes, so "eng" reads 656e67 and bytes that are
    // not letters remain visible.
    out += ", \"lang\": " + Hex(comment->language()) + ", \"desc\": " + Quote(comment->description()) +
           ", \"text\": " + Quote(comment->text());
  } else if (auto* lyrics = dynamic_cast<UnsynchronizedLyricsFrame*>(frame)) {
    out += ", \"lang\": " + Hex(lyrics->language()) + ", \"desc\": " + Quote(lyrics->description()) +
           ", \"text\": " + Quote(lyrics->text());
  } else if (auto* picture = dynamic_cast<AttachedPictureFrame*>(frame)) {
    out += ", \"mime\": " + Quote(picture->mimeType()) + ", \"type\": " + std::to_string(picture->type()) +
           ", \"desc\": " + Quote(picture->description()) + ", \"data\": " + Hex(picture->picture());
  } else if (auto* rating = dynamic_cast<PopularimeterFrame*>(frame)) {
    out += ", \"email\": " + Quote(rating->email()) + ", \"rating\": " + std::to_string(rating->rating());
  } else if (auto* owned = dynamic_cast<PrivateFrame*>(frame)) {
    out += ", \"owner\": " + Quote(owned->owner()) + ", \"data\": " + Hex(owned->data());
  } else if (auto* url = dynamic_cast<UrlLinkFrame*>(frame)) {
    out += ", \"url\": " + Quote(url->url());
  }
  return out + "}";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: id3_taglib_dump FILE\n");
    return 2;
  }
  // The second argument turns off reading of the audio properties, as only the tag is wanted.
  TagLib::MPEG::File file(argv[1], false);
  // With false, TagLib returns null for a file without an ID3v2 tag instead of creating an empty
  // one.
  TagLib::ID3v2::Tag* tag = file.isOpen() ? file.ID3v2Tag(false) : nullptr;
  // A file that can't be opened and a file without a tag give the same output and exit status 0. A
  // caller has to look for version 0; status 2 reports wrong usage only.
  if (tag == nullptr) {
    std::printf("{\"version\": 0, \"size\": 0, \"frames\": []}\n");
    return 0;
  }
  // The size counts the tag's header as well as its contents. The array and object opened here are
  // closed by the final printf.
  std::string out = "{\"version\": " + std::to_string(tag->header()->majorVersion()) +
                    ", \"size\": " + std::to_string(tag->header()->completeTagSize()) + ", \"frames\": [";
  const TagLib::ID3v2::FrameList& frames = tag->frameList();
  for (auto it = frames.begin(); it != frames.end(); ++it) {
    if (it != frames.begin()) out += ", ";
    out += Describe(*it);
  }
  // The text is an argument, not the format, so percent signs in a tag print unchanged.
  std::printf("%s]}\n", out.c_str());
  return 0;
}
