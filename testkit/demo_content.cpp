/*
 * Assembles one fixed AFS archive in memory, from the innermost archive outwards: each nested
 * builder is filled before it is handed to its parent, and Build on the root gives the bytes. The
 * plain entries cover edge cases of names, sizes and nesting, while the others hold sounds, texts
 * and pictures made by the other builders.
 */
#include "testkit/demo_content.h"

#include "testkit/adx_builder.h"
#include "testkit/ces_builder.h"
#include "testkit/container_builder.h"
#include "testkit/picture_builder.h"

namespace vantrel::testkit {

Bytes DemoArchive() {
    AfsBuilder deepest;
    deepest.Add("readme.txt", Pattern(300, 3)).Add("empty.bin", {});
    AfsBuilder inner;
    // The nested archive sits between two plain entries, so a reader has to come back to this
    // level after leaving it.
    inner.Add("level2_a.bin", Pattern(5000, 9)).AddArchive("deeper.afs", deepest).Add("level2_b.bin", Pattern(100, 4));
    AfsBuilder single;
    single.Add("", {}, 0);  // the single empty slot: its name reads "AFS"
    AfsBuilder root;
    // A \x escape takes in every hex digit that follows it, so the é byte in the names below must
    // be followed by some other character, as the dot and the space are.
    root.Add("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", Pattern(2048, 1))  // 32 characters, no NUL
        .AddArchive("INNER.AFS", inner, 24576)
        .Add("name with spaces.dat", Pattern(777, 7))
        .AddArchive("SINGLE.AFS", single)
        .Add("caf\xE9.bin", Pattern(10, 2))  // a Windows-1252 name
        // Sounds and texts for the media viewer.
        .Add("tone.adx", EncodeAdx(TestTone(1, 22050, 22050), AdxStreamOptions{}))
        .Add("tone_packed.bin", SoundContainer10700(EncodeAdx(TestTone(2, 12000, 24000), AdxStreamOptions{2, 24000})))
        .Add("voice_ces.bin", SoundContainer10C00(EncodeCesSound(SpeechLikeSignal(24000, 24000, 1), MusicLikeSignal(24000, 24000))))
        .Add("stadiums.bin", TextContainer({{"Camp Nou", 16}, {"San Siro"}, {"Old Trafford"}, {"Anfield"}}, 1))
        .Add("names.bin", TextList600({TextContainer({{"Rossi"}, {"Bianchi"}}), TextContainer({{"Verdi"}, {"caf\xE9 Neri"}})}))
        // Pictures: a 16-colour flag, a swizzled 256-colour picture and a named list of flags.
        .Add("flag16.bin", Picture10300(FlagPicture(64, 40, 0x009246, 0xF1F2F1, 0xCE2B37, true)))
        .Add("disc256.bin", List10600({RawPicture(DiscPicture(64, true)), RawPicture(DiscPicture(32, false))}))
        .Add("flags.bin", NamedList200({{"FRANCE", Picture10300(FlagPicture(48, 32, 0x0055A4, 0xFFFFFF, 0xEF4135, true))},
                                        {"GERMANY", Picture10300(FlagPicture(48, 32, 0x000000, 0xDD0000, 0xFFCE00, false))},
                                        {"NETHERLANDS", Picture10300(FlagPicture(48, 32, 0xAE1C28, 0xFFFFFF, 0x21468B, false))}}));
    return root.Build();
}

}  // namespace vantrel::testkit
