// Small helpers of the game data editor's pages: number boxes that clamp what was typed, and
// numbered drop-down lists whose length follows the edition.
#pragma once

#include <QString>

class QComboBox;
class QKeyEvent;
class QLineEdit;
class QWidget;

namespace vantrel {

// The leading number of `text` (after leading blanks: an optional sign, decimal digits and an
// optional fraction; 0 when the text does not begin with a number).
double LeadingNumber(const QString& text);

// The leading number of `text` limited to min … max, in its plain decimal form: "  007x" gives
// "7", "300" with a maximum of 99 gives "99". A fraction within the range stays a fraction.
QString ClampNumberText(const QString& text, double min, double max);

// The leading number of `text` rounded to the nearest integer, halves to the even neighbour,
// and limited to the range of a 32-bit integer (what a box's text stores).
int RoundedNumber(const QString& text);

// Makes a numbered list hold exactly the items "1" … "n": removes items from the end while it
// holds more, appends the next numbers while it holds fewer.
void SetComboItemCount(QComboBox* list, int n);

// Makes a list drop down wide enough for its longest item.
void FitDropDownWidth(QComboBox* list);

// Keeps a list's or tree's selection drawn as selected when it loses the focus.
void KeepSelectionShown(QWidget* view);

// What a name box accepts when typed into.
enum class TypingRule {
    AnyText,   // any character
    BackName,  // letters, "." and space; letters in upper case
    Letters,   // letters only, in upper case
};

// The typing rule of a name box, run on a key press: a typed character is accepted while the
// box's text takes fewer than `byteLimit` bytes in the game's code page, not counting the
// selected characters it replaces, and while the rule allows it; Backspace and keys that type
// nothing always pass. True when the key is swallowed: refused, or entered here as its
// upper-case letter.
bool RefuseTypedText(QLineEdit* box, QKeyEvent* e, int byteLimit, TypingRule rule);

}  // namespace vantrel
