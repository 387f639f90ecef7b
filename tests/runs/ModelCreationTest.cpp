/*
 * Checks the choices of the model-creation dialog as plain functions: which centre kind and count
 * each list item gives, how montage presets tick lead positions, how ticked positions become
 * electrode sites with or without opened recordings, and how CreateVEXAMap builds, draws and
 * installs a model in the app state. Refusals are read by their message through MessageOf. Each
 * refusal is also checked to leave the current model and the recording's Used flags as they were.
 * Ticks builds tick lists, and Ticked and Ordinals turn ticks and sites into ordinals so that
 * expected and actual lists compare as plain integers.
 */
#include "runs/ModelCreation.h"

#include <gtest/gtest.h>

#include <cmath>

#include "brain/RecordingCanvas.h"
#include "brain/VEXAMap.h"
#include "numerics/Error.h"
#include "runs/AppState.h"
#include "runs/RecordingFixture.h"

namespace vexa {
namespace {

// Returns the message of an Error thrown by body, or "no error" when body returns; any other
// exception type passes through to the test.
std::string MessageOf(const std::function<void()>& body) {
    try {
        body();
    } catch (const Error& e) {
        return e.what();
    }
    return "no error";
}

// Builds a list of size unticked entries and ticks the given indices; each index must be below
// size, since the write is unchecked.
std::vector<bool> Ticks(std::size_t size, std::initializer_list<int> ticked) {
    std::vector<bool> checked(size, false);
    for (const int i : ticked)
        checked[static_cast<std::size_t>(i)] = true;
    return checked;
}

// Lists the ticked indices in ascending order, so a comparison against it also checks the order.
std::vector<int> Ticked(const std::vector<bool>& checked) {
    std::vector<int> ticked;
    for (std::size_t i = 0; i < checked.size(); ++i)
        if (checked[i]) ticked.push_back(static_cast<int>(i));
    return ticked;
}

std::vector<int> Ordinals(std::span<const TLeads> sites) {
    std::vector<int> ordinals;
    for (const TLeads site : sites)
        ordinals.push_back(Ord(site));
    return ordinals;
}

TEST(CenterKindTest, EachItemGivesItsKindCountAndEnabledStates) {
    struct Case {
        int item;
        TCenterType type;
        int count;
        bool countEnabled;
        bool clusterEnabled;
    };
    // Items 0 to 5 in list order; only the some-voxels item lets the count be edited, and only the
    // cluster item enables the cluster choice.
    const Case cases[] = {
        {0, TCenterType::ctLobe, 14, false, false},
        {1, TCenterType::ctStructure, 66, false, false},
        {2, TCenterType::ctBrArea, 88, false, false},
        {3, TCenterType::ctVoxel, 2394, false, false},
        {4, TCenterType::ctCluster, 30, false, true},
        {5, TCenterType::ctSome, 30, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        EXPECT_EQ(CenterTypeOfItem(c.item), c.type);
        const std::optional<TCenterKindChoice> choice = CenterKindChoiceOfItem(c.item);
        ASSERT_TRUE(choice);
        EXPECT_EQ(choice->Count, c.count);
        EXPECT_EQ(choice->CountEnabled, c.countEnabled);
        EXPECT_EQ(choice->ClusterEnabled, c.clusterEnabled);
    }
    // Items outside the list fall back to the voxel kind for the type, but give no kind choice at
    // all.
    EXPECT_EQ(CenterTypeOfItem(-1), TCenterType::ctVoxel);
    EXPECT_EQ(CenterTypeOfItem(6), TCenterType::ctVoxel);
    EXPECT_FALSE(CenterKindChoiceOfItem(6));

    // Cluster partitions exist only for items 0 to 2, with 30, 39 and 55 clusters; these are the
    // counts that the refusal in CreateVEXAMap quotes.
    EXPECT_EQ(ClusterCountOfItem(0), 30);
    EXPECT_EQ(ClusterCountOfItem(1), 39);
    EXPECT_EQ(ClusterCountOfItem(2), 55);
    EXPECT_FALSE(ClusterCountOfItem(3));
    EXPECT_FALSE(ClusterCountOfItem(-1));
}

TEST(MontagePresetTest, PresetsTickTheMontageSitesAndKeepEarlierTicks) {
    // Unq is ticked first to show that a preset adds to earlier ticks instead of replacing them;
    // it comes last in the expected list because Ticked is ascending and its ordinal follows the
    // montage sites.
    std::vector<bool> checked = Ticks(kLeadCount, {Ord(TLeads::Unq)});
    ApplyMontagePreset(1, checked);
    std::vector<int> expected = Ordinals(Ch19_10_20System);
    expected.push_back(Ord(TLeads::Unq));
    EXPECT_EQ(Ticked(checked), expected);

    checked.assign(kLeadCount, false);
    ApplyMontagePreset(2, checked);
    EXPECT_EQ(Ticked(checked), Ordinals(Ch31_10_10System));

    // Item 3 ticks every position and item 0 clears them all; an item with no preset, such as 7,
    // changes nothing.
    ApplyMontagePreset(3, checked);
    EXPECT_EQ(Ticked(checked).size(), static_cast<std::size_t>(kLeadCount));
    ApplyMontagePreset(0, checked);
    EXPECT_TRUE(Ticked(checked).empty());
    ApplyMontagePreset(7, checked);  // no such item
    EXPECT_TRUE(Ticked(checked).empty());
}

TEST(MontagePresetTest, OnAShortListPositionsBeyondItsEndAreLeftOut) {
    // Preset positions at 19 or beyond are dropped rather than growing the list, so the list keeps
    // its 19 entries.
    std::vector<bool> checked(19, false);
    ApplyMontagePreset(2, checked);
    std::vector<int> expected;
    for (const int ordinal : Ordinals(Ch31_10_10System))
        if (ordinal < 19) expected.push_back(ordinal);
    EXPECT_EQ(Ticked(checked), expected);
    EXPECT_EQ(checked.size(), 19u);
}

TEST(ElectrodeListTest, WithoutRecordingsTheTickedPositionsAreTheSites) {
    // Fp1, Fp2, F3, F4 in the list of the 100 names.
    EXPECT_EQ(Ordinals(BuildElectrodeList(Ticks(kLeadCount, {0, 2, 22, 26}), nullptr)),
              (std::vector<int>{0, 2, 22, 26}));
    // Position 99 becomes Unq; it is still the fourth tick, so the list passes the lead-count
    // check.
    const TArrayLeads withUnknown = BuildElectrodeList(Ticks(kLeadCount, {0, 2, 22, 99}), nullptr);
    EXPECT_EQ(withUnknown.back(), TLeads::Unq);
}

TEST(ElectrodeListTest, CountChecksComeFirst) {
    // An empty list has its own message; a full-length list with fewer than four ticks, none
    // included, gets the same too-few message as three ticks.
    EXPECT_EQ(MessageOf([] { BuildElectrodeList({}, nullptr); }),
              "Количество каналов должно быть больше нуля");
    EXPECT_EQ(MessageOf([] {
                  BuildElectrodeList(Ticks(kLeadCount, {0, 2, 22}), nullptr);
              }),
              "Слишком мало каналов");
    EXPECT_EQ(MessageOf([] { BuildElectrodeList(Ticks(kLeadCount, {}), nullptr); }),
              "Слишком мало каналов");
}

class RecordingLeadsTest : public testing::Test {
  protected:
    // The recording has seven channels: Cz appears twice and Xx1 names no known site, which the
    // tests use for duplicate and unknown leads.
    RecordingLeadsTest() {
        state.SetOutputDir(dir.Path());
        state.EEGArr = std::make_unique<TEEGBinArray>(
            std::vector<std::string>{
                test::WriteRecording(dir, "rec", {"Fp1", "Fp2", "F3", "F4", "Cz", "Xx1", "Cz"})},
            true, 29);
    }
    TEEGLeadList& Leads() { return state.EEGArr->EEGLeads(); }

    test::TempDir dir;
    TAppState state;
};

TEST_F(RecordingLeadsTest, TheTickedLeadsSitesAreTheElectrodes) {
    // With recordings open, sites come from the names of the ticked leads; the Used flags are not
    // touched, so lead 0 stays used and the used count stays 1.
    Leads()[0].SetUsed(true);  // used before, not ticked now
    const TArrayLeads sites = BuildElectrodeList(Ticks(7, {1, 4, 5, 6}), state.EEGArr.get());
    // Two channels on one electrode stay two electrodes; an unknown name is Unq.
    EXPECT_EQ(sites, (TArrayLeads{TLeads::Fp2, TLeads::Cz, TLeads::Unq, TLeads::Cz}));
    // The flags are the model's to change, once it is built.
    EXPECT_EQ(Leads().UsedCount(), 1);
    EXPECT_TRUE(Leads()[0].Used());
}

TEST_F(RecordingLeadsTest, ARefusedListChangesNoFlagAndAListOfAnotherLengthIsRefused) {
    Leads()[0].SetUsed(true);
    // Three ticks are refused before the length is compared; a list of 8 against 7 leads gets its
    // own message, and neither refusal clears lead 0's flag.
    EXPECT_EQ(MessageOf([&] {
                  BuildElectrodeList(Ticks(7, {1, 2, 3}), state.EEGArr.get());
              }),
              "Слишком мало каналов");
    EXPECT_TRUE(Leads()[0].Used());
    EXPECT_EQ(MessageOf([&] {
                  BuildElectrodeList(Ticks(8, {1, 2, 3, 4}), state.EEGArr.get());
              }),
              "The lead list has 8 items, but the opened recordings have 7 leads");
    EXPECT_TRUE(Leads()[0].Used());
}

// The Used flags choose the channels a model is given, so they change only with the model: a
// refused creation leaves them on the current model's channels.
TEST_F(RecordingLeadsTest, TheModelTakesTheRecordingsLeadsAndARefusedOneLeavesTheFlags) {
    // The first model takes leads 0 to 3, which sets exactly those four Used flags; the refusal
    // loop checks against these.
    TCreateChoices choices;
    choices.Checked = Ticks(7, {0, 1, 2, 3});
    choices.CenterItem = 0;
    CreateVEXAMap(state, choices, nullptr, 128, nullptr);
    const std::shared_ptr<TVEXAMap> current = state.VEXAMap;
    ASSERT_TRUE(current);

    struct Refused {
        const char* Name;
        int CenterItem;
        int CenterCount;
        std::string Message;
    };
    // Each refused creation ticks other leads (F3, Cz, Xx1, Cz) and must leave both the installed
    // model and the flags of the first creation. The second case asks for 31 clusters, which no
    // partition has.
    const Refused refused[] = {
        {"too few centres", 0, 3, "Слишком мало центров"},
        {"no partition of 31 clusters", 4, 31, "30, 39 or 55"},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.Name);
        choices.Checked = Ticks(7, {2, 4, 5, 6});
        choices.CenterItem = r.CenterItem;
        choices.CenterCount = r.CenterCount;
        EXPECT_NE(MessageOf([&] {
                      CreateVEXAMap(state, choices, nullptr, 128, nullptr);
                  }).find(r.Message),
                  std::string::npos);
        EXPECT_EQ(state.VEXAMap, current);
        for (std::size_t i = 0; i < 7; ++i)
            EXPECT_EQ(Leads()[i].Used(), i < 4) << i;
    }

    // This creation passes with leads 0, 2, 3, 4 and 6, giving Fp1, F3, F4, Cz, Cz; both Cz
    // channels stay separate, so the model has 5 channels and the Used flags switch to exactly
    // these five.
    choices.Checked = Ticks(7, {0, 2, 3, 4, 6});
    choices.CenterItem = 0;
    choices.CenterCount = 30;
    CreateVEXAMap(state, choices, nullptr, 128, nullptr);
    ASSERT_NE(state.VEXAMap, current);
    EXPECT_EQ(state.VEXAMap->Leads().Sites(),
              (TArrayLeads{TLeads::Fp1, TLeads::F3, TLeads::F4, TLeads::Cz, TLeads::Cz}));
    EXPECT_EQ(state.VEXAMap->NumChan(), 5);
    for (std::size_t i = 0; i < 7; ++i)
        EXPECT_EQ(Leads()[i].Used(), i == 0 || i == 2 || i == 3 || i == 4 || i == 6) << i;
    EXPECT_EQ(Leads().UsedCount(), 5);
}

class CreateModelTest : public testing::Test {
  protected:
    CreateModelTest() { state.SetOutputDir(dir.Path()); }

