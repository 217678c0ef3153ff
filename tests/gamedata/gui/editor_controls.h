// The editor window's controls as its tests reach them: by object name, the way the window
// names them ("txtInfo(1)" for box 1 of a page's "txtInfo" boxes). A control that is not found
// fails the test where it is asked for.
#pragma once

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cstddef>

#include "media/gui/bitmap_draw.h"

namespace vantrel::testkit {

template <class T>
T* Named(const QObject& window, const QString& name) {
    T* control = window.findChild<T*>(name);
    EXPECT_NE(control, nullptr) << "no control " << name.toStdString();
    return control;
}
template <class T>
T* Named(const QObject& window, const char* family, std::size_t k) {
    return Named<T>(window, QStringLiteral("%1(%2)").arg(QLatin1String(family)).arg(k));
}

#define VANTREL_EDITOR_CONTROL(Function, Type)                                                                  \
    inline Type* Function(const QObject& window, const char* name) { return Named<Type>(window, QLatin1String(name)); } \
    inline Type* Function(const QObject& window, const char* family, std::size_t k) { return Named<Type>(window, family, k); }
VANTREL_EDITOR_CONTROL(Box, QLineEdit)
VANTREL_EDITOR_CONTROL(List, QComboBox)
VANTREL_EDITOR_CONTROL(Label, QLabel)
VANTREL_EDITOR_CONTROL(Check, QCheckBox)
VANTREL_EDITOR_CONTROL(Button, QPushButton)
VANTREL_EDITOR_CONTROL(Tree, QTreeWidget)
VANTREL_EDITOR_CONTROL(Frame, QFrame)
VANTREL_EDITOR_CONTROL(Action, QAction)
#undef VANTREL_EDITOR_CONTROL

inline QTabBar* TabStrip(const QObject& window) { return Named<QTabBar>(window, QStringLiteral("tabDBData")); }
inline QGroupBox* NameFrame(const QObject& window) { return Named<QGroupBox>(window, QStringLiteral("fmeDBName")); }
inline PictureBox* Picture(const QObject& window, const char* name) { return Named<PictureBox>(window, QLatin1String(name)); }

}  // namespace vantrel::testkit
