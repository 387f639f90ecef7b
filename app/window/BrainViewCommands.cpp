// The brain picture's controls: slice plane and position, colour gain, live repainting, voxel
// picking, coordinates under the mouse, and the copy to the clipboard.
//
// The controls are usable before any model exists; without one they change nothing but the
// slice bar's own label.
#include <QClipboard>
#include <QGuiApplication>

#include "app/window/MainWindow.h"
#include "brain/VEXAMap.h"
#include "runs/BrainViewCommands.h"

namespace vexa {

namespace {

QString Text(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

void ShowCoords(const TCoordTexts& texts, QLabel* x, QLabel* y, QLabel* z) {
    x->setText(Text(texts.X));
    y->setText(Text(texts.Y));
    z->setText(Text(texts.Z));
}

}  // namespace

// The chosen plane matters only to the slice bar; the picture is drawn again.
void TVEXAForm::cbPlaneChange() {
    if (!state_.VEXAMap) return;
    state_.VEXAMap->BrainMap().Draw3D();
}

void TVEXAForm::ScrollBar1Change() {
    const int position = ScrollBar1->value();
    if (state_.VEXAMap) {
        const TCoordTexts target =
            ApplySlicePosition(state_.VEXAMap->BrainMap(), cbPlane->currentIndex(), position);
        ShowCoords(target, LbX, LbY, LbZ);
    }
    Label7->setText(Text(SlicePositionText(position)));
}

void TVEXAForm::ScrollBar2Change() {
    if (!state_.VEXAMap) return;
    ApplyColorGain(state_.VEXAMap->BrainMap(), ScrollBar2->value());
}

// The box and the map's flag are not kept in step: other commands switch repainting without
// touching the box.
void TVEXAForm::cbRepaintingClick() {
    if (!state_.VEXAMap) return;
    state_.VEXAMap->BrainMap().SetRepainting(cbRepainting->isChecked());
}

// The coordinate labels stay as the mouse left them.
void TVEXAForm::imBrainClick(QPoint position) {
    if (!state_.VEXAMap) return;
    const std::optional<TVoxelLabelTexts> picked =
        PickVoxel(state_.VEXAMap->BrainMap(), position.x(), position.y());
    if (!picked) return;
    Label1->setText(Text(picked->Lobe));
    Label2->setText(Text(picked->Structure));
    Label3->setText(Text(picked->BrodmanArea));
}

// Over the scale or the empty corner there is no coordinate: the labels keep the last one.
void TVEXAForm::pbBrainMouseMove(QPoint position) {
    if (!state_.VEXAMap) return;
    const std::optional<TCoordTexts> coord =
        CoordTextsAt(state_.VEXAMap->BrainMap(), position.x(), position.y());
    if (coord) ShowCoords(*coord, LbX, LbY, LbZ);
}

// The picture as it stands, drawn or not.
void TVEXAForm::btCopyMapClick() {
    QGuiApplication::clipboard()->setImage(imBrain->Image());
}

}  // namespace vexa
