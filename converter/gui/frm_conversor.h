// The converter's window. The left half turns an .adx file into WAV (decoded here, on a worker
// thread per conversion) or MP3 (by adx2mp3); the right half turns a .wav file into ADX by
// adxencd, with a sample rate, a channel layout and looping as options. Controls carry their
// names as objectName.
#pragma once

#include <QWidget>

#include "converter/gui/converter_services.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace mirelant {

class CaptionedPanel;
class SkinFrame;

class Tfrm_conversor final : public QWidget {
    Q_OBJECT
public:
    explicit Tfrm_conversor(QWidget* parent = nullptr);

    // The four file dialogs, holding their settings and the last file names.
    FileDialog OpenDialog1, SaveDialog1, OpenDialog2, SaveDialog2;

    SkinFrame* skin;
    CaptionedPanel *pnl_adx2wav, *pan_conversao, *pan_opcoes, *pnl_wav2adx, *suiPanel2, *suiPanel3;
    QLabel *picAdx2Wav, *Image1;
    QLabel *lbl_local_adx, *lbl_destino_wav, *Label1;
    QLineEdit *edt_origem, *edt_destino;
    QPushButton *btn_origem_adx, *btn_destino_wav;
    QComboBox* cbo_formato_wav;
    QLabel *lbl_canais, *lbl_frequencia, *lbl_bytes, *lbl_canal, *lbl_freq, *lbl_byte;
    QPushButton* btn_converter_wav;
    QLabel *lbl_local, *lbl_destino;
    QLineEdit *edt_origem2, *edt_destino2;
    QPushButton *btn_origem, *btn_destino;
    QCheckBox *chk_taxa, *chk_formato, *chk_looping;
    QComboBox *cbo_taxa, *cbo_formato;
    QPushButton *btn_converter, *btn_sobre, *btn_sair;

    // Called by the conversion workers (on the user-interface thread).
    void ShowStreamLabels(const QString& canal, const QString& freq, const QString& byte);
    void ShowConversionMessage(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildControls();
    void RunDialog(FileDialog& dialog, QLineEdit* edit);
    void OnFormatChanged(int index);
    void OnConvertAdx();
    void OnConvertWav();
    void OnAbout();

    bool bShownOnce = false;
};

}  // namespace mirelant
