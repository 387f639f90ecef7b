// A repainting model sets its brain map after every vector, and the map holds those writes back
// until anyone could tell: whatever happens next, the canvas is drawn on exactly as if the map
// had been painted at once.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "brain/ModelFixture.h"
#include "brain/RecordingCanvas.h"
#include "numerics/ColorTemp.h"

namespace vexa {
namespace {

using Op = RecordingCanvas::Op;

class HeldVoxelWritesTest : public test::ModelTest {
  protected:
    // A repainting model drawn on the canvas in the creation dialog's layout, the same model
    // each time; nothing drawn is left in the canvas's list.
    std::unique_ptr<TVEXAMap> Drawn(RecordingCanvas& canvas) {
        SetRandomizeSeedForTests(77);
        auto model = Make(test::kFourSites, TCenterType::ctLobe, 0, test::kLinear);
        model->InitCenterWeights(0.7);
        TBrainMap& map = model->BrainMap();
        map.SetCanvas(&canvas);
        map.SetBRect(TPlane::plSagital, {0, 0, 240, 200});
        map.SetBRect(TPlane::plFrontal, {239, 0, 439, 200});
        map.SetBRect(TPlane::plHorizontal, {0, 199, 240, 439});
        map.SetScaleRect({244, 201, 438, 301});
        map.SetTargetVoxel(Member(*model).Coord());  // shown in all three slices
        map.Draw3D();
        map.SetRepainting(true);
        canvas.Ops().clear();
        return model;
    }

