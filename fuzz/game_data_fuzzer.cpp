// Loads a game folder whose executable and over archive are the test kit's synthetic files of
// one edition with bytes the input chooses (or the executable is the input's bytes whole), reads
// every player, team and formation through the records, changes a few fields, saves and loads
// again. A load never writes; a save that succeeds writes exactly the images and loads back as
// them; a save refused because a file changed after the load leaves every file as it was.
//
// Input (read as FuzzedDataProvider does: numbers from the end, bytes from the front): the
// edition; whole (the rest of the input is the executable, or the over archive) or patched; the patches,
// each at one of the places the layout names (a table, a telling row of the team names, the
// over archive's entry table) plus a signed distance; a new length for either file; the edits;
// and what happens to the files between the load and the save.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "gamedata/game_data.h"
#include "gamedata/player_fields.h"
#include "platform/bytes.h"
#include "testkit/afs_builder.h"
#include "testkit/game_folder.h"

namespace {

using vantrel::Bytes;
namespace tk = vantrel::testkit;

struct Edition {
    tk::GameFiles files;
    std::vector<std::int64_t> exeAnchors, overAnchors;
};

// Places worth aiming at: every table and mirror of the layout, the telling rows, and in the
// over archive its header, the entry table rows of the six role entries and their starts.
Edition MakeEdition(std::int32_t version) {
    Edition e;
    e.files = tk::BuildGameFiles(version, tk::NoDataArchive());
    const vantrel::GameLayout& l = *vantrel::LayoutForVersion(version);
    auto& exe = e.exeAnchors;
    exe = {0, l.KickersAt, l.FormationsAt, l.ExtraFormationAt};
    for (const vantrel::TellingTeamRow& t : *vantrel::TellingTeamRows(version))
        exe.insert(exe.end(), {t.Row.FullNameAt, t.Row.ShortNameAt});
    if (version == 2) {
        exe.insert(exe.end(), {l.TemplateRolesAt, l.TemplatePlacementsAt, l.HairStyleTableAt});
        for (const vantrel::MirroredTable& t : vantrel::MirroredTables(version)) {
            exe.push_back(t.PrimaryAt);
            for (const vantrel::TableCopy& c : t.Targets) exe.push_back(c.At);
        }
    } else {
        const Bytes& over = e.files.OverArchive;
        auto entryStart = [&](std::int32_t entry) { return std::int64_t{vantrel::ReadUInt32LE(over, 8 + 8 * entry)}; };
        e.overAnchors = {0, 4};
        for (const std::int32_t entry : l.OverEntry) e.overAnchors.insert(e.overAnchors.end(), {8 + 8 * entry, entryStart(entry)});
        e.overAnchors.push_back(entryStart(l.OverEntry[2]) + l.TemplateRolesAt);
        e.overAnchors.push_back(entryStart(l.OverEntry[2]) + l.TemplatePlacementsAt);
        e.overAnchors.push_back(entryStart(l.OverEntry[5]) + l.HairStyleTableAt);
        for (const vantrel::MirroredTable& t : vantrel::MirroredTables(version))
            for (const vantrel::TableCopy& c : t.Targets) e.overAnchors.push_back(entryStart(l.OverEntry[static_cast<std::size_t>(c.Entry)]) + c.At);
    }
    return e;
}

const Edition& EditionOf(std::int32_t version) {
    static std::array<Edition, 3> editions{MakeEdition(0), MakeEdition(1), MakeEdition(2)};
    return editions[static_cast<std::size_t>(version)];
}

std::int64_t Place(FuzzedDataProvider& in, const std::vector<std::int64_t>& anchors) {
    const std::int64_t anchor = anchors[in.ConsumeIntegralInRange<std::size_t>(0, anchors.size() - 1)];
    return std::max<std::int64_t>(0, anchor + in.ConsumeIntegral<std::int16_t>());
}

void Patch(FuzzedDataProvider& in, Bytes& file, const std::vector<std::int64_t>& anchors) {
    const std::int64_t at = Place(in, anchors);
    const Bytes bytes = in.ConsumeBytes<std::uint8_t>(in.ConsumeIntegralInRange(1, 64));
    for (std::size_t i = 0; i < bytes.size() && static_cast<std::uint64_t>(at) + i < file.size(); ++i) file[static_cast<std::size_t>(at) + i] = bytes[i];
}

void Resize(FuzzedDataProvider& in, Bytes& file, const std::vector<std::int64_t>& anchors) {
    if (in.ConsumeBool()) file.resize(std::min<std::size_t>(file.size(), static_cast<std::size_t>(Place(in, anchors))));
    else file.resize(file.size() + in.ConsumeIntegralInRange(1, 4096), 0);
}

// Every value the records give, folded so that nothing is optimised away.
std::uint64_t ReadEverything(vantrel::clsWE7GameData& data) {
    std::uint64_t sum = 0;
    auto fold = [&](std::uint64_t v) { sum = sum * 1099511628211u + v; };
    vantrel::clsWE7PlayerData& player = data.PlayerData();
    for (std::int32_t id = 0; id <= data.Layout().PlayerCount + 1; ++id) {
        player.Init(static_cast<std::int16_t>(id));
        fold(player.GetFullName().size());
        fold(player.GetBackName().size());
        fold(static_cast<std::uint64_t>(player.GetCallName()));
        for (const vantrel::AttributeField& f : vantrel::kPlayerAttributeFields) fold(static_cast<std::uint64_t>(player.GetAttribute(f)));
    }
    player.Init(vantrel::kRandomPlayerId);
    fold(player.GetFullName().size());
    vantrel::clsWE7TeamData& team = data.TeamData();
    for (std::int32_t t = -1; t <= vantrel::kTeamCount; ++t) {
        fold(team.GetTeamFullName(t).size());
        fold(team.GetTeamShortName(t).size());
        for (std::int32_t s = -1; s <= vantrel::ClubSquadSize; ++s) {
            fold(static_cast<std::uint64_t>(team.GetTeamPlayerID(t, s)));
            fold(static_cast<std::uint64_t>(team.GetTeamShirtNumber(t, s)));
        }
        for (std::int32_t k = -1; k <= vantrel::kKickerRoleCount; ++k) fold(static_cast<std::uint64_t>(team.GetTeamKickers(t, k)));
    }
    vantrel::clsWE7TeamFormation& formation = data.TeamFormation();
    for (std::int32_t t = -1; t <= vantrel::kSquadTeamCount; ++t) {
        formation.Init(t);
        for (std::int32_t s = -1; s <= vantrel::kFormationSlotCount; ++s)
            fold(static_cast<std::uint64_t>(formation.GetPlayerTeamRole(s) + formation.GetPlayerPlacementX(s) + formation.GetPlayerPlacementY(s)));
    }
    return sum;
}

void Edit(FuzzedDataProvider& in, vantrel::clsWE7GameData& data) {
    const std::vector<std::string>& fields = vantrel::PlayerFieldNames();
    vantrel::clsWE7PlayerData& player = data.PlayerData();
    vantrel::clsWE7TeamData& team = data.TeamData();
    vantrel::clsWE7TeamFormation& formation = data.TeamFormation();
    const int edits = in.ConsumeIntegralInRange(0, 8);
    for (int i = 0; i < edits; ++i) {
        const std::int32_t t = in.ConsumeIntegralInRange(-1, vantrel::kTeamCount);
        const std::int32_t slot = in.ConsumeIntegralInRange(-1, vantrel::ClubSquadSize);
        switch (in.ConsumeIntegralInRange(0, 7)) {
        case 0: {
            player.Init(in.ConsumeIntegralInRange<std::int16_t>(-1, static_cast<std::int16_t>(data.Layout().PlayerCount + 1)));
            const std::string& field = fields[in.ConsumeIntegralInRange<std::size_t>(0, fields.size() - 1)];
            const std::string value = in.ConsumeRandomLengthString(50);
            std::string why;
            if (vantrel::CheckPlayerField(player, field, value, why) == vantrel::FieldProblem::None) {
                vantrel::SetPlayerField(player, field, value);
                Check(vantrel::PlayerFieldReads(player, field, value) || !player.IsValidID() || field.find("Name") != std::string::npos);
            }
            break;
        }
        case 1: team.SetTeamFullName(t, in.ConsumeRandomLengthString(60)); break;
        case 2: team.SetTeamShortName(t, in.ConsumeRandomLengthString(6)); break;
        case 3: team.SetTeamPlayerID(t, slot, in.ConsumeIntegral<std::int16_t>()); break;
        case 4: team.SetTeamShirtNumber(t, slot, in.ConsumeIntegral<std::uint8_t>()); break;
        case 5: team.SetTeamKickers(t, slot, in.ConsumeIntegral<std::int32_t>()); break;
        case 6: {
            formation.Init(t);
            std::int32_t x = in.ConsumeIntegral<std::int32_t>(), y = in.ConsumeIntegral<std::int32_t>();
            formation.SetPlayerTeamRole(slot, in.ConsumeIntegral<std::int32_t>());
            formation.SetPlayerPlacementX(slot, x);
            formation.SetPlayerPlacementY(slot, y);
            Check(x >= vantrel::kPlacementXMin && x <= vantrel::kPlacementXMax && y >= vantrel::kPlacementYMin && y <= vantrel::kPlacementYMax);
            break;
        }
        default:
            formation.Init(t);
            formation.LoadFormationTemplate(in.ConsumeIntegralInRange(-1, vantrel::kFormationTemplateCount + 1));
        }
    }
    player.Save();
    formation.Save();
}

Bytes Image(vantrel::ByteView v) { return Bytes(v.begin(), v.end()); }

// A data set loaded from a game folder of its own: a failed load of another folder into it must
// leave it as it was.
struct Held {
    tk::SyntheticGameFolder folder{1, tk::NoDataArchive()};
    vantrel::clsWE7GameData data;
    Bytes executable, database;
    std::string firstPlayer, firstTeam;
    Held() {
        Check(data.LoadGameData(folder.Path()).Ok());
        executable = Image(data.ExecutableImage());
        database = Image(data.DatabaseImage());
        firstPlayer = data.GetPlayerFullName(1);
        firstTeam = data.TeamData().GetTeamFullName(0);
    }
    bool AsItWas() {
        return data.IsLoaded() && data.GameVersion() == 1 && data.Folder() == folder.Path() &&
               data.Layout().PlayerCount == vantrel::LayoutForVersion(1)->PlayerCount && data.TeamNames().Derived &&
               Image(data.ExecutableImage()) == executable && Image(data.DatabaseImage()) == database &&
               data.GetPlayerFullName(1) == firstPlayer && data.TeamData().GetTeamFullName(0) == firstTeam;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size) {
    static tk::TempDir dir;
    FuzzedDataProvider in(input, size);
    const std::int32_t version = in.ConsumeIntegralInRange(0, 2);
    const Edition& edition = EditionOf(version);
    Bytes exe, over = edition.files.OverArchive;
    const int form = in.ConsumeIntegralInRange(0, 15);
    if (form == 15) {
        exe = in.ConsumeRemainingBytes<std::uint8_t>();
    } else if (form == 14 && version != 2) {
        exe = edition.files.Executable;
        over = in.ConsumeRemainingBytes<std::uint8_t>();
    } else {
        exe = edition.files.Executable;
        const int patches = in.ConsumeIntegralInRange(0, 16);
        for (int i = 0; i < patches; ++i) {
            if (version != 2 && in.ConsumeBool()) Patch(in, over, edition.overAnchors);
            else Patch(in, exe, edition.exeAnchors);
        }
        switch (in.ConsumeIntegralInRange(0, 7)) {
        case 0: Resize(in, exe, edition.exeAnchors); break;
        case 1: if (version != 2) Resize(in, over, edition.overAnchors); break;
        default: break;
        }
    }

    const std::string folder = dir.Path() + "/";
    const std::string exePath = folder + edition.files.ExecutableName;
    const std::string overPath = version == 2 ? std::string() : folder + edition.files.OverArchiveName;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) std::filesystem::remove_all(entry.path(), ec);
    Check(tk::WriteFile(exePath, exe) && (version == 2 || tk::WriteFile(overPath, over)));

