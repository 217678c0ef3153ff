// The media pack: the one object through which a window reads a sub-file whose kind it does
// not know in advance. It recognises the data by its first bytes, hands it to the matching
// handler and forwards every later request to that handler.
//
// Use: LoadInfo; when the kind is not 0, GetSubPicCount and per item GetSubPicName,
// ExtractFileInfo, SaveImage, GetSoundWavImage or GetTextStrings; DeleteTemporaryFile before
// the next LoadInfo or when done.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "media/media_handler.h"
#include "platform/bytes.h"

namespace vantrel {

// One string of a text container and the length of the field that holds it.
struct MediaText {
    std::string sText;
    std::int64_t lLength = 0;
};

// The file an exported item is written to in a folder, and read back from by the import: its
// number in three digits, then "_" and its stored name made a safe file name where the
// container names its items ("000_FRANCE.png"), then the extension (".png", ".wav").
std::string MediaItemFileName(std::int32_t nIndex, const std::string& sName, const std::string& sExtension);

class clsMediaPack {
public:
    // Creates one handler of every kind, in the order the formats are listed in MediaFormat.
    clsMediaPack();
    ~clsMediaPack();
    clsMediaPack(const clsMediaPack&) = delete;
    clsMediaPack& operator=(const clsMediaPack&) = delete;

    // Recognises the data at lFileOffset and loads it with the matching handler, which becomes
    // current even when its load fails (so DeleteTemporaryFile still reaches what it left).
    // The kind the handler reports; 0 when the file cannot be opened (the current handler stays)
    // or nothing matches (there is no current handler then). `lFileEnd` is where the file ends
    // for this load: the end of its extent for a file (or an archive) inside a disc image. No
    // read of the load, nor of the items, sounds and texts later taken from it, passes it.
    std::int32_t LoadInfo(const std::string& sFilename, std::int64_t lFileOffset,
                          std::int64_t lFileEnd = BinaryFile::kNoLimit);

    // What the last LoadInfo found (kMediaNone after a failure or before any load).
    std::int32_t Kind() const { return m_nKind > 0 ? m_nKind : kMediaNone; }
    // The current handler's item count; 0 without one.
    std::int32_t GetSubPicCount() const;
    // The items the last load offers to show or export: a text container is one item however
    // many strings it holds; otherwise GetSubPicCount.
    std::int32_t ItemCount() const { return Kind() == kMediaText ? 1 : GetSubPicCount(); }
    // The item's stored name (named picture lists only); empty otherwise.
    std::string GetSubPicName(std::int32_t nIndex) const;
    // Where item nIndex lies (a path, with lFileOffset set), or for a text container the text
    // of string nIndex (with lFileOffset set to its field length); empty without a handler.
    std::string ExtractFileInfo(std::int32_t nIndex, std::int64_t& lFileOffset) const;
    // Writes picture nIndex as a bitmap file; nothing without a current handler. True when the
    // file was written whole.
    bool SaveImage(std::int32_t nIndex, const std::string& sOutFile) const;
    // Writes picture nIndex as a PNG file when sOutFile ends in ".png", else as SaveImage does.
    // On failure `sWhy`, when given, says what is wrong: no such picture, its palette or
    // pixels outside its container, no pixels a PNG can hold, or the system's reason the file
    // could not be written.
    bool SavePicture(std::int32_t nIndex, const std::string& sOutFile, std::string* sWhy = nullptr) const;
    // Sound nIndex of an ADX or CES sound (kinds 2 and 5) decoded as a WAV image; empty when the
    // last load was no sound, there is no such item or it does not decode.
    Bytes GetSoundWavImage(std::int32_t nIndex) const;
    // The strings of text item nIndex: of the text container itself (kind 4, whose one item is
    // 0) or of container nIndex of a list of text containers (kind 3). Nothing when the last
    // load was no text, there is no such item or the container does not load.
    std::optional<std::vector<MediaText>> GetTextStrings(std::int32_t nIndex) const;
    // Deletes the current handler's temporary files; nothing without a current handler.
    void DeleteTemporaryFile();

    // The current handler's format, MediaFormat::None without one.
    MediaFormat CurrentFormat() const { return m_current; }

private:
    clsMediaHandler* Current() const;
    // Where `sFile`, a file an item lies in, ends: the loaded file ends at the bound of the
    // load; the handlers' own inflated copies end where they end.
    std::int64_t EndOf(const std::string& sFile) const { return sFile == m_sSource ? m_lEnd : BinaryFile::kNoLimit; }

    static constexpr std::size_t kFormats = static_cast<std::size_t>(MediaFormat::Txt400) + 1;
    std::array<std::unique_ptr<clsMediaHandler>, kFormats> m_handlers;
    MediaFormat m_current = MediaFormat::None;
    std::int32_t m_nKind = kMediaNone;  // what the last LoadInfo reported
    std::string m_sSource;                 // the file of the last LoadInfo
    std::int64_t m_lEnd = BinaryFile::kNoLimit;  // and where it ends
};

}  // namespace vantrel
