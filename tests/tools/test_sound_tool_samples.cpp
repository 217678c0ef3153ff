// The demo's sample folder for the SPF and CES tools: each pair imports, and imports again.
#include <gtest/gtest.h>

#include <filesystem>

#include "testkit/afs_builder.h"
#include "testkit/sound_tool_samples.h"
#include "tools/ces_import.h"
#include "tools/spf_import.h"

using namespace vantrel;
using namespace vantrel::testkit;

TEST(SoundToolSamples, EachPairImports) {
    TempDir dir;
    const std::vector<SampleFile> samples = SoundToolSamples();
    ASSERT_EQ(samples.size(), 4u);
    for (const SampleFile& file : samples) ASSERT_TRUE(WriteFile(dir.File(file.sName), file.data)) << file.sName;
    const Bytes spfBefore = ReadFile(dir.File("200A1000.spf"));

    const std::string folder = dir.File("");
    EXPECT_EQ(ImportSpfFolder(folder, [](const std::string& spf, const std::string& reason) {
                  ADD_FAILURE() << spf << ": " << reason;
              }),
              1);
    EXPECT_NE(ReadFile(dir.File("200A1000.spf")), spfBefore);
    // Again: the SPF takes its ADX as often as the user imports it.
    EXPECT_EQ(ImportSpfFolder(folder), 1);

    EXPECT_EQ(ImportCesFolder(folder), 1);
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.File("OK/SAAA0000.ces")));
    EXPECT_EQ(ReadFile(dir.File("SAAA0000.ces")), samples[2].data);
}
