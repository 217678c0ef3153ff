/*
 * Makes the media of a synthetic game and packs them into one nested AFS archive. BuildGameMedia
 * produces each piece as finished bytes; BuildDataArchive takes those pieces, replaced by the
 * caller or not, and sets them at their paths. A path such as 1/1/2/2/0 is a chain of sub-file
 * positions counted from 0, so the number and order of the entries added before a piece decide
 * where it is found.
 */
#include "testkit/game_media.h"

#include <numeric>
#include <string>

#include "gamedata/game_layout.h"
#include "testkit/adx_builder.h"
#include "testkit/afs_builder.h"
#include "testkit/game_pictures.h"
#include "testkit/picture_builder.h"

namespace vantrel::testkit {

namespace {

Bytes PictureList(const std::vector<PictureDesc>& pictures) {
    std::vector<Bytes> raw;
    for (const PictureDesc& p : pictures) raw.push_back(RawPicture(p));
    return List10600(raw);
}

// Small sub-files that stand for the game's other data, named as the game names them.
void AddFillers(AfsBuilder& afs, int count) {
    for (int i = 0; i < count; ++i) afs.Add("unk_" + std::to_string(i) + ".bin", Pattern(64, static_cast<std::uint8_t>(i)));
}

}  // namespace

GameMedia BuildGameMedia(std::int32_t nVersion) {
    // nVersion must be an edition that has a layout, since the pointer is dereferenced directly.
    const GameLayout& layout = *LayoutForVersion(nVersion);
    GameMedia m;

    // Boots, skin palettes, prebuilt faces and montage parts that look like what they are.
    m.BootsArchive = BootsArchive().Build();
    m.SkinPalettes = SkinPalettePack();

    std::vector<PictureDesc> flags;
    for (int t = 0; t < kTeamCount; ++t) {
        // The factor spreads the team numbers over the 24-bit colours. The second colour is the
        // complement of the first, so the two differ for every team: team 0 gets 0x000000 and
        // 0xFFFFFF.
        const auto hue = static_cast<std::uint32_t>(t) * 0x2F1D37u;
        flags.push_back(FlagPicture(32, 20, 0xFFFFFF & hue, 0xFFFFFF & ~hue, 0xFFFFFF & (hue >> 5), t % 2 == 0));
    }
    m.Flags = PictureList(flags);

    m.Faces = FaceArchive(layout.FaceCountBySkin).Build();
    m.FaceParts = FacePartArchive().Build();

    // For edition 2 CallVoices stays empty, which BuildDataArchive takes as the sign to add no
    // voice archive.
    if (nVersion != 2) {
        AfsBuilder voices;
        for (int n = 0; n < kSyntheticCallVoiceCount; ++n)
            voices.Add("call_" + std::to_string(n) + ".adx", TestToneAdx(1, 22050, 1024 + 32 * (n % 16)));
        m.CallVoices = voices.Build();
    }
    return m;
}

Bytes BuildDataArchive(std::int32_t nVersion, const GameMedia& media) {
    // "1/1/2/2/0" boots and "1/1/2/2/1/2" skin palettes.
    AfsBuilder skinLevel;
    // The fillers take positions 0 and 1, so skin.bin lands at 2, the last step of its path.
    AddFillers(skinLevel, 2);
    skinLevel.Add("skin.bin", media.SkinPalettes);
    AfsBuilder d;
    d.Add("boots.afs", media.BootsArchive).AddArchive("skin.afs", skinLevel);
    AfsBuilder c, b, a;
    AddFillers(c, 2);
    c.AddArchive("player.afs", d);
    AddFillers(b, 2);
    b.AddArchive("model.afs", c);
    AddFillers(a, 1);
    a.AddArchive("common.afs", b);

    // "2/0" flags.
    AfsBuilder flagLevel;
    flagLevel.Add("flag.bin", media.Flags);

    // "14/1/8" faces and "14/1/9" face parts.
    AfsBuilder faceLevel;
    AddFillers(faceLevel, 8);
    faceLevel.Add("face.afs", media.Faces).Add("parts.afs", media.FaceParts);
    AfsBuilder faceRoot;
    AddFillers(faceRoot, 1);
    faceRoot.AddArchive("face_all.afs", faceLevel);

    // "15/62/0" or "15/77/0" call voices.
    AfsBuilder voiceRoot;
    const int voiceAt = nVersion == 0 ? 62 : 77;
    // Fills positions 0 to voiceAt − 1, so the voice archive added next lands at voiceAt itself.
    AddFillers(voiceRoot, voiceAt);
    if (!media.CallVoices.empty()) {
        AfsBuilder voiceLevel;
        voiceLevel.Add("callname.afs", media.CallVoices);
        voiceRoot.AddArchive("voice.afs", voiceLevel);
    }

    AfsBuilder root;
    AddFillers(root, 1);
    root.AddArchive("1.afs", a).AddArchive("2.afs", flagLevel);
    // Holds root positions 3 to 13, which puts the face and voice archives at 14 and 15.
    for (int i = 3; i < 14; ++i) root.Add("data_" + std::to_string(i) + ".bin", Pattern(128, static_cast<std::uint8_t>(i)));
    root.AddArchive("14.afs", faceRoot).AddArchive("15.afs", voiceRoot);
    return root.Build();
}

}  // namespace vantrel::testkit
