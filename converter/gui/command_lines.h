// The command lines of the two external programs. The window starts each program with an
// argument vector (so a path with a quote or a space stays one argument); the text form is the
// command line as a user would type it, kept for showing and checking.
#pragma once

#include <QString>
#include <QStringList>

namespace mirelant {

struct ExternalCommand {
    QString program;        // looked up by name beside the converter
    QStringList arguments;  // passed one by one, never through a shell
    QString commandLine;    // program "path" "path" options
};

// The encoder's options in their fixed order: "-lpa", then "-sf11025" / "-sf22050" / "-sf44100"
// for rate item 0 / 1 / 2, then "-ch0" to "-ch3" for channel item 0 to 3; −1 leaves a list out.
QStringList AdxEncdOptions(bool looping, int rateItem, int channelItem);

// adxencd "WAV" "ADX" options (the options may be empty: the text then ends in the space).
ExternalCommand AdxEncdCommand(const QString& wavPath, const QString& adxPath, const QStringList& options);
// adx2mp3 "ADX" "MP3" with its trailing space.
ExternalCommand Adx2Mp3Command(const QString& adxPath, const QString& mp3Path);

}  // namespace mirelant
