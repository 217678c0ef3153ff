// The fixed texts that windows and commands share.
#include <gtest/gtest.h>

#include "texts/system_texts.h"

using namespace vantrel;

TEST(SystemTexts, FolderImportCount) {
    EXPECT_EQ(FilesImportedText(3), "3 Files Imported!");
    EXPECT_EQ(FilesImportedText(0), "0 Files Imported!");
}