    // A voxel of centre 0; the target lies on it.
    static TVoxel& Member(TVEXAMap& model) { return model.Centers()[0][0]; }
};

struct TChange {
    const char* What;
    std::function<void(TVEXAMap&)> Apply;
};

TEST_F(HeldVoxelWritesTest, WhatFollowsASettingSeesItPaintedAsAtOnce) {
    const std::vector<TChange> changes = {
        {"the target moves and the map is drawn",
         [](TVEXAMap& m) {
             m.BrainMap().SetTargetVoxel({10, 3, 20});
             m.BrainMap().Draw3D();
         }},
        {"a click picks a voxel", [](TVEXAMap& m) { m.BrainMap().Point2Target(339, 100); }},
        {"the gain changes", [](TVEXAMap& m) { m.BrainMap().SetColorGrad(2.0); }},
        {"a view moves and is drawn",
         [](TVEXAMap& m) {
             m.BrainMap().SetBRect(TPlane::plFrontal, {240, 0, 440, 200});
             m.BrainMap().Draw(TPlane::plFrontal, 3);
         }},
        {"the map stops repainting", [](TVEXAMap& m) { m.BrainMap().SetRepainting(false); }},
        {"a member stops repainting", [](TVEXAMap& m) { Member(m).SetRepainting(false); }},
        {"the map leaves the canvas", [](TVEXAMap& m) { m.BrainMap().SetCanvas(nullptr); }},
        {"a member moves", [](TVEXAMap& m) { Member(m).SetNumCoord(0); }},
        {"a member is written", [](TVEXAMap& m) { Member(m).SetActivation(1000.0); }},
        {"one centre draws", [](TVEXAMap& m) { m.Centers()[3].Draw(-1000.0); }},
        {"the scale is drawn", [](TVEXAMap& m) { m.BrainMap().DrawScale(); }},
    };
    for (const TChange& change : changes) {
        SCOPED_TRACE(change.What);
        std::vector<Op> atOnce;
        {
            RecordingCanvas canvas;
            auto model = Drawn(canvas);
            model->Activate(test::Input(4));
            ASSERT_FALSE(canvas.Ops().empty());  // looked at, so painted now
            change.Apply(*model);
            atOnce = canvas.Ops();
        }
        RecordingCanvas canvas;
        auto model = Drawn(canvas);
        model->Activate(test::Input(4));
        change.Apply(*model);
        EXPECT_EQ(canvas.Ops(), atOnce);
    }
}

// Held back, a setting still paints centre after centre, each member after member, with the
// values the cells had when the map was set; a later setting replaces it, as its squares cover
// every square of the earlier one.
TEST_F(HeldVoxelWritesTest, ASettingPaintsTheCentresInTurn) {
    std::vector<Op> inTurn;
    {
        RecordingCanvas canvas;
        auto model = Drawn(canvas);
        model->BrainMap().SetRepainting(false);
        model->Activate(test::Input(4, -1));
        model->BrainMap().SetRepainting(true);
        for (const auto& centre : model->Centers().Centers())
            centre->Draw();
        inTurn = canvas.Ops();
    }
    ASSERT_GT(inTurn.size(), 50u);
    RecordingCanvas canvas;
    auto model = Drawn(canvas);
    model->Activate(test::Input(4));
    model->Activate(test::Input(4, -1));
    const TArray1D cells = model->CentersT0().GetS();
    // The cells change without a setting; the held one keeps the values it was made with.
    model->Leads().Leads()[0]->SetInputValue(9.0F);
    model->TNeuronalNet::Activate();
    EXPECT_NE(model->CentersT0().GetS(), cells);
    EXPECT_EQ(canvas.Ops(), inTurn);
}

TEST_F(HeldVoxelWritesTest, AWriteAfterASettingIsNotUndoneByIt) {
    RecordingCanvas canvas;
    auto model = Drawn(canvas);
    model->Activate(test::Input(4));
    Member(*model).SetActivation(1000.0);
    EXPECT_EQ(Member(*model).Activation(), 1000.0);
    ASSERT_FALSE(canvas.Ops().empty());
    EXPECT_EQ(canvas.Ops().back().brush, ColorTemp(1.0));  // the member's square comes last
}

// Two models on one picture: what the first set is painted before the second draws.
TEST_F(HeldVoxelWritesTest, AnotherMapDrawingOnTheCanvasComesAfter) {
    std::vector<Op> atOnce;
    {
        RecordingCanvas canvas;
        auto first = Drawn(canvas);
        first->Activate(test::Input(4));
        (void)canvas.Ops();
        auto second = Drawn(canvas);  // draws the whole picture
        second->Activate(test::Input(4, -1));
        atOnce = canvas.Ops();
    }
    RecordingCanvas canvas;
    auto first = Drawn(canvas);
    first->Activate(test::Input(4));
    auto second = Drawn(canvas);
    second->Activate(test::Input(4, -1));
    EXPECT_EQ(canvas.Ops(), atOnce);
}

// A model that goes still leaves its last setting on the picture; a picture that goes first
// leaves the model's voxels set.
TEST_F(HeldVoxelWritesTest, EitherMayGoFirst) {
    std::vector<Op> atOnce;
    {
        RecordingCanvas canvas;
        auto model = Drawn(canvas);
        model->Activate(test::Input(4));
        atOnce = canvas.Ops();
    }
    RecordingCanvas canvas;
    auto model = Drawn(canvas);
    model->Activate(test::Input(4));
    model.reset();
    EXPECT_EQ(canvas.Ops(), atOnce);

    // Done by reading a voxel, writes that paint nothing leave the canvas nothing to ask for.
    RecordingCanvas quiet;
    auto unpainted = Drawn(quiet);
    for (TVoxel& v : unpainted->BrainMap().Voxels())
        v.SetRepainting(false);
    unpainted->Activate(test::Input(4));
    EXPECT_EQ(Member(*unpainted).Activation(), unpainted->CentersT0().Neuron(0).Activation());
    unpainted.reset();
    EXPECT_TRUE(quiet.Ops().empty());

    auto outliving = [&] {
        auto picture = std::make_unique<RecordingCanvas>();
        auto m = Drawn(*picture);
        m->Activate(test::Input(4));
        picture.reset();
        return m;
    }();
    for (const auto& c : outliving->Centers().Centers())
        for (const TVoxel* v : c->Voxels())
            ASSERT_EQ(v->Activation(), outliving->CentersT0().Neuron(c->Num()).Activation());
}

}  // namespace
}  // namespace vexa
