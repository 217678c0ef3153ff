// Derives the team-name table from executable bytes chosen around the telling rows: the first
// input byte picks the edition, the rest replaces the synthetic executable from a little before
// the first name to its end (so a short input also cuts the executable short). A table that
// comes back derived must obey every rule of the edition; one that does not must say why and
// keep only telling rows that lie inside the executable.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "gamedata/team_names.h"
#include "testkit/game_folder.h"

namespace {

using vantrel::Bytes;

// Where the input's bytes go: a block before the lowest telling row.
constexpr std::int64_t kMargin = 256;

struct Edition {
    Bytes Executable;
    std::int64_t RegionAt = 0;
};

Edition MakeEdition(std::int32_t version) {
    Edition e;
    e.Executable = vantrel::testkit::BuildGameFiles(version, vantrel::testkit::NoDataArchive()).Executable;
    std::int64_t low = static_cast<std::int64_t>(e.Executable.size());
    for (const vantrel::TellingTeamRow& t : *vantrel::TellingTeamRows(version))
        low = std::min<std::int64_t>({low, t.Row.FullNameAt, t.Row.ShortNameAt});
    e.RegionAt = std::max<std::int64_t>(0, low - kMargin);
    e.Executable.resize(static_cast<std::size_t>(e.RegionAt));
    return e;
}

bool Inside(std::size_t size, const vantrel::TeamNameRow& r) {
    return vantrel::RangeFits(size, r.FullNameAt, r.FullNameWidth) && vantrel::RangeFits(size, r.ShortNameAt, vantrel::kShortNameSize);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static std::array<Edition, 3> editions{MakeEdition(0), MakeEdition(1), MakeEdition(2)};
    const std::int32_t version = data[0] % 4;  // 3: an edition that is not known
    if (version == 3) {
        const vantrel::TeamNameTable t = vantrel::DeriveTeamNameTable(vantrel::ByteView(data, size), version);
        Check(!t.Derived && !t.Problem.empty());
        return 0;
    }
    // The bytes before the region are the synthetic executable's; the image ends with the input.
    static Bytes image;
    const Edition& e = editions[static_cast<std::size_t>(version)];
    image.resize(e.Executable.size() + size - 1);
    std::memcpy(image.data(), e.Executable.data(), e.Executable.size());
    std::memcpy(image.data() + e.Executable.size(), data + 1, size - 1);

    const vantrel::TeamNameTable table = vantrel::DeriveTeamNameTable(image, version);
    const bool descending = version == 2;
    if (!table.Derived) {
        Check(!table.Problem.empty());
        for (const vantrel::TeamNameRow& r : table.Rows) Check(!r.Known() || Inside(image.size(), r));
        return 0;
    }
    Check(table.Problem.empty());
    std::vector<std::pair<std::int64_t, std::int64_t>> fields;
    for (std::int32_t t = 0; t < vantrel::kTeamCount; ++t) {
        const vantrel::TeamNameRow& r = table.Rows[static_cast<std::size_t>(t)];
        Check(r.Known() && Inside(image.size(), r));
        // The full-name field holds a terminated text and ends in zeros.
        Check(image[static_cast<std::size_t>(r.FullNameAt + r.FullNameWidth - 1)] == 0);
        Check(image[static_cast<std::size_t>(r.ShortNameAt + vantrel::kShortNameSize - 1)] == 0);
        if (t > 0) {
            const vantrel::TeamNameRow& prev = table.Rows[static_cast<std::size_t>(t - 1)];
            Check(descending ? r.FullNameAt < prev.FullNameAt : r.FullNameAt > prev.FullNameAt);
        }
        fields.emplace_back(r.FullNameAt, r.FullNameAt + r.FullNameWidth);
        fields.emplace_back(r.ShortNameAt, r.ShortNameAt + vantrel::kShortNameSize);
    }
    std::sort(fields.begin(), fields.end());
    for (std::size_t i = 1; i < fields.size(); ++i) Check(fields[i].first >= fields[i - 1].second);
    for (const vantrel::TellingTeamRow& t : *vantrel::TellingTeamRows(version)) Check(table.Rows[static_cast<std::size_t>(t.TeamId)] == t.Row);
    return 0;
}