    vantrel::clsWE7GameData data;
    const vantrel::GameDataOutcome loaded = data.LoadGameData(folder);
    // A load reads only.
    Check(tk::ReadFile(exePath) == exe && (version == 2 || tk::ReadFile(overPath) == over));
    if (!loaded) {
        Check(!data.IsLoaded() && !loaded.Reason().empty() && data.GameVersion() == -1);
        static Held held;
        const vantrel::GameDataOutcome again = held.data.LoadGameData(folder);
        Check(!again && again.Reason() == loaded.Reason() && held.AsItWas());
        return 0;
    }
    Check(data.GameVersion() == version && data.ExecutableImage().size() == exe.size());
    (void)ReadEverything(data);
    Edit(in, data);

    // What happens to the files between the load and the save.
    const int change = in.ConsumeIntegralInRange(0, version == 2 ? 2 : 5);
    switch (change) {
    case 1: exe.push_back(0); break;
    case 2: exe.pop_back(); break;
    case 3: over.push_back(0); break;
    case 4: {
        // The database entry moved by a block.
        const std::size_t row = 8 + 8 * static_cast<std::size_t>(data.Layout().OverEntry[0]);
        vantrel::WriteUInt32LE(over, row, vantrel::ReadUInt32LE(over, row) + 2048);
        break;
    }
    case 5: std::filesystem::remove(overPath, ec); break;
    default: break;
    }
    if (change != 0 && change != 5) Check(change <= 2 ? tk::WriteFile(exePath, exe) : tk::WriteFile(overPath, over));

    // The save publishes the records' working copies first; so does this, to know the images.
    data.PublishRecords();
    const Bytes exeImage = Image(data.ExecutableImage());
    const vantrel::GameDataOutcome saved = data.SaveGameData();
    if (change != 0) {
        Check(!saved && !saved.Reason().empty());
        Check(tk::ReadFile(exePath) == exe);
        if (change == 5) Check(!std::filesystem::exists(overPath));
        else if (version != 2) Check(tk::ReadFile(overPath) == over);
        return 0;
    }
    Check(saved && saved.Reason().empty());
    // Edition 2 copies its mirrors inside the image on the save; the others leave it alone.
    Check(version == 2 || Image(data.ExecutableImage()) == exeImage);
    Check(tk::ReadFile(exePath) == Image(data.ExecutableImage()));

    vantrel::clsWE7GameData again;
    Check(again.LoadGameData(folder).Ok());
    Check(Image(again.ExecutableImage()) == Image(data.ExecutableImage()));
    Check(Image(again.DatabaseImage()) == Image(data.DatabaseImage()));
    // Names written through the record keep the table provable.
    Check(!data.TeamNames().Derived || again.TeamNames().Derived);
    return 0;
}
