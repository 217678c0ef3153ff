// Synthetic face, face-part, skin-palette and boots pictures for the game folders of the tests
// and the demo, drawn so that the editor's previews show something recognisable: a face whose
// three montage parts line up, skin colours that differ, boots whose five colour regions take
// the five colours chosen.
//
// All pictures are 256-colour pictures in 0x10600 lists, as in the game. Face pixels are
// indices into the skin palettes:
//   0 background, 1–31 skin from dark to light, 32 hair, 33 eyebrow, 34 eye white, 35 iris,
//   36 pupil, 37 lips, 38 mouth, 39 nostril shadow.
// Boots pixels: 0 background; base 1–47, line 1 48–111, line 2 112–175, tongue 176–223,
// studs 224–255, each region shaded within its range.
#pragma once

#include <array>
#include <cstdint>

#include "platform/bytes.h"
#include "testkit/afs_builder.h"

namespace vantrel::testkit {

// The linear RGBA palette of skin position k (0–3), and the pack that carries the four: its
// pictures 4, 5, 2 and 1 have the palettes of skin positions 0, 1, 2 and 3 (pictures 0 and 3
// other palettes).
Bytes SkinPalette(int k);
Bytes SkinPalettePack();
inline constexpr std::array<int, 4> kSkinPalettePictures = {4, 5, 2, 1};

// What a face looks like; the montage lists' positions and, for prebuilt faces, a hair style.
struct FaceFeatures {
    int eyebrowType = 0;   // 0–9
    int eyebrowAngle = 0;  // 0–2
    int cheekType = 0;     // 0–3
    int noseType = 0;      // 0–4
    int chinType = 0;      // 0–1
    int mouthType = 0;     // 0–1
    int lipsSize = 0;      // 0–4
    int hair = 0;          // 0–3
};
// The whole 64 × 128 face, rows top to bottom.
Bytes FaceImage(const FaceFeatures& features);
// The features montage part p (0–279) stands for, ignoring the other parts' fields.
FaceFeatures FacePartFeatures(int p);
// The 64 × 64 picture of montage part p, rows top to bottom: the part of FaceImage that the
// montage takes from it, placed at the rows it is taken from (part 0: its rows 0–53 are face
// rows 0–53; part 1: rows 32–59 are face rows 54–81; part 2: rows 0–45 are face rows 82–127).
Bytes FacePartImage(int p);
// The pack of montage part p (its picture 0), and the archive of all 280 parts.
Bytes FacePartPack(int p);
AfsBuilder FacePartArchive();
// The pack of prebuilt face n: pictures 0 and 1 small, picture 2 the face (with a palette of
// its own, which the editor replaces with the skin palette); and the archive of the faces of
// the four groups (counts G0–G3).
Bytes PrebuiltFaceImage(int n);
Bytes PrebuiltFacePack(int n);
AfsBuilder FaceArchive(const std::array<std::int32_t, 4>& faceCountBySkin);

// Boots: the sheet s (510 × 256, models 3s + 1 … 3s + 3 side by side), the linear palette of
// colour c (0 the fixed palette of models 5 and up, 1–8 the colours), the boots pack (entries
// 0–2 the sheets, 3–11 the palettes of colours 0–8) and the archive holding it as sub-file 3.
Bytes BootsSheetImage(int s);
Bytes BootsColourPalette(int c);
Bytes BootsPack();
AfsBuilder BootsArchive();

}  // namespace vantrel::testkit
