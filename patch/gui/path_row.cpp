/*
 * Builds a row whose text field is the one place the path is kept: typing, the dialogs and SetPath
 * all change that text, and its textChanged signal is passed on as changed.
 */
#include "patch/gui/path_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "uikit/ui_services.h"

namespace vantrel {

PathRow::PathRow(const QString& caption, Pick pick, const QString& filter, QWidget* parent) : QWidget(parent), m_filter(filter) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(caption, this);
    label->setMinimumWidth(90);
    row->addWidget(label);
    txtPath = new QLineEdit(this);
    txtPath->setMinimumWidth(360);
    row->addWidget(txtPath, 1);
    label->setBuddy(txtPath);  // the caption's mnemonic goes to the path
    cmdFile = new QPushButton(QStringLiteral("File..."), this);
    row->addWidget(cmdFile);
    cmdFolder = nullptr;
    if (pick == Pick::OpenFileOrFolder) {
        cmdFolder = new QPushButton(QStringLiteral("Folder..."), this);
        row->addWidget(cmdFolder);
        // The caption is captured by value because the constructor's reference may no longer be
        // valid when the button is clicked.
        connect(cmdFolder, &QPushButton::clicked, this, [this, caption] {
            const QString folder = BrowseForFolder(this, caption);
            if (!folder.isEmpty()) SetPath(folder);
        });
    }
    connect(cmdFile, &QPushButton::clicked, this, [this, pick] {
        // Only saving starts from the current path and passes the zip extension. An empty result
        // leaves the path as it was.
        const QString path = pick == Pick::SaveFile ? ShowSaveDialog(this, Path(), m_filter, QStringLiteral("zip"))
                                                    : ShowOpenDialog(this, QString(), m_filter, QString());
        if (!path.isEmpty()) SetPath(path);
    });
    // Setting the text it already holds emits nothing.
    connect(txtPath, &QLineEdit::textChanged, this, &PathRow::changed);
}

QString PathRow::Path() const { return txtPath->text(); }
void PathRow::SetPath(const QString& path) { txtPath->setText(path); }

}  // namespace vantrel
