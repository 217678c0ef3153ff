/*
 * Supplies the SPF wording and layout to the shared folder-import window and hands the folder to
 * ImportSpfFolder.
 */
#include "tools/gui/frm_spf_vantrel.h"

#include "tools/spf_import.h"

namespace vantrel {

frmSPFVantrel::frmSPFVantrel(QWidget* parent)
    : FolderImportWindow(QStringLiteral("frmSPFVantrel"), QStringLiteral("SPF Tool"),
                         QStringLiteral("SPF Tool is a tool for importing ADX files into SPF files.\n"
                                        "The ADX file must has the same sample format as the SPF file.\n"
                                        "Please Place ADX files and SPF files in the same folder.\n"
                                        "Filename Sample: 200A1000.spf, 200A1000.adx"),
                         2025, 1260, 1530, parent) {}

std::int32_t frmSPFVantrel::ImportFolder(const std::string& sFolder, const Progress& progress) {
    // The empty second argument is the failure callback: a pair that fails is missing from the
    // count and its reason goes nowhere.
    return ImportSpfFolder(sFolder, {}, progress);
}

}  // namespace vantrel