    test::TempDir dir;
    TAppState state;
    RecordingCanvas canvas;
};

TEST_F(CreateModelTest, ExactlyFourLeadsAndFourCentresPass) {
    TCreateChoices choices;
    choices.Checked = Ticks(kLeadCount, {0, 2, 22, 26});
    // Item 5 is the only kind whose count is editable, so the model takes the requested 4 centres;
    // the last argument becomes the model's owner.
    choices.CenterItem = 5;  // some voxels: the count is the model's
    choices.CenterCount = 4;
    const auto model = CreateVEXAMap(state, choices, &canvas, 128, &choices);
    EXPECT_EQ(state.VEXAMap, model);
    EXPECT_EQ(model->Owner(), &choices);
    EXPECT_EQ(model->CenterType(), TCenterType::ctSome);
    EXPECT_EQ(model->NumChan(), 4);
    EXPECT_TRUE(model->flInvMatr());
}

TEST_F(CreateModelTest, TooFewLeadsAreRefusedBeforeTheCountIsLookedAt) {
    TCreateChoices choices;
    // With three ticks and a count of 2, the lead check fails first, and the canvas records no
    // drawing operation.
    choices.Checked = Ticks(kLeadCount, {0, 2, 22});
    choices.CenterCount = 2;
    EXPECT_EQ(MessageOf([&] { CreateVEXAMap(state, choices, &canvas, 128, nullptr); }),
              "Слишком мало каналов");
    EXPECT_TRUE(canvas.Ops().empty());
}

TEST_F(CreateModelTest, ANewModelIsSetUpDrawnAndReplacesTheCurrentOne) {
    TCreateChoices choices;
    choices.Checked = Ticks(kLeadCount, {0, 2, 22, 26});
    choices.CenterItem = 0;
    choices.CenterCount = 30;  // the lobe kind forms its own 14
    // InvTypeItem 1 gives a model without the inverse-matrix flag; item 0, used below, gives one
    // with it.
    choices.InvTypeItem = 1;
    const std::weak_ptr<TVEXAMap> first = CreateVEXAMap(state, choices, &canvas, 128, nullptr);
    const TVEXAMap& model = *state.VEXAMap;
    EXPECT_FALSE(model.flInvMatr());
    // The lobe kind gives 14 centres whatever count is asked. The learning coefficient of 0.002
    // and centre weights within +-0.7 are what creation sets.
    EXPECT_EQ(model.LayerCount(), 6);
    EXPECT_EQ(model.NumCenters(), 14);
    EXPECT_DOUBLE_EQ(model.CoefLearn(), 0.002);
    EXPECT_DOUBLE_EQ(model.CentersT1().InWeight(), 0.7);
    for (const double w : test::LayerWeights(model.CentersT1()))
        EXPECT_LE(std::fabs(w), 0.7);

    const TBrainMap& map = model.BrainMap();
    EXPECT_EQ(map.Canvas(), &canvas);
    // The views share one pixel of edge: the frontal view starts at x 239, where the sagittal view
    // ends at 240, and the horizontal view starts at y 199. The scale lies under the frontal view.
    EXPECT_EQ(map.BrainRect(TPlane::plSagital), (TRect{0, 0, 240, 200}));
    EXPECT_EQ(map.BrainRect(TPlane::plFrontal), (TRect{239, 0, 439, 200}));
    EXPECT_EQ(map.BrainRect(TPlane::plHorizontal), (TRect{0, 199, 240, 439}));
    EXPECT_EQ(map.ScaleRect(), (TRect{244, 201, 438, 301}));
    const TVoxelCoord target = map.TargetVoxel();
    EXPECT_EQ(target.X, 0.0f);
    EXPECT_EQ(target.Y, 0.0f);
    EXPECT_EQ(target.Z, 0.0f);
    // The colour step is 10 divided by the colour count passed in: 10 / 128 = 0.078125 here, and
    // 10 / 64 with the 64 passed below.
    EXPECT_DOUBLE_EQ(map.ColorGrad(), 0.078125);
    EXPECT_TRUE(map.Repainting());
    // The whole picture was drawn: the three frames and the scale's labels.
    EXPECT_GE(canvas.Of(RecordingCanvas::Kind::Rectangle).size(), 3u);
    EXPECT_FALSE(canvas.Of(RecordingCanvas::Kind::Text).empty());

    choices.InvTypeItem = 0;
    CreateVEXAMap(state, choices, &canvas, 64, nullptr);
    EXPECT_TRUE(state.VEXAMap->flInvMatr());
    EXPECT_DOUBLE_EQ(state.VEXAMap->BrainMap().ColorGrad(), 10.0 / 64);
    // Installing the new model drops the only owning reference to the first one, so the weak
    // pointer expires.
    EXPECT_TRUE(first.expired());  // nothing holds the replaced model
}

TEST_F(CreateModelTest, AFailingBuildKeepsTheCurrentModel) {
    TCreateChoices choices;
    choices.Checked = Ticks(kLeadCount, {0, 2, 22, 26});
    choices.CenterItem = 0;
    CreateVEXAMap(state, choices, &canvas, 128, nullptr);
    const std::shared_ptr<TVEXAMap> current = state.VEXAMap;
    // Asking the cluster item for 31 clusters throws an Error, and VEXAMap still points at the
    // earlier model.
    choices.CenterItem = 4;
    choices.CenterCount = 31;  // no partition has 31 clusters
    EXPECT_THROW(CreateVEXAMap(state, choices, &canvas, 128, nullptr), Error);
    EXPECT_EQ(state.VEXAMap, current);
}

}  // namespace
}  // namespace vexa
