/*
 * Keeps one team's formation as a 30-byte working copy and moves it between the executable image,
 * the stock templates and the caller. The setters touch only that copy; it reaches the image
 * through Save, which Init also calls before switching teams. The templates come from an open file
 * and stay zero until InitFormationTemplate has succeeded, so that has to run before one is loaded
 * by index.
 */
#include "gamedata/team_formation.h"

#include <algorithm>

#include "gamedata/game_data.h"

namespace vantrel {

namespace {

// Values are grouped by kind, not by slot: slot 3 has its role at byte 3, X at 13 and Y at 23.
constexpr std::size_t kXAt = kFormationSlotCount;
constexpr std::size_t kYAt = 2 * kFormationSlotCount;

bool IsSlot(std::int32_t nIndex) { return nIndex >= 0 && nIndex < kFormationSlotCount; }

}  // namespace

std::int64_t clsWE7TeamFormation::RecordAt(std::int32_t nID) const {
    if (m_data == nullptr || nID < 0 || nID > kExtraFormationTeam) return -1;
    const GameLayout& l = m_data->Layout();
    // Team 129 lies apart from the run: team 128 is at FormationsAt + 3840, the next id at
    // ExtraFormationAt. The whole record is range-checked here, so Save and LoadFormationTemplate
    // can copy without a test of their own.
    const std::int64_t at = nID == kExtraFormationTeam ? l.ExtraFormationAt : l.FormationsAt + std::int64_t{nID} * kFormationRecordSize;
    return RangeFits(m_data->ExecutableImage().size(), at, kFormationRecordSize) ? at : -1;
}

void clsWE7TeamFormation::Init(std::int32_t nID) {
    // Has to run before m_nID changes, or the old team's formation would land in the new team's
    // record. On first use the id is −1 and nothing is stored.
    Save();
    m_nID = nID;
    // Loading index 0 leaves the copy alone when the team has no record, so without this the
    // previous team's values would remain.
    m_record.fill(0);
    LoadFormationTemplate(0);
}

void clsWE7TeamFormation::Save() {
    const std::int64_t at = RecordAt(m_nID);
    if (at < 0) return;
    std::copy(m_record.begin(), m_record.end(), m_data->ExecutableImage().begin() + at);
}

Outcome clsWE7TeamFormation::InitFormationTemplate(BinaryFile& hFile, std::int64_t lFileOffset) {
    if (m_data == nullptr) return Outcome::Failure("the formation belongs to no game data");
    return InitFormationTemplate(hFile, lFileOffset, m_data->Layout());
}

Outcome clsWE7TeamFormation::InitFormationTemplate(BinaryFile& hFile, std::int64_t lFileOffset, const GameLayout& l) {
    if (!hFile.IsOpen()) return Outcome::Failure("the file of the formation templates is not open");
    // Read both blocks whole before anything changes, so a short file leaves the templates.
    std::array<std::uint8_t, kFormationTemplateCount * (kFormationSlotCount + 1)> roles{};
    std::array<std::uint8_t, kFormationTemplateCount * kFormationSlotCount * 2> places{};
    if (!hFile.ReadAt(lFileOffset + l.TemplateRolesAt, roles.data(), roles.size()) ||
        !hFile.ReadAt(lFileOffset + l.TemplatePlacementsAt, places.data(), places.size()))
        return Outcome::Failure("the formation templates cannot be read whole");
    for (std::size_t i = 0; i < m_templates.size(); ++i) {
        // Each role row starts with a byte that is not part of the formation.
        const auto* row = roles.data() + i * (kFormationSlotCount + 1) + 1;
        // For template 2 the roles start at 2 × 11 + 1 = 23.
        std::copy_n(row, kFormationSlotCount, m_templates[i].begin());
        // The 20 bytes already run ten X then ten Y, matching record bytes 10 .. 29, so one copy
        // fills both.
        std::copy_n(places.data() + i * kFormationSlotCount * 2, kFormationSlotCount * 2, m_templates[i].begin() + kXAt);
    }
    return Outcome::Success();
}

void clsWE7TeamFormation::LoadFormationTemplate(std::int32_t nIndex) {
    if (nIndex >= 1 && nIndex <= kFormationTemplateCount) {
        // A copy by value, so later edits leave the template intact; the held team stays the same
        // and receives it on the next Save.
        m_record = m_templates[static_cast<std::size_t>(nIndex - 1)];
    } else if (nIndex == 0) {
        const std::int64_t at = RecordAt(m_nID);
        if (at < 0) return;
        std::copy_n(m_data->ExecutableImage().begin() + at, kFormationRecordSize, m_record.begin());
    }
}

std::int32_t clsWE7TeamFormation::GetPlayerTeamRole(std::int32_t nIndex) const {
    return IsSlot(nIndex) ? m_record[static_cast<std::size_t>(nIndex)] : 0;
}

void clsWE7TeamFormation::SetPlayerTeamRole(std::int32_t nIndex, std::int32_t nTeamRole) {
    if (IsSlot(nIndex)) m_record[static_cast<std::size_t>(nIndex)] = static_cast<std::uint8_t>(nTeamRole);
}

std::int32_t clsWE7TeamFormation::GetPlayerPlacementX(std::int32_t nIndex) const {
    return IsSlot(nIndex) ? m_record[kXAt + static_cast<std::size_t>(nIndex)] : 0;
}

void clsWE7TeamFormation::SetPlayerPlacementX(std::int32_t nIndex, std::int32_t& nPlacementX) {
    // Limited before the slot test, so the caller's variable changes even for a refused slot: 60
    // comes back as 46 for slot 12.
    nPlacementX = std::clamp(nPlacementX, kPlacementXMin, kPlacementXMax);
    if (IsSlot(nIndex)) m_record[kXAt + static_cast<std::size_t>(nIndex)] = static_cast<std::uint8_t>(nPlacementX);
}

std::int32_t clsWE7TeamFormation::GetPlayerPlacementY(std::int32_t nIndex) const {
    return IsSlot(nIndex) ? m_record[kYAt + static_cast<std::size_t>(nIndex)] : 0;
}

void clsWE7TeamFormation::SetPlayerPlacementY(std::int32_t nIndex, std::int32_t& nPlacementY) {
    nPlacementY = std::clamp(nPlacementY, kPlacementYMin, kPlacementYMax);
    if (IsSlot(nIndex)) m_record[kYAt + static_cast<std::size_t>(nIndex)] = static_cast<std::uint8_t>(nPlacementY);
}

}  // namespace vantrel
