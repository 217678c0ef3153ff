#include "patch/patch_apply.h"

#include <unistd.h>

#include <algorithm>
#include <map>

#include "archive/afs_layout.h"
#include "archive/disc_image.h"
#include "gamedata/game_data.h"
#include "patch/game_fields.h"
#include "platform/temp_folder.h"
#include "platform/journal.h"
#include "platform/in_place_writes.h"
#include "platform/paths.h"
#include "platform/replacing_file.h"
#include "texts/system_texts.h"
#include "workbench/archive_commands.h"
#include "workbench/archive_list.h"
#include "workbench/pack_manifest.h"
#include "workbench/regenerate_in_image.h"
#include "workbench/reserved_space.h"

namespace vantrel {
namespace {

using Action = PatchStep::Action;

// What a failed regeneration says: its sentence, the message and the system's reason.
std::string RegenFailureText(const RegenOutcome& regen) {
    if (regen.ReasonIsSentence()) return regen.Reason() + " " + kFailedToRegenerate;
    std::string text = kFailedToRegenerate;
    if (!regen.Reason().empty()) text += " (" + regen.Reason() + ")";
    return text;
}

// The changes of one file of the target (the archive itself, or one file of a disc image), in
// the patch's order, by their steps' numbers.
struct Unit {
    std::string sFile;
    std::vector<std::size_t> steps;
};

std::vector<Unit> UnitsOf(const PatchManifest& manifest) {
    std::vector<Unit> units;
    std::map<std::string, std::size_t> at;
    for (std::size_t n = 0; n < manifest.changes.size(); ++n) {
        const std::string& file = manifest.changes[n].sFile;
        const auto [it, fresh] = at.emplace(file, units.size());
        if (fresh) units.push_back({file, {}});
        units[it->second].steps.push_back(n);
    }
    return units;
}

// The file of a game folder a unit names ("/dat/DATA.AFS"), reached only through folders and a
// file that are no links, so that a patch never writes outside the folder.
bool GameFolderFile(const std::string& sFolder, const std::string& sFile, std::string& sPath, std::string& sWhy) {
    sPath = WithSlash(sFolder);
    for (std::size_t from = 1; from < sFile.size();) {
        const std::size_t to = std::min(sFile.find('/', from), sFile.size());
        sPath += sFile.substr(from, to - from);
        if (IsSymbolicLink(sPath)) return sWhy = sPath + " is a link; a patch writes only inside the game folder.", false;
        if (to < sFile.size()) sPath += "/";
        from = to + 1;
    }
    bool exists = false;
    if (!IsRegularFileNoLink(sPath, exists)) return sWhy = "There is no file " + sPath + ".", false;
    return true;
}

// Where a unit lies in the target now: the whole file (the archive, or the file of the game
// folder), or the extent of its file in the image.
bool LocateUnit(const std::string& sTarget, PatchKind kind, const std::string& sFile, FileExtent& extent, std::string& sWhy) {
    if (kind == PatchKind::DiscImage) {
        const Outcome found = LocateInDiscImage(sTarget, sFile, extent);
        if (!found) sWhy = found.Reason();
        return found.Ok();
    }
    std::string path = sTarget;
    if (kind == PatchKind::GameFolder && !GameFolderFile(sTarget, sFile, path, sWhy)) return false;
    extent = {path, 0, FileLength(path), false};
    if (extent.lSize < 0) return sWhy = "Cannot read " + path + ": " + LastFileError() + ".", false;
    return true;
}

// Opens the archive a unit is (false when it is none).
bool OpenUnitArchive(const FileExtent& extent, const std::string& sFile, clsArchiveList& list) {
    if (!extent.bInImage) return list.Open(extent.sFile);
    return list.OpenAt(extent.sFile, extent.lOffset, extent.End(), sFile);
}

// Sets the step's action from the bytes found against the change's old and new ones.
void Judge(PatchStep& step, std::int64_t size, const Sha256Digest& digest, Action fitting, bool bForce) {
    const PatchChange& c = step.change;
    if (size == c.lOldSize && digest == c.oldDigest) {
        step.action = fitting;
    } else if (size == c.lNewSize && digest == c.newDigest) {
        step.action = Action::Skip;
    } else {
        step.sWhy = c.Where() + " is neither what the patch was made from nor what it makes (" + std::to_string(size) +
                    " bytes, SHA-256 " + Sha256Hex(digest) + ").";
        step.action = bForce ? fitting : Action::Conflict;
        step.bForced = bForce;
    }
}

void PlanSubFile(const clsArchiveList& list, BinaryFile& source, PatchStep& step, bool bForce) {
    const PatchChange& c = step.change;
    std::int32_t k = 0, i = 0;
    if (!FindSubFile(list, c.sPath, k, i)) {
        step.action = Action::Missing;
        step.sWhy = "There is no sub-file " + c.Where() + ".";
        return;
    }
    const clsAfsFile& archive = list.Archive(k);
    const std::string name = archive.GetFileName(i);
    const std::string shown = EscapeStoredName(ByteView(reinterpret_cast<const std::uint8_t*>(name.data()), name.size()));
    if (shown != c.sName) {
        step.action = Action::Missing;
        step.sWhy = "The sub-file " + c.sPath + " is named " + shown + ", not " + c.sName + ".";
        return;
    }
    Sha256Digest digest{};
    const std::int64_t size = archive.GetActualFileSize(i);
    if (!Sha256OfFileBytes(source, archive.GetFileStartOffset(i), size, digest)) {
        step.action = Action::Missing;
        step.sWhy = "The sub-file " + c.Where() + " cannot be read whole.";
        return;
    }
    Judge(step, size, digest, c.lNewSize <= archive.GetFileSpace(i) ? Action::Write : Action::Grow, bForce);
}

bool PlanUnit(const std::string& sTarget, PatchKind kind, const Unit& unit, PatchPlan& plan, bool bForce, std::string& sWhy) {
    const auto missing = [&](const std::string& why) {
        for (const std::size_t n : unit.steps) plan.steps[n].action = Action::Missing, plan.steps[n].sWhy = why;
        return true;
    };
    FileExtent extent;
    std::string why;
    if (!LocateUnit(sTarget, kind, unit.sFile, extent, why)) return kind != PatchKind::Archive ? missing(why) : (sWhy = why, false);
    BinaryFile file(extent.sFile, BinaryFile::Mode::Read);
    if (!file.IsOpen()) return sWhy = "Cannot read " + extent.sFile + ": " + LastFileError() + ".", false;
    file.LimitTo(extent.lOffset + extent.lSize);
    const bool bArchive = HasAfsSignatureAt(file, extent.lOffset);
    clsArchiveList list;
    bool bOpened = false;
    for (const std::size_t n : unit.steps) {
        PatchStep& step = plan.steps[n];
        if (step.change.sPath.empty()) {
            Sha256Digest digest{};
            if (!Sha256OfFileBytes(file, extent.lOffset, extent.lSize, digest))
                return sWhy = "Cannot read " + extent.sFile + ": " + LastFileError() + ".", false;
            Judge(step, extent.lSize, digest, Action::Replace, bForce);
            continue;
        }
        if (!bOpened) {
            if (!bArchive || !OpenUnitArchive(extent, unit.sFile, list))
                return missing((unit.sFile.empty() ? sTarget : unit.sFile) + " is no archive.");
            bOpened = true;
        }
        PlanSubFile(list, file, step, bForce);
    }
    return true;
}

// A file of our own in the private temporary folder for the new bytes of one change.
std::string StagingPath() {
    const std::string temp = GetTempFolder();
    return temp.empty() ? std::string() : temp + "AFSPATCH" + std::to_string(::getpid()) + "_TMP";
}

// Imports the new bytes of every writing step of the unit into `list`, found by path again.
bool ImportSteps(const PatchReader& patch, clsArchiveList& list, const std::vector<const PatchStep*>& steps, ChangeGroup* pGroup,
                 std::string& sWhy) {
    const std::string staging = StagingPath();
    if (staging.empty()) return sWhy = "There is no private temporary folder to prepare the changes in.", false;
    for (const PatchStep* step : steps) {
        const PatchChange& c = step->change;
        std::int32_t k = 0, i = 0;
        if (!FindSubFile(list, c.sPath, k, i)) return sWhy = "There is no sub-file " + c.Where() + " any more.", false;
        if (const Outcome extracted = patch.ExtractChangeTo(c, staging); !extracted) return sWhy = extracted.Reason(), false;
        bool noRoom = false;
        std::string why;
        Outcome done = ImportSubFile(list, k, i, staging, [&] { noRoom = true; }, pGroup);
        if (done) done = RebuildNameBlockInNest(list, k, pGroup);
        why = done.Reason();
        const bool ok = done.Ok();
        DeleteFileAt(staging);
        if (!ok) return sWhy = noRoom ? c.Where() + " does not fit its space." : (why.empty() ? "Cannot write " + c.Where() + "." : why), false;
    }
    return true;
}

// A whole new file written beside `target` before it is renamed over it: a side file of ours
// (CreateSideFile), removed again unless the rename took it.
class SideFile {
public:
    explicit SideFile(const std::string& target) : m_target(target) { m_lock.Adopt(CreateSideFile(target, m_path)); }
    ~SideFile() {
        m_lock.Close();
        if (!m_taken && !m_path.empty()) DeleteFileAt(m_path);
    }
    SideFile(const SideFile&) = delete;
    SideFile& operator=(const SideFile&) = delete;
    bool IsOpen() const { return m_lock.IsOpen(); }
    const std::string& Path() const { return m_path; }
    BinaryFile& File() { return m_lock; }
    // Closes the side file and removes it, the name staying ours to remove again: a
    // regeneration then writes its new file there, named only once whole (Windows replaces no
    // open file).
    void GiveUpName() {
        m_lock.Close();
        DeleteFileAt(m_path);
    }
    // Flushes what stands at the side file's name now (a regeneration may have put a new file
    // there), gives it the target's protection and renames it over the target as the group's
    // next step.
    Outcome ReplaceTarget(ChangeGroup& group) {
        BinaryFile made(m_path, BinaryFile::Mode::Write);
        if (!made.IsOpen() || !made.Flush()) return Outcome::Failure("Cannot write " + m_path + ": " + LastFileError() + ".");
        made.Close();
        // The target keeps its protection (permission bits, or attributes).
        if (std::uint32_t saved = 0; ReadFileProtection(m_target, saved)) RestoreFileProtection(m_path, saved);
        Outcome done = group.Replace(m_path, m_target);
        m_taken = done.Ok();
        return done;
    }

private:
    std::string m_target, m_path;
    BinaryFile m_lock;
    bool m_taken = false;
};

// Writes the unit's changes, each a step of `group`; the plan says which.
bool ApplyUnit(const PatchReader& patch, const std::string& sTarget, PatchKind kind, const Unit& unit, const PatchPlan& plan,
               const PatchApplyOptions& options, ChangeGroup& group, const RegenProgress& progress, std::string& sWhy) {
    const bool bImage = kind == PatchKind::DiscImage;
    std::vector<const PatchStep*> writes;
    const PatchStep* replace = nullptr;
    bool grow = false;
    for (const std::size_t n : unit.steps) {
        const PatchStep& step = plan.steps[n];
        if (step.action == Action::Replace) replace = &step;
        if (step.action == Action::Write || step.action == Action::Grow) writes.push_back(&step);
        grow = grow || step.action == Action::Grow;
    }
    if (replace == nullptr && writes.empty()) return true;
    FileExtent extent;
    if (!LocateUnit(sTarget, kind, unit.sFile, extent, sWhy)) return false;
    DiscImageReplaceOptions imageOptions = options.image;
    imageOptions.pGroup = &group;
    if (replace != nullptr) {
        // A whole file: written beside the archive and renamed over it, or put into the image.
        if (!bImage) {
            SideFile out(extent.sFile);
            if (!out.IsOpen()) return sWhy = "Cannot write beside " + extent.sFile + ": " + LastFileError() + ".", false;
            if (const Outcome extracted = patch.ExtractChange(replace->change, out.File()); !extracted) return sWhy = extracted.Reason(), false;
            if (const Outcome done = out.ReplaceTarget(group); !done) return sWhy = done.Reason(), false;
            return true;
        }
        const std::string staging = StagingPath();
        if (staging.empty()) return sWhy = "There is no private temporary folder to prepare the changes in.", false;
        if (const Outcome extracted = patch.ExtractChangeTo(replace->change, staging); !extracted) return sWhy = extracted.Reason(), false;
        DiscImageReplacePlan done;
        const Outcome replaced = ReplaceDiscImageFile(sTarget, unit.sFile, staging, imageOptions, done);
        DeleteFileAt(staging);
        if (!replaced) return sWhy = replaced.Reason(), false;
        return true;
    }
    clsArchiveList list;
    if (!OpenUnitArchive(extent, unit.sFile, list)) return sWhy = (unit.sFile.empty() ? sTarget : unit.sFile) + " is no archive.", false;
    if (!grow) return ImportSteps(patch, list, writes, &group, sWhy);

    // More space first: every growing sub-file gets the space the patch gives it (at least its
    // bytes in whole blocks), carried up through the archives that hold it.
    for (const PatchStep* step : writes) {
        if (step->action != Action::Grow) continue;
        std::int32_t k = 0, i = 0;
        if (!FindSubFile(list, step->change.sPath, k, i)) return sWhy = "There is no sub-file " + step->change.Where() + ".", false;
        ChangeNewFileSpace(list, k, i, std::max(step->change.lNewSpace, RoundUpToAfsBlock(step->change.lNewSize)));
    }
    if (bImage) {
        const ImageRegenOutcome done = RegenerateIntoImage(list, imageOptions, progress);
        if (!done.Ok()) {
            sWhy = !done.replace ? done.replace.Reason() : RegenFailureText(done.regen);
            return false;
        }
        clsArchiveList grown;
        if (!LocateUnit(sTarget, kind, unit.sFile, extent, sWhy)) return false;
        if (!OpenUnitArchive(extent, unit.sFile, grown)) return sWhy = unit.sFile + " is no archive after its regeneration.", false;
        return ImportSteps(patch, grown, writes, &group, sWhy);
    }
    // A file of its own: regenerated beside it, the changes imported there (a file of ours that
    // nobody has seen, so written without a journal: a failure throws it away), then renamed
    // over it as a step of the group.
    SideFile side(extent.sFile);
    if (!side.IsOpen()) return sWhy = "Cannot write beside " + extent.sFile + ": " + LastFileError() + ".", false;
    side.GiveUpName();
    const RegenOutcome regen = RegenerateArchive(list, side.Path(), progress);
    if (!regen.Ok()) return sWhy = RegenFailureText(regen), false;
    clsArchiveList grown;
    if (!grown.Open(side.Path())) return sWhy = "The regenerated archive cannot be opened.", false;
    ChangeGroup ours(ChangeGroup::Files::Unjournalled);
    if (!ImportSteps(patch, grown, writes, &ours, sWhy)) return false;
    if (const Outcome done = side.ReplaceTarget(group); !done) return sWhy = done.Reason(), false;
    return true;
}

// Checks every field change against the loaded data set.
bool PlanFields(clsWE7GameData& data, const PatchManifest& manifest, const std::string& sTarget, bool bForce, PatchPlan& plan,
                std::string& sWhy) {
    if (data.GameVersion() != manifest.nEdition)
        return sWhy = "The patch is for a game of edition " + std::to_string(manifest.nEdition) + ", and " + sTarget + " is of edition " +
                      std::to_string(data.GameVersion()) + ".",
               false;
    for (const FieldChange& f : manifest.fields) {
        PatchStep step;
        step.bField = true;
        step.field = f;
        std::string value;
        if (!GetGameField(data, f.sTable, f.nId, f.sField, value)) {
            step.action = Action::Missing;
            step.sWhy = "There is no " + f.Where() + ".";
        } else if (value == f.sNew) {
            step.action = Action::Skip;
        } else if (const std::string problem = GameFieldProblem(data, f.sTable, f.nId, f.sField, f.sNew); !problem.empty()) {
            step.action = Action::Missing;
            step.sWhy = problem;
        } else if (value == f.sOld) {
            step.action = Action::Write;
        } else {
            step.sWhy = f.Where() + " is " + value + ", neither what the patch was made from (" + f.sOld + ") nor what it makes.";
            step.action = bForce ? Action::Write : Action::Conflict;
            step.bForced = bForce;
        }
        plan.steps.push_back(std::move(step));
    }
    return true;
}

bool LoadTargetGame(clsWE7GameData& data, const std::string& sTarget, PatchPlan& plan, std::string& sWhy) {
    if (const GameDataOutcome loaded = data.LoadGameData(sTarget); !loaded)
        return sWhy = loaded.Reason() + (loaded.sCause.empty() ? "" : " (" + loaded.sCause + ")"), false;
    plan.sNotice = data.LoadNotice().sMessage;
    return true;
}

// What makes a plan refused; empty when it can be applied.
std::string Refusal(const PatchPlan& plan, const std::string& sTarget) {
    if (const int missing = plan.Count(Action::Missing); missing > 0)
        return std::to_string(missing) + " of the patch's places are not in " + sTarget + "; nothing was written.";
    if (const int conflicts = plan.Count(Action::Conflict); conflicts > 0)
        return std::to_string(conflicts) + " of the patch's changes conflict with " + sTarget +
               "; nothing was written (--force writes them anyway).";
    return {};
}

void AddNotice(PatchPlan& plan, const std::string& sMessage) {
    if (!sMessage.empty()) plan.sNotice += (plan.sNotice.empty() ? "" : "\n") + sMessage;
}

// The plan of every change (the steps of the patch's changes in its order, then of its fields),
// with a game folder's data set loaded into `data`.
bool Plan(const PatchReader& patch, const std::string& sTarget, const PatchApplyOptions& options, PatchPlan& plan,
          clsWE7GameData& data, std::string& sWhy) {
    plan = {};
    const PatchManifest& manifest = patch.Manifest();
    const std::vector<Unit> units = UnitsOf(manifest);
    if (manifest.kind == PatchKind::GameFolder) {
        // A change an apply of a patch left unfinished in the folder's archives is put back
        // first, with everything else of it (the executable and the over archive too).
        for (const Unit& unit : units) {
            std::string path, ignored;
            if (GameFolderFile(sTarget, unit.sFile, path, ignored)) AddNotice(plan, RecoverUnfinishedChange(path).sMessage);
        }
        const std::string recovered = plan.sNotice;
        if (!LoadTargetGame(data, sTarget, plan, sWhy)) return false;
        plan.sNotice = recovered;
        AddNotice(plan, data.LoadNotice().sMessage);
    } else {
        AddNotice(plan, RecoverUnfinishedChange(sTarget).sMessage);
        if (!FileExists(sTarget) || IsDirectory(sTarget)) return sWhy = sTarget + " is no file.", false;
        const bool bImage = manifest.kind == PatchKind::DiscImage;
        if (OpensAsDiscImage(sTarget) != bImage)
            return sWhy = std::string("The patch is for ") + (bImage ? "a disc image" : "an archive") + ", and " + sTarget + " is not one.",
                   false;
    }
    for (const PatchChange& c : manifest.changes) {
        PatchStep step;
        step.change = c;
        plan.steps.push_back(std::move(step));
    }
    for (const Unit& unit : units) {
        if (manifest.kind == PatchKind::GameFolder) {
            // The data set's own files change through its fields only, in one save.
            std::string path, why;
            FileIdentity id, exe, over;
            if (GameFolderFile(sTarget, unit.sFile, path, why) && IdentityAt(path, id) &&
                ((IdentityAt(data.ExecutablePath(), exe) && id == exe) || (IdentityAt(data.OverArchivePath(), over) && id == over))) {
                for (const std::size_t n : unit.steps) {
                    plan.steps[n].action = Action::Missing;
                    plan.steps[n].sWhy = unit.sFile + " is the game's own data, changed by a patch through its fields only.";
                }
                continue;
            }
        }
        if (!PlanUnit(sTarget, manifest.kind, unit, plan, options.bForce, sWhy)) return false;
    }
    return manifest.kind != PatchKind::GameFolder || PlanFields(data, manifest, sTarget, options.bForce, plan, sWhy);
}

// Every file the plan writes, the first one first: the archive or the image; for a game
// folder, the archives it changes, then the executable and the over archive when a field does.
std::vector<std::string> FilesWritten(const PatchManifest& manifest, const PatchPlan& plan, const std::string& sTarget,
                                      const clsWE7GameData& data) {
    const auto writes = [](const PatchStep& s) { return s.action == Action::Write || s.action == Action::Grow || s.action == Action::Replace; };
    if (manifest.kind != PatchKind::GameFolder) return {sTarget};
    std::vector<std::string> files;
    for (const Unit& unit : UnitsOf(manifest)) {
        std::string path, why;
        if (std::any_of(unit.steps.begin(), unit.steps.end(), [&](std::size_t n) { return writes(plan.steps[n]); }) &&
            GameFolderFile(sTarget, unit.sFile, path, why))
            files.push_back(path);
    }
    if (std::any_of(plan.steps.begin(), plan.steps.end(), [&](const PatchStep& s) { return s.bField && writes(s); })) {
        files.push_back(data.ExecutablePath());
        if (!data.OverArchivePath().empty()) files.push_back(data.OverArchivePath());
    }
    return files;
}

}  // namespace

int PatchPlan::Count(Action action) const {
    return static_cast<int>(std::count_if(steps.begin(), steps.end(), [&](const PatchStep& s) { return s.action == action; }));
}

int PatchPlan::Writes() const { return Count(Action::Write) + Count(Action::Grow) + Count(Action::Replace); }

const char* PatchActionName(Action action) {
    switch (action) {
        case Action::Write: return "write";
        case Action::Grow: return "grow";
        case Action::Replace: return "replace";
        case Action::Skip: return "skip";
        case Action::Conflict: return "conflict";
        case Action::Missing: return "missing";
    }
    return "";
}

Outcome PlanPatch(const PatchReader& patch, const std::string& sTarget, const PatchApplyOptions& options, PatchPlan& plan) {
    clsWE7GameData data;
    std::string why;
    if (!Plan(patch, sTarget, options, plan, data, why)) return Outcome::Failure(why);
    return Outcome::Success();
}

Outcome ApplyPatch(const PatchReader& patch, const std::string& sTarget, const PatchApplyOptions& options, PatchPlan& plan,
                   const RegenProgress& progress) {
    // One data set from the check to the save.
    clsWE7GameData data;
    std::string why;
    if (!Plan(patch, sTarget, options, plan, data, why)) return Outcome::Failure(why);
    if (why = Refusal(plan, sTarget); !why.empty()) return Outcome::Failure(why);
    // Every new byte is checked against its digest before the first write, so that a damaged
    // entry refuses the patch whole rather than after other changes were made.
    for (const PatchStep& step : plan.steps)
        if (!step.bField && (step.action == Action::Write || step.action == Action::Grow || step.action == Action::Replace))
            if (const Outcome checked = patch.CheckChange(step.change); !checked) return Outcome::Failure(checked.Reason() + " Nothing was written.");
    if (plan.Writes() == 0) return Outcome::Success();

    // Every write is a step of one change: a failure or a kill at any point leaves every file of
    // the target as it was.
    ChangeGroup group;
    const PatchKind kind = patch.Manifest().kind;
    if (const Outcome begun = group.Begin(FilesWritten(patch.Manifest(), plan, sTarget, data)); !begun) return begun;
    const auto failed = [&](const std::string& reason) {
        const std::string back = group.Begun() ? (group.Rollback() ? " Everything written was put back." : "") : "";
        return Outcome::Failure(reason + back);
    };
    for (const Unit& unit : UnitsOf(patch.Manifest()))
        if (!ApplyUnit(patch, sTarget, kind, unit, plan, options, group, progress, why)) return failed(why);
    if (kind == PatchKind::GameFolder && std::any_of(plan.steps.begin(), plan.steps.end(), [](const PatchStep& s) {
            return s.bField && s.action == Action::Write;
        })) {
        for (const PatchStep& step : plan.steps)
            if (step.bField && step.action == Action::Write) SetGameField(data, step.field.sTable, step.field.nId, step.field.sField, step.field.sNew);
        data.PublishRecords();
        if (const Outcome saved = data.SaveGameData(&group); !saved) return failed(saved.Reason());
    }
    return group.Commit();
}

}  // namespace vantrel
