// Writes the seed corpora of the fuzz targets from the test kit's builders: one folder per
// target under the folder given, each file a valid sample the target's parsers accept, so that
// fuzzing starts from every format's real structure instead of from nothing.
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "media/compressed_wrapper.h"
#include "testkit/adx_builder.h"
#include "testkit/afs_builder.h"
#include "testkit/ces_builder.h"
#include "testkit/container_builder.h"
#include "testkit/demo_content.h"
#include "testkit/picture_builder.h"
#include "workbench/pack_manifest.h"

namespace {

using vantrel::Bytes;
using namespace vantrel::testkit;

struct Seed {
    std::string target, name;
    Bytes data;
};

Bytes Prefixed(std::uint8_t first, const Bytes& rest) {
    Bytes b{first};
    b.insert(b.end(), rest.begin(), rest.end());
    return b;
}

// Four bytes of tag (as the round trip reads them) before the content.
Bytes Tagged(std::uint32_t tag, const Bytes& content) {
    Bytes b(4);
    vantrel::WriteUInt32LE(b, 0, tag);
    b.insert(b.end(), content.begin(), content.end());
    return b;
}

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A file, a nested archive's folder, an out-of-range date and a name that needs escapes.
std::vector<vantrel::ManifestEntry> ManifestSample() {
    std::vector<vantrel::ManifestEntry> entries(2);
    entries[0].file = "a.bin";
    entries[0].space = 4096;
    entries[0].date[0] = 2003, entries[0].date[1] = 13, entries[0].date[2] = -1;
    entries[0].copy = 2;
    entries[0].name = {'a', 0, 0x81, '\\', '\t'};
    entries[1].file = "IN.AFS";
    entries[1].folder = true;
    entries[1].size = 10240;
    entries[1].name = {'I', 'N', '.', 'A', 'F', 'S'};
    return entries;
}

std::vector<Seed> Seeds() {
    const Bytes adx = TestToneAdx(2, 22050, 2000);
    const Bytes ces = EncodeCesSound(SpeechLikeSignal(28 * 40, 24000), MusicLikeSignal(28 * 40, 24000));
    const Bytes wav = BuildPcmWav(2, 24000, Interleave(SpeechLikeSignal(500, 24000), MusicLikeSignal(500, 24000)));
    const PictureDesc flag = FlagPicture(32, 16, 0x009246, 0xF1F2F1, 0xCE2B37, true);
    const PictureDesc disc = DiscPicture(32, true);
    const Bytes text = TextContainer({{"Camp Nou", 16}, {"San Siro"}, {"Anfield"}}, 1);

    AfsBuilder deep;
    deep.Add("z.bin", Pattern(50));
    AfsBuilder inner;
    inner.Add("a.bin", Pattern(300)).AddArchive("DEEP.AFS", deep);
    AfsBuilder nest;
    nest.AddArchive("IN.AFS", inner).Add("b.bin", Pattern(2000)).AddArchive("IN2.AFS", inner);
    AfsBuilder single;
    single.Add("", {}, 0);

    return {
        {"afs_nest", "demo.afs", DemoArchive()},
        {"afs_nest", "nest.afs", nest.Build()},
        {"afs_nest", "single_empty.afs", single.Build()},
        {"media_pack", "adx.bin", adx},
        {"media_pack", "snd10700.bin", SoundContainer10700(adx)},
        {"media_pack", "snd10c00.bin", SoundContainer10C00(ces)},
        {"media_pack", "txt400.bin", text},
        {"media_pack", "txt600.bin", TextList600({text, TextContainer({{"Rossi"}})})},
        {"media_pack", "txt10600.bin", TextList10600({text, TextContainer({{"Verdi"}, {"Neri"}})})},
        {"media_pack", "pic10300.bin", Picture10300(flag)},
        {"media_pack", "pic10600.bin", List10600({RawPicture(disc), RawPicture(DiscPicture(16, false))})},
        {"media_pack", "pic10500.bin", Set10500(8, 4, TestPalette(256), {TestImage(8, 4, 256), TestImage(8, 4, 256, 1)}, {1, 0})},
        {"media_pack", "pic200.bin", NamedList200({{"FLAG", Picture10300(flag)}, {"DISC", Picture10300(disc)}})},
        {"media_pack", "pic600.bin", List600({List10600({RawPicture(flag)}), List10600({RawPicture(disc)})})},
        // The sound target takes its first byte as the offset of the stream in the rest.
        {"sound", "adx.bin", Prefixed(0, adx)},
        {"sound", "ces.bin", Prefixed(0, ces)},
        {"sound", "wav.bin", Prefixed(0, wav)},
        {"sound", "wrapper.bin", Prefixed(0, Wrap(vantrel::wrapper::kTagAdxSound, adx))},
        // The round trips read a description from their bytes: any bytes will do.
        {"archive_roundtrip", "pattern.bin", Pattern(4000, 3)},
        {"wrapper_roundtrip", "tag_and_adx.bin", Tagged(vantrel::wrapper::kTagAdxSound, adx)},
        {"pack_manifest", "manifest.txt", Text(vantrel::FormatManifest(ManifestSample()))},
    };
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_fuzz_seeds FOLDER\n";
        return 2;
    }
    for (const Seed& seed : Seeds()) {
        const std::filesystem::path folder = std::filesystem::path(argv[1]) / seed.target;
        std::filesystem::create_directories(folder);
        if (!WriteFile((folder / seed.name).string(), seed.data)) {
            std::cerr << "cannot write " << (folder / seed.name).string() << "\n";
            return 1;
        }
    }
    return 0;
}
