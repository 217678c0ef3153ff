// The face and boots previews of the editor's player pages, and the controls that drive them:
// the "Face Shape" box, the two coupled skin colour lists, the montage lists of the Montage Face
// page and the boots lists of the Appearance page.
//
// "Face Shape" is locked: its keys step the face type (Up −1, Down +1, Home the montage, End the
// skin's last prebuilt face), always within what the chosen skin colour has, and leaving it
// writes the face type to the record. Choosing a skin colour on either page chooses it on the
// other too. Choosing a montage part switches the face to the montage. Every change redraws
// its preview unless the window is filling its pages (the refresh flag is clear then, and the
// window draws both previews once at the end).
#pragma once

#include <QObject>

#include <array>
#include <functional>

#include "gamedata/previews.h"

class QComboBox;
class QLineEdit;

namespace vantrel {

class clsMediaPack;
class PictureBox;

// The controls and state of the window the previews work with.
struct FaceBootsControls {
    PictureBox* picFace = nullptr;
    PictureBox* picBoot = nullptr;
    QLineEdit* faceShape = nullptr;            // "Face Shape" (txtAppr(2))
    std::array<QComboBox*, 26> cbAppr{};       // the Appearance page's lists
    std::array<QComboBox*, 18> cbFace{};       // the Montage Face page's lists
    bool* refresh = nullptr;                   // the window's refresh flag
    int* faceType = nullptr;                   // the face type "Face Shape" holds (0 montage)
    std::function<void()> showFaceType;        // shows it in "Face Shape" (the window's own)
};

class FaceBootsPreviews : public QObject {
    Q_OBJECT
public:
    // `sources` is asked at every drawing (what the window found at its last load); `reader` is
    // the window's media reader; `writeFaceType` writes the face type into the player record.
    FaceBootsPreviews(const FaceBootsControls& controls, std::function<PreviewSources()> sources, clsMediaPack& reader,
                      std::function<void(int)> writeFaceType, QObject* parent = nullptr);

    // The face preview from the current control values: the prebuilt face or the montage.
    void DrawFacePreview();
    // The boots preview from the current control values.
    void DrawBootsPreview();
    // A key pressed in "Face Shape" (Qt key code; 0 for the refresh with no key): steps and
    // clamps the face type, shows it, and redraws the face when the refresh flag is set. Every
    // key is swallowed.
    void FaceShapeKey(int key);
    // Leaving "Face Shape": writes the face type to the record and redraws the face.
    void FaceShapeLeft();

private:
    void SkinColourChosenOnAppearance();
    void SkinColourChosenOnMontage();
    void MontagePartChosen();
    int Highest() const;
    static int Position(const QComboBox* list);

    FaceBootsControls m_c;
    std::function<PreviewSources()> m_sources;
    clsMediaPack& m_reader;
    std::function<void(int)> m_writeFaceType;
};

}  // namespace vantrel
