/*
 * Reads a named list of compressed pictures from the source file and gives each picture a handler
 * of its own. LoadInfo builds the list locally and swaps it in at the end, so a refused load
 * leaves the earlier list in place. The queries check the index and pass the call on to picture 0
 * of the chosen handler.
 */
#include "media/pic_200.h"

#include "media/picture_info.h"
#include "platform/ansi_text.h"
#include "platform/binary_file.h"
#include "platform/bytes.h"

namespace vantrel {

namespace {
constexpr std::int64_t kNameSize = 16;
}  // namespace

std::int32_t clsPic200::LoadInfo(const std::string& sFilename, std::int64_t lFileOffset, std::int64_t lFileEnd) {
    BinaryFile file;
    if (!OpenMediaSource(file, sFilename, lFileEnd) || lFileOffset < 0) return kMediaNone;
    std::uint8_t head[12];
    if (!file.ReadAt(lFileOffset + 32, head, sizeof head)) return kMediaNone;
    const std::int32_t count = ReadInt32LE(head, 0);
    if (count <= 0) return kMediaNone;
    // Both tables and the entries in them count from here: for a container at 2048 the base is
    // 2080, and a stored offset of 16 means position 2096.
    const std::int64_t base = lFileOffset + 32;
    std::vector<std::int32_t> names, data;
    if (!ReadOffsetTable(file, base + ReadInt32LE(head, 4), count, names) ||
        !ReadOffsetTable(file, base + ReadInt32LE(head, 8), count, data))
        return kMediaNone;

    std::vector<Picture> pictures(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        Picture& picture = pictures[i];
        // A name that runs past the end of the file keeps what is there; one that starts
        // outside it is empty.
        std::uint8_t name[kNameSize] = {};
        const std::int64_t namePosition = base + names[i];
        // A stored offset is signed and can point before the start of the file, hence the check.
        // The length read is not needed, because the buffer is zero-filled and a short name simply
        // ends early.
        if (namePosition >= 0 && file.Seek(namePosition)) file.Read(name, kNameSize);
        picture.name = ReadFixedString(ByteView(name, kNameSize), 0, kNameSize);
        picture.handler = std::make_unique<clsPic10300>();
        // The result is not looked at: a picture that fails to load keeps its place and its name,
        // so indices still match the table.
        picture.handler->LoadInfo(sFilename, base + data[i], lFileEnd);
    }
    m_pictures = std::move(pictures);
    lSubFileCount = count;
    return kMediaPictures;
}

std::string clsPic200::ExtractSingleFile(std::int32_t nIndex, std::int64_t& lFileOffset) {
    if (nIndex < 0 || static_cast<std::size_t>(nIndex) >= m_pictures.size()) return {};
    return m_pictures[static_cast<std::size_t>(nIndex)].handler->ExtractSingleFile(0, lFileOffset);
}

void clsPic200::GetFileInfo(std::int32_t nIndex, PictureInfo& hdrbuf) {
    if (nIndex < 0 || static_cast<std::size_t>(nIndex) >= m_pictures.size()) return;
    m_pictures[static_cast<std::size_t>(nIndex)].handler->GetFileInfo(0, hdrbuf);
}

std::string clsPic200::GetSubFileName(std::int32_t nIndex) {
    if (nIndex < 0 || nIndex >= lSubFileCount || static_cast<std::size_t>(nIndex) >= m_pictures.size()) return {};
    return m_pictures[static_cast<std::size_t>(nIndex)].name;
}

void clsPic200::DeleteTemporaryFile() {
    for (const Picture& picture : m_pictures) picture.handler->DeleteTemporaryFile();
}

}  // namespace vantrel
