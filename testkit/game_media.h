// The data archive of a synthetic game folder: the nested archives at the paths the editions
// use, filled with simple but valid content of the right container kinds, so that the editor
// finds flags, faces, face parts, skin palettes, boots and call voices where the game keeps
// them. The faces, face parts, skin palettes and boots are drawn by game_pictures.h so that the
// editor's previews show a face and boots; each member below can be replaced on its own.
#pragma once

#include <cstdint>

#include "platform/bytes.h"

namespace vantrel::testkit {

struct GameMedia {
    Bytes BootsArchive;  // AFS at "1/1/2/2/0"; its sub-file 3 is the boots pack (a picture list:
                         // pictures 0 .. 2 the boots sheets, 3 .. 11 the colour palettes)
    Bytes SkinPalettes;  // picture list at "1/1/2/2/1/2": pictures 4, 5, 2, 1 carry the palettes
                         // of skin colours 0 .. 3
    Bytes Flags;         // picture list at "2/0": picture t is the flag of team t (173)
    Bytes Faces;         // AFS at "14/1/8": one picture list per prebuilt face (picture 2 the
                         // face), FaceCountBySkin entries per skin group
    Bytes FaceParts;     // AFS at "14/1/9": 280 picture lists, picture 0 the montage part
    Bytes CallVoices;    // AFS at the edition's call-voice path (none in edition 2): entry n is
                         // the ADX voice of call name n
};

// Call names 0 .. kSyntheticCallVoiceCount − 1 have a voice in the synthetic call-voice archive.
inline constexpr std::int32_t kSyntheticCallVoiceCount = 256;

// The default content of every nested archive for edition nVersion.
GameMedia BuildGameMedia(std::int32_t nVersion);

// The whole data archive: the media at their archive paths, small filler sub-files elsewhere.
Bytes BuildDataArchive(std::int32_t nVersion, const GameMedia& media);

}  // namespace vantrel::testkit
