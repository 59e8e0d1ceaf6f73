/*
 * Translates between ID3 genre numbers and names, and turns the genre text stored in a tag into
 * something readable. The table position is the genre number, and lookups go through it in both
 * directions. ReadGenreText tries the stored forms in turn, from a bare number to a bracketed
 * code, and falls back to the text itself, so an unknown genre is kept and not lost.
 */
#include "media/id3/ID3Genres.h"

#include <cwctype>

#include "core/OVStringManager.h"

namespace {

// Entries must not be sorted, inserted or removed, since tags store the position: 17 has to stay
// "Rock". If the count were larger than the list, the remaining pointers would be null and
// FindGenreIndex would compare against them.
const wchar_t* const kGenres[kID3GenreCount] = {
    L"Blues", L"Classic Rock", L"Country", L"Dance", L"Disco", L"Funk", L"Grunge", L"Hip-Hop",
    L"Jazz", L"Metal", L"New Age", L"Oldies", L"Other", L"Pop", L"R&B", L"Rap",
    L"Reggae", L"Rock", L"Techno", L"Industrial", L"Alternative", L"Ska", L"Death Metal", L"Pranks",
    L"Soundtrack", L"Euro-Techno", L"Ambient", L"Trip-Hop", L"Vocal", L"Jazz+Funk", L"Fusion", L"Trance",
    L"Classical", L"Instrumental", L"Acid", L"House", L"Game", L"Sound Clip", L"Gospel", L"Noise",
    L"Alt. Rock", L"Bass", L"Soul", L"Punk", L"Space", L"Meditative", L"Instrumental Pop",
    L"Instrumental Rock", L"Ethnic", L"Gothic", L"Darkwave", L"Techno-Industrial", L"Electronic",
    L"Pop-Folk", L"Eurodance", L"Dream", L"Southern Rock", L"Comedy", L"Cult", L"Gangsta", L"Top 40",
    L"Christian Rap", L"Pop/Funk", L"Jungle", L"Native American", L"Cabaret", L"New Wave",
    L"Psychadelic", L"Rave", L"Showtunes", L"Trailer", L"Lo-Fi", L"Tribal", L"Acid Punk", L"Acid Jazz",
    L"Polka", L"Retro", L"Musical", L"Rock & Roll", L"Hard Rock", L"Folk", L"Folk-Rock",
    L"National Folk", L"Swing", L"Fast Fusion", L"Bebop", L"Latin", L"Revival", L"Celtic", L"Bluegrass",
    L"Avantgarde", L"Gothic Rock", L"Progressive Rock", L"Psychedelic Rock", L"Symphonic Rock",
    L"Slow Rock", L"Big Band", L"Chorus", L"Easy Listening", L"Acoustic", L"Humour", L"Speech",
    L"Chanson", L"Opera", L"Chamber Music", L"Sonata", L"Symphony", L"Booty Bass", L"Primus",
    L"Porn Groove", L"Satire", L"Slow Jam", L"Club", L"Tango", L"Samba", L"Folklore", L"Ballad",
    L"Power Ballad", L"Rhythmic Soul", L"Freestyle", L"Duet", L"Punk Rock", L"Drum Solo", L"Acapella",
    L"Euro-House", L"Dance Hall", L"Goa", L"Drum & Bass", L"Club House", L"Hardcore", L"Terror",
    L"Indie", L"BritPop", L"Black Punk", L"Polsk Punk", L"Beat", L"Christian Gangsta", L"Heavy Metal",
    L"Black Metal", L"Crossover", L"Contemporary C", L"Christian Rock", L"Merengue", L"Salsa",
    L"Thrash Metal", L"Anime", L"JPop", L"SynthPop",
};

// Reads the decimal digits at text[start ...]; -1 when there are none or too many.
int ReadCode(const OVString& text, int start, int* end) {
  int value = 0;
  int i = start;
  // Six digits at most keep the value below a million, so it cannot overflow. In a longer run, end
  // stops at the seventh digit, and the callers then reject the code because the text or bracket
  // does not end there.
  while (i < text.GetLength() && text[i] >= L'0' && text[i] <= L'9' && i - start < 6) {
    value = value * 10 + (text[i] - L'0');
    ++i;
  }
  *end = i;
  return i > start ? value : -1;
}

}  // namespace

const wchar_t* GetGenreName(int index) {
  return index >= 0 && index < kID3GenreCount ? kGenres[index] : nullptr;
}

// Ignores case and returns the first match. A null name is compared as an empty string, which
// matches no listed genre, so the result is -1.
int FindGenreIndex(const wchar_t* name) {
  for (int i = 0; i < kID3GenreCount; ++i) {
    if (OVStringManager::CompareNoCase(kGenres[i], name != nullptr ? name : L"") == 0) return i;
  }
  return -1;
}

OVString ReadGenreText(const OVString& stored) {
  if (stored == L"-1") return OVString();
  int end = 0;
  if (!stored.FirstCharIs(L'(')) {
    const int code = ReadCode(stored, 0, &end);
    // The number must fill the whole text: "17" becomes "Rock", while "17 Hits" stays as stored,
    // as does a number without a name.
    if (code >= 0 && end == stored.GetLength() && GetGenreName(code) != nullptr) return GetGenreName(code);
    return stored;
  }
  // A doubled bracket marks literal text, so "((Live)" gives "(Live)". This has to be tested
  // before the codes below.
  if (stored.GetAt(1) == L'(') return stored.MidToEnd(1);
  if (stored.CompareBeginning(L"(RX)") == 0) return OVString(L"Remix");
  if (stored.CompareBeginning(L"(CR)") == 0) return OVString(L"Cover");
  const int code = ReadCode(stored, 1, &end);
  // For "(17)" the digits end at position 3, where the closing bracket must be. Text after the
  // bracket is dropped in favour of the name.
  if (code >= 0 && stored.GetAt(end) == L')' && GetGenreName(code) != nullptr) return GetGenreName(code);
  // Reached when the brackets hold no known code; "(999999)" is returned as "999999".
  OVString text = stored;
  text.RemoveChar(L'(');
  text.RemoveChar(L')');
  return text;
}
