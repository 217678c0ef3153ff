/*
 * Turns the window's choices into encoder options and builds each program's command twice over, as
 * an argument list to run and as quoted text to show.
 */
#include "converter/gui/command_lines.h"

namespace mirelant {

namespace {
QString Quoted(const QString& path) { return QLatin1Char('"') + path + QLatin1Char('"'); }
}  // namespace

QStringList AdxEncdOptions(bool looping, int rateItem, int channelItem) {
    static const char* const kRates[] = {"-sf11025", "-sf22050", "-sf44100"};
    QStringList options;
    if (looping) options << QStringLiteral("-lpa");
    // The range check guards the table and also drops the option for −1 or any other item outside
    // it. Looping with rate item 1 and channel item 3 gives -lpa -sf22050 -ch3.
    if (rateItem >= 0 && rateItem < 3) options << QString::fromLatin1(kRates[rateItem]);
    if (channelItem >= 0 && channelItem < 4) options << QStringLiteral("-ch") + QString::number(channelItem);
    return options;
}

ExternalCommand AdxEncdCommand(const QString& wavPath, const QString& adxPath, const QStringList& options) {
    ExternalCommand c;
    c.program = QStringLiteral("adxencd");
    // Paths go in unquoted, since each is already one argument; the encoder expects its options
    // after both.
    c.arguments << wavPath << adxPath << options;
    c.commandLine = c.program + QLatin1Char(' ') + Quoted(wavPath) + QLatin1Char(' ') + Quoted(adxPath) +
                    QLatin1Char(' ') + options.join(QLatin1Char(' '));
    return c;
}

ExternalCommand Adx2Mp3Command(const QString& adxPath, const QString& mp3Path) {
    ExternalCommand c;
    c.program = QStringLiteral("adx2mp3");
    c.arguments << adxPath << mp3Path;
    c.commandLine = c.program + QLatin1Char(' ') + Quoted(adxPath) + QLatin1Char(' ') + Quoted(mp3Path) + QLatin1Char(' ');
    return c;
}

}  // namespace mirelant
