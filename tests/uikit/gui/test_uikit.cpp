// Dialog filters and the list helpers.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QHeaderView>
#include <QTreeWidget>

#include "uikit/list_helpers.h"
#include "uikit/ui_services.h"

using namespace vantrel;

TEST(UiKit, FiltersMatchWithoutCase) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"AFS File (*.afs)|*.afs|", "AFS File (*.afs *.AFS)"},
        {"Bitmap|*.bmp|All file (*.*)|*.*|", "Bitmap (*.bmp *.BMP);;All file (*)"},
        {"", "All file (*)"},
        {"Sounds|*.wav;*.adx", "Sounds (*.wav *.WAV *.adx *.ADX)"},
    };
    for (const auto& c : cases) EXPECT_EQ(ToQtFilter(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
}

TEST(UiKit, TheDefaultExtensionFollowsTheChosenType) {
    const struct {
        const char* type;
        const char* ext;
    } cases[] = {
        {"Bitmap file (*.bmp *.BMP)", "bmp"},
        {"PNG file (*.png *.PNG)", "png"},
        {"All file (*)", ""},
        {"Sounds (*.wav *.WAV *.adx *.ADX)", ""},
        {"Odd (*.a*)", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(FilterExtension(QString::fromLatin1(c.type)), QString::fromLatin1(c.ext)) << c.type;
    // As the save dialog of the viewer's picture export lists its types.
    EXPECT_EQ(FilterExtension(ToQtFilter(QStringLiteral("Bitmap file (*.bmp)|*.bmp|PNG file (*.png)|*.png|")).split(QStringLiteral(";;")).last()),
              QStringLiteral("png"));
}

TEST(UiKit, HitTestAndAutoSize) {
    QTreeWidget list;
    list.setRootIsDecorated(false);
    list.setHeaderLabels({"Name", "A much longer header"});
    for (int i = 0; i < 3; ++i)
        list.addTopLevelItem(new QTreeWidgetItem(QStringList{QString("row %1 with a long name").arg(i), "x"}));
    list.resize(400, 300);
    list.show();
    AutoSizeColumns(&list);
    const QFontMetrics fm(list.font());
    EXPECT_GE(list.columnWidth(0), fm.horizontalAdvance("row 0 with a long name"));
    EXPECT_GE(list.columnWidth(1), fm.horizontalAdvance("A much longer header"));

    int row = -1, column = -1;
    const QRect second = list.visualRect(list.model()->index(1, 1));
    ASSERT_TRUE(HitTestSubItem(&list, second.center().x(), second.center().y(), row, column));
    EXPECT_EQ(row, 1);
    EXPECT_EQ(column, 1);
    EXPECT_FALSE(HitTestSubItem(&list, 5, 290, row, column));  // below the last row
}
