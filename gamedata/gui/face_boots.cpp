#include "gamedata/gui/face_boots.h"

#include <QComboBox>
#include <QLineEdit>

#include <algorithm>

#include "gamedata/player_data.h"
#include "media/gui/bitmap_draw.h"
#include "media/media_pack.h"

namespace vantrel {

namespace {

// Lists of the Appearance page: the skin colour, then the boots model and its five colours.
constexpr int kApprSkin = 0;
constexpr int kApprBootsModel = 20;
constexpr int kApprBootsColours = 21;  // 21–25
// Lists of the Montage Face page: the skin colour, then the montage lists 1–17, of which these
// choose the parts.
constexpr int kFaceSkin = 0;
constexpr int kEyebrowType = 1, kEyebrowAngle = 2, kCheekType = 7, kNoseType = 8, kChinType = 11, kMouthType = 12,
              kLipsSize = 13;

// Draws a cached bitmap file at the top left of a picture box in its own size. The box may not
// have been shown yet, so its drawing surface is first made the box's size.
void DrawFile(PictureBox& box, const std::string& file) {
    box.FitSurface();
    box.Clear();
    if (!file.empty()) DrawBitmapFile(file, box, 0, 0, 0, 0, false);
    box.update();
}

}  // namespace

FaceBootsPreviews::FaceBootsPreviews(const FaceBootsControls& controls, std::function<PreviewSources()> sources,
                                     clsMediaPack& reader, std::function<void(int)> writeFaceType, QObject* parent)
    : QObject(parent), m_c(controls), m_sources(std::move(sources)), m_reader(reader), m_writeFaceType(std::move(writeFaceType)) {
    connect(m_c.cbAppr[kApprSkin], &QComboBox::currentIndexChanged, this, [this] { SkinColourChosenOnAppearance(); });
    connect(m_c.cbFace[kFaceSkin], &QComboBox::currentIndexChanged, this, [this] { SkinColourChosenOnMontage(); });
    for (std::size_t k = 1; k < m_c.cbFace.size(); ++k)
        connect(m_c.cbFace[k], &QComboBox::currentIndexChanged, this, [this] { MontagePartChosen(); });
    for (std::size_t k = kApprBootsModel; k < m_c.cbAppr.size(); ++k)
        connect(m_c.cbAppr[k], &QComboBox::currentIndexChanged, this, [this] {
            if (*m_c.refresh) DrawBootsPreview();
        });
}

int FaceBootsPreviews::Position(const QComboBox* list) { return list->currentIndex(); }

int FaceBootsPreviews::Highest() const { return HighestFaceType(Position(m_c.cbAppr[kApprSkin]), m_sources().faceCountBySkin); }

void FaceBootsPreviews::DrawFacePreview() {
    FaceChoice choice;
    choice.faceType = *m_c.faceType;
    choice.faceSkin = Position(m_c.cbFace[kFaceSkin]);
    choice.appearanceSkin = Position(m_c.cbAppr[kApprSkin]);
    const auto& f = m_c.cbFace;
    choice.montage = {Position(f[kEyebrowType]), Position(f[kEyebrowAngle]), Position(f[kCheekType]), Position(f[kNoseType]),
                      Position(f[kChinType]),    Position(f[kMouthType]),    Position(f[kLipsSize])};
    DrawFile(*m_c.picFace, FacePreviewFile(m_sources(), m_reader, choice));
}

void FaceBootsPreviews::DrawBootsPreview() {
    BootsChoice choice;
    choice.model = Position(m_c.cbAppr[kApprBootsModel]);
    for (std::size_t r = 0; r < choice.colours.size(); ++r)
        choice.colours[r] = Position(m_c.cbAppr[kApprBootsColours + r]) + 1;
    DrawFile(*m_c.picBoot, BootsPreviewFile(m_sources(), m_reader, choice));
}

void FaceBootsPreviews::FaceShapeKey(int key) {
    int f = *m_c.faceType;
    switch (key) {
        case Qt::Key_Up: --f; break;
        case Qt::Key_Down: ++f; break;
        case Qt::Key_Home: f = 0; break;
        case Qt::Key_End: f = Highest(); break;
        default: break;
    }
    *m_c.faceType = std::clamp(f, 0, Highest());
    m_c.showFaceType();
    if (*m_c.refresh) DrawFacePreview();
    m_c.faceShape->setCursorPosition(0);
}

void FaceBootsPreviews::FaceShapeLeft() {
    m_writeFaceType(*m_c.faceType);
    DrawFacePreview();
}

void FaceBootsPreviews::SkinColourChosenOnAppearance() {
    const bool refresh = *m_c.refresh;
    *m_c.refresh = false;
    m_c.cbFace[kFaceSkin]->setCurrentIndex(Position(m_c.cbAppr[kApprSkin]));
    *m_c.refresh = refresh;
    FaceShapeKey(0);
    // The skin colour may have clamped the face type "Face Shape" shows: the record takes what
    // is shown. Filling the pages (refresh clear) shows the record and writes nothing.
    if (refresh) m_writeFaceType(*m_c.faceType);
}

void FaceBootsPreviews::SkinColourChosenOnMontage() {
    if (!*m_c.refresh) return;
    const int k = Position(m_c.cbFace[kFaceSkin]);
    if (Position(m_c.cbAppr[kApprSkin]) != k)
        m_c.cbAppr[kApprSkin]->setCurrentIndex(k);
    else
        SkinColourChosenOnAppearance();
}

void FaceBootsPreviews::MontagePartChosen() {
    if (!*m_c.refresh) return;
    *m_c.refresh = false;
    FaceShapeKey(Qt::Key_Home);
    // The face now shown is the montage, so the record gets the montage too; otherwise it would
    // keep the prebuilt face unless "Face Shape" itself was visited.
    m_writeFaceType(*m_c.faceType);
    *m_c.refresh = true;
    DrawFacePreview();
}

}  // namespace vantrel
