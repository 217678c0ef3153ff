/*
 * Turns what is typed into the editor's boxes into bounded values, and adjusts lists and key
 * presses to suit. Both number functions parse through LeadingNumber, which yields a finite value
 * for whatever text it gets, so they only limit or round it. The list functions change the widget
 * they are given, and the key filter tells its caller whether to drop the event. Nothing is kept
 * between calls.
 */
#include "gamedata/gui/editor_helpers.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QScrollBar>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/ansi_text.h"

namespace vantrel {

double LeadingNumber(const QString& text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t'))) ++i;
    const qsizetype start = i;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) ++i;
    const qsizetype digitsFrom = i;
    while (i < n && text[i].isDigit() && text[i].unicode() < 128) ++i;
    // The number ends here unless a fraction extends it, so "-.5" reads as -0.5 while a lone "."
    // or "+" leaves no digits and gives 0.
    qsizetype end = i;
    bool any = end > digitsFrom;
    if (i < n && text[i] == QLatin1Char('.')) {
        ++i;
        const qsizetype fractionFrom = i;
        while (i < n && text[i].isDigit() && text[i].unicode() < 128) ++i;
        if (i > fractionFrom) {
            any = true;
            end = i;
        } else if (any) {
            end = i;  // "12." reads as 12
        }
    }
    if (!any) return 0.0;
    bool ok = false;
    const double v = text.mid(start, end - start).toDouble(&ok);
    // Digits beyond any double's range read as the largest value of their sign.
    if (!ok || !std::isfinite(v))
        return text[start] == QLatin1Char('-') ? -std::numeric_limits<double>::max() : std::numeric_limits<double>::max();
    return v == 0.0 ? 0.0 : v;  // no "-0"
}

// Needs min <= max, as std::clamp is undefined otherwise.
QString ClampNumberText(const QString& text, double min, double max) {
    const double v = std::clamp(LeadingNumber(text), min, max);
    return QString::number(v == 0.0 ? 0.0 : v, 'g', 15);
}

int RoundedNumber(const QString& text) {
    // 2.5 gives 2 and 3.5 gives 4.
    const double v = std::nearbyint(LeadingNumber(text));  // the default rounding: halves to even
    constexpr double lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    // Clamped while still a double, because converting an out-of-range double to int is undefined.
    return static_cast<int>(std::clamp(v, lo, hi));
}

void SetComboItemCount(QComboBox* list, int n) {
    // With a negative n the removing loop would never end, since the count cannot fall below 0.
    n = std::max(n, 0);
    while (list->count() > n) list->removeItem(list->count() - 1);
    while (list->count() < n) list->addItem(QString::number(list->count() + 1));
}

void FitDropDownWidth(QComboBox* list) {
    list->view()->setMinimumWidth(list->view()->sizeHintForColumn(0) + list->view()->verticalScrollBar()->sizeHint().width());
}

void KeepSelectionShown(QWidget* view) {
    QPalette colours = view->palette();
    // Qt paints an unfocused view from the Inactive colour group, so that group takes the Active
    // colours.
    for (const QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        colours.setColor(QPalette::Inactive, role, colours.color(QPalette::Active, role));
    view->setPalette(colours);
}

bool RefuseTypedText(QLineEdit* box, QKeyEvent* e, int byteLimit, TypingRule rule) {
    const QString text = e->text();
    if (e->key() == Qt::Key_Backspace || text.isEmpty() || text[0].unicode() < 0x20 || text[0].unicode() == 0x7F ||
        (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    const QChar c = text[0];
    const bool letter = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
    // Selected text is about to be replaced: with a limit of 15, a full box of 15 plain letters
    // with 3 selected counts as 12 and accepts another.
    const std::int64_t used = AnsiByteLength(box->text().toStdString()) - box->selectedText().size();
    bool accepted = used < byteLimit;
    if (rule == TypingRule::Letters) accepted = accepted && letter;
    if (rule == TypingRule::BackName) accepted = accepted && (letter || c == QLatin1Char('.') || c == QLatin1Char(' '));
    if (!accepted) return true;
    if (rule != TypingRule::AnyText && c.isLower()) {
        // Insert replaces the selection as typing would; returning true then keeps the lower-case
        // letter from being typed as well.
        box->insert(QString(c.toUpper()));
        return true;
    }
    return false;
}

}  // namespace vantrel
