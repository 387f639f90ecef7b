// A repainting model sets its brain map after every vector, and the map holds the painting of
// those settings back until anyone could tell: whatever happens next, the canvas is drawn on
// exactly as if the map had been painted at once.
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
    std::function<void(TVEXAMap&, TCanvas&)> Apply;
};

TEST_F(HeldVoxelWritesTest, WhatFollowsASettingSeesItPaintedAsAtOnce) {
    const std::vector<TChange> changes = {
        {"the target moves and the map is drawn",
         [](TVEXAMap& m, TCanvas&) {
             m.BrainMap().SetTargetVoxel({10, 3, 20});
             m.BrainMap().Draw3D();
         }},
        {"a click picks a voxel",
         [](TVEXAMap& m, TCanvas&) { m.BrainMap().Point2Target(339, 100); }},
        {"the gain changes", [](TVEXAMap& m, TCanvas&) { m.BrainMap().SetColorGrad(2.0); }},
        {"a view moves and is drawn",
         [](TVEXAMap& m, TCanvas&) {
             m.BrainMap().SetBRect(TPlane::plFrontal, {240, 0, 440, 200});
             m.BrainMap().Draw(TPlane::plFrontal, 3);
         }},
        {"the map stops repainting",
         [](TVEXAMap& m, TCanvas&) { m.BrainMap().SetRepainting(false); }},
        {"a member stops repainting",
         [](TVEXAMap& m, TCanvas&) { Member(m).SetRepainting(false); }},
        {"the map leaves the canvas",
         [](TVEXAMap& m, TCanvas&) { m.BrainMap().SetCanvas(nullptr); }},
        {"a member moves", [](TVEXAMap& m, TCanvas&) { Member(m).SetNumCoord(0); }},
        {"a member is written", [](TVEXAMap& m, TCanvas&) { Member(m).SetActivation(1000.0); }},
        {"one centre draws", [](TVEXAMap& m, TCanvas&) { m.Centers()[3].Draw(-1000.0); }},
        {"the scale is drawn", [](TVEXAMap& m, TCanvas&) { m.BrainMap().DrawScale(); }},
        // Drawing that does not go through the map: the slice bar clears the views itself.
        {"someone else draws on the canvas",
         [](TVEXAMap&, TCanvas& c) {
             c.SetBrushColor(clWhite);
             c.Rectangle({0, 0, 240, 200});
         }},
        {"someone else draws with the pen as it is",
         [](TVEXAMap&, TCanvas& c) {
             c.MoveTo(0, 100);
             c.LineTo(240, 100);
         }},
    };
    for (const TChange& change : changes) {
        SCOPED_TRACE(change.What);
        std::vector<Op> atOnce;
        {
            RecordingCanvas canvas;
            auto model = Drawn(canvas);
            model->Activate(test::Input(4));
            ASSERT_FALSE(canvas.Ops().empty());  // looked at, so painted now
            change.Apply(*model, canvas);
            atOnce = canvas.Ops();
        }
        RecordingCanvas canvas;
        auto model = Drawn(canvas);
        model->Activate(test::Input(4));
        change.Apply(*model, canvas);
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

// Readers paint nothing: the voxels show the setting's values while its painting waits.
TEST_F(HeldVoxelWritesTest, ReadingASettingPaintsNothing) {
    RecordingCanvas canvas;
    auto model = Drawn(canvas);
    model->Activate(test::Input(4));
    const TBrainMap& map = model->BrainMap();
    for (const auto& c : model->Centers().Centers())
        for (const TVoxel* v : c->Voxels())
            ASSERT_EQ(v->Activation(), model->CentersT0().Neuron(c->Num()).Activation());
    EXPECT_EQ(map.Canvas(), &canvas);
    (void)map.Point2Coord(339, 100);
    (void)canvas.TextExtent("-7,0");
    EXPECT_TRUE(canvas.DrawnSoFar().empty());
    EXPECT_FALSE(canvas.Ops().empty());  // painted once the picture is read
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

// Two models on one picture: what one set is painted before the other draws or sets its own map.
TEST_F(HeldVoxelWritesTest, AnotherMapDrawingOnTheCanvasComesAfter) {
    using TStep = std::function<void(TVEXAMap & first, TVEXAMap & second)>;
    const TStep firstSets = [](TVEXAMap& first, TVEXAMap&) { first.Activate(test::Input(4)); };
    const TStep secondSets = [](TVEXAMap&, TVEXAMap& second) {
        second.Activate(test::Input(4, -1));
    };
    const TStep secondDraws = [](TVEXAMap&, TVEXAMap& second) { second.BrainMap().Draw3D(); };
    const std::vector<std::vector<TStep>> orders = {
        {firstSets, secondDraws},
        {firstSets, secondSets},
        {firstSets, secondSets, firstSets, secondDraws},
    };
    for (std::size_t i = 0; i < orders.size(); ++i) {
        SCOPED_TRACE(i);
        const auto play = [&](bool lookAfterEach) {
            RecordingCanvas canvas;
            auto first = Drawn(canvas);
            auto second = Drawn(canvas);
            for (const TStep& step : orders[i]) {
                step(*first, *second);
                if (lookAfterEach) (void)canvas.Ops();
            }
            return canvas.Ops();
        };
        const std::vector<Op> atOnce = play(true);
        EXPECT_EQ(play(false), atOnce);
    }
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

    // A setting of voxels that do not repaint leaves nothing on the canvas.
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
