/*
 * Checks how a centres list built over a brain map groups atlas rows for each centre kind, where
 * each centre's voxel lies, which counts are refused, how centres paint their voxels through a
 * model, and what happens once the map is gone. The helpers rebuild each expected group straight
 * from the atlas tables in row order, so a list's members can be compared whole. The medoid check
 * recomputes distance sums to confirm the chosen centre voxel. Drawing tests run on a model
 * fixture whose layers hold the activations that centres copy onto their voxels.
 */
#include "brain/BrainCenters.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "brain/BrainMap.h"
#include "brain/ModelFixture.h"
#include "eeg/ExpectError.h"

namespace vexa {
namespace {

using enum TCenterType;
using test::ExpectError;

// A row counts as right only when its X is strictly positive, so a row at X = 0 falls on the left
// side.
bool Right(int row) {
    return BrainCoord[static_cast<std::size_t>(row)].X > 0;
}

// The atlas rows of one group, in row order.
std::vector<int> Group(const std::function<bool(int)>& belongs) {
    // Rows are pushed in ascending order, which is the order the list's Members are compared
    // against.
    std::vector<int> rows;
    for (int i = 0; i < kVoxelCount; ++i)
        if (belongs(i)) rows.push_back(i);
    return rows;
}

// When the row is itself a member of the group, its distance to itself is added as well.
double DistSum(int row, const std::vector<int>& group) {
    const TVoxel v(row);
    double sum = 0;
    for (const int k : group)
        sum += Dist(v.Coord(), TVoxel(k).Coord());
    return sum;
}

// The medoid's distance sum is below that of every member before it and not above that of any
// member after it; Large is that sum's mean.
void ExpectMedoid(const TParVox& found, const std::vector<int>& group) {
    ASSERT_FALSE(group.empty());
    // For example, if the members' sums in row order are 10, 10 and 12, only the first row passes:
    // picking the second would fail the strict check against the first.
    const double best = DistSum(found.Ind, group);
    bool reached = false;
    for (const int row : group) {
        if (row == found.Ind) {
            reached = true;
            continue;
        }
        const double sum = DistSum(row, group);
        if (reached)
            EXPECT_LE(best, sum) << "row " << row;
        else
            EXPECT_LT(best, sum) << "row " << row;
    }
    // A row outside the group could still have a smaller sum than every member, so membership is
    // checked on its own.
    EXPECT_TRUE(reached) << "the medoid " << found.Ind << " is no member";
    // The mean is computed in double and then narrowed to float, so Large must match that exact
    // float.
    EXPECT_EQ(found.Large, static_cast<float>(best / static_cast<double>(group.size())));
}

// Gives each test a fresh map; lists built on it have no model attached.
class BrainCentersTest : public testing::Test {
  protected:
    TBrainMap map;
};

// Lobe, structure and Brodmann-area lists hold two centres per label: index 2k is the right side
// of label k and 2k + 1 the left, and a centre's Num equals its index.
TEST_F(BrainCentersTest, PairedKindsGiveARightAndALeftCentrePerLabelWithTheLabelsVoxels) {
    struct Case {
        TCenterType Kind;
        int Labels;
        std::function<int(int)> Label;  // of an atlas row
        std::function<int(const TVoxel&)> VoxelLabel;
    };
    // Each case pairs a kind with its label count, the atlas table that labels a row, and the
    // voxel accessor that must give the centre voxel the same label.
    const std::vector<Case> cases = {
        {ctLobe, kLobeCount, [](int r) { return Ord(BrainVoxelLobes[std::size_t(r)]); },
         [](const TVoxel& v) { return Ord(v.Lobe()); }},
        {ctStructure, kStructureCount,
         [](int r) { return Ord(BrainVoxelStructures[std::size_t(r)]); },
         [](const TVoxel& v) { return Ord(v.BrainStructure()); }},
        {ctBrArea, kBrodmanAreaCount, [](int r) { return Ord(BrainVoxelBAreas[std::size_t(r)]); },
         [](const TVoxel& v) { return Ord(v.BrodmanArea()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Ord(c.Kind));
        const TBrainCentersList list(map, c.Kind, 0);
        ASSERT_EQ(list.Count(), 2 * c.Labels);
        for (int k = 0; k < c.Labels; ++k) {
            for (const bool right : {true, false}) {
                // For example, label 3 gives index 6 for its right centre and 7 for its left.
                const TBrainCenter& centre = list[2 * k + (right ? 0 : 1)];
                EXPECT_EQ(centre.Num(), 2 * k + (right ? 0 : 1));
                EXPECT_EQ(centre.CenterType(), c.Kind);
                EXPECT_EQ(centre.DrawingType(), TDrawingType::dtActivationT0);
                EXPECT_EQ(centre.Left(), !right);
                const std::vector<int> group =
                    Group([&](int r) { return c.Label(r) == k && Right(r) == right; });
                // Members must hold exactly the atlas rows with this label on this side, in row
                // order.
                EXPECT_EQ(test::Rows(list)[std::size_t(centre.Num())].Members, group);
                // The centre voxel must itself carry the label and lie on the centre's side.
                EXPECT_EQ(c.VoxelLabel(centre.CenterVox()), k);
                EXPECT_EQ(Right(centre.CenterVox().Num()), right);
            }
        }
    }
}

// Cluster lists take their partition from the table that matches the requested count, so only
// these three counts build.
TEST_F(BrainCentersTest, ClusterCentresCoverEveryVoxelExactlyOnce) {
    const std::vector<std::pair<int, const std::array<std::int32_t, kVoxelCount>*>> partitions = {
        {30, &BrainVoxelCluster30}, {39, &BrainVoxelCluster39}, {55, &BrainVoxelCluster55}};
    for (const auto& [count, table] : partitions) {
        SCOPED_TRACE(count);
        const TBrainCentersList list(map, ctCluster, count);
        ASSERT_EQ(list.Count(), count);
        EXPECT_EQ(list.CenterCount(), count);
        // Counts how often each voxel turns up across the voxel lists of all centres.
        std::vector<int> seen(kVoxelCount, 0);
        for (int c = 0; c < count; ++c) {
            const TBrainCenter& centre = list[c];
            // Cluster tables number clusters from 1, so centre c gathers the rows whose entry is c
            // + 1.
            const std::vector<int> group =
                Group([&](int r) { return (*table)[std::size_t(r)] == c + 1; });
            EXPECT_EQ(test::Rows(list)[std::size_t(c)].Members, group);
            EXPECT_EQ((*table)[std::size_t(centre.CenterVox().Num())], c + 1);
            for (const TVoxel* v : centre.Voxels())
                ++seen[std::size_t(v->Num())];
        }
        // When all entries equal 1, no voxel is missing and none is shared.
        EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), kVoxelCount);
    }
}

// Applies the medoid rule to the functions that pick centre voxels, for both sides of every lobe
// and Brodmann area and for every cluster of the 39-cluster partition.
TEST_F(BrainCentersTest, CentreVoxelsAreMedoidsWithTheEarliestRowWinningTies) {
    for (int k = 0; k < kLobeCount; ++k)
        for (const bool right : {true, false}) {
            const auto lobe = static_cast<TBrainLobes>(k);
            ExpectMedoid(GetLobeCenterVox(lobe, right), Group([&](int r) {
                             return BrainVoxelLobes[std::size_t(r)] == lobe && Right(r) == right;
                         }));
        }
    for (int k = 0; k < kBrodmanAreaCount; ++k)
        for (const bool right : {true, false}) {
            const auto area = static_cast<TBrodmanAreas>(k);
            ExpectMedoid(GetBrodmACenterVox(area, right), Group([&](int r) {
                             return BrainVoxelBAreas[std::size_t(r)] == area && Right(r) == right;
                         }));
        }
    for (int cluster = 1; cluster <= 39; ++cluster)
        ExpectMedoid(GetClusterCenterVox(cluster, 39, BrainVoxelCluster39),
                     Group([&](int r) { return BrainVoxelCluster39[std::size_t(r)] == cluster; }));
}

TEST_F(BrainCentersTest, SmallGroupsSitOnTheirFirstVoxel) {
    // A group of one voxel has Large 0; a group of two (equal sums) sits on its first voxel.
    int singles = 0, pairs = 0;
    const auto check = [&](const TParVox& found, const std::vector<int>& group) {
        if (group.size() > 2) return;
        // In a pair both rows have the same sum, the distance between them, so the tie goes to the
        // lower row.
        EXPECT_EQ(found.Ind, group.front());
        if (group.size() == 1) {
            EXPECT_EQ(found.Large, 0.0f);
            ++singles;
        } else {
            ++pairs;
        }
    };
    for (const bool right : {true, false}) {
        for (int k = 0; k < kStructureCount; ++k) {
            const auto s = static_cast<TBrainStructures>(k);
            check(GetStrucCenterVox(s, right), Group([&](int r) {
                      return BrainVoxelStructures[std::size_t(r)] == s && Right(r) == right;
                  }));
        }
        for (int k = 0; k < kBrodmanAreaCount; ++k) {
            const auto a = static_cast<TBrodmanAreas>(k);
            check(GetBrodmACenterVox(a, right), Group([&](int r) {
                      return BrainVoxelBAreas[std::size_t(r)] == a && Right(r) == right;
                  }));
        }
    }
    EXPECT_GT(singles, 0);  // the atlas has such groups, so the checks above ran
    EXPECT_GT(pairs, 0);
}

// With the voxel kind, the count of 17 has no effect: the list still holds one centre per atlas
// row.
TEST_F(BrainCentersTest, VoxelKindMakesEveryVoxelACentreOfItself) {
    const TBrainCentersList list(map, ctVoxel, 17);
    ASSERT_EQ(list.Count(), kVoxelCount);
    for (int i = 0; i < kVoxelCount; ++i) {
        // Addresses are compared, so each centre must refer to the map's own voxel object.
        ASSERT_EQ(&list[i].CenterVox(), &map[i]);
        ASSERT_EQ(list[i].Count(), 1);
        ASSERT_EQ(&list[i][0], &map[i]);
    }
}

// The step is the requested count's share of 2394 rounded down (4 gives 598, 100 gives 23).
// Centres sit on each positive multiple of the step below 2394, so row 0 is never a centre and the
// number of centres can differ from the count asked: 6 gives 5 centres, 100 gives 104.
TEST_F(BrainCentersTest, SomeKindTakesEveryStepthVoxel) {
    struct Case {
        int Count;
        int Centres;
        int Step;
    };
    for (const Case& c : std::vector<Case>{{4, 4, 598},
                                           {6, 5, 399},
                                           {30, 30, 79},
                                           {100, 104, 23},
                                           {2394, 2393, 1},
                                           {2, 1, 1197}}) {
        SCOPED_TRACE(c.Count);
        const TBrainCentersList list(map, ctSome, c.Count);
        ASSERT_EQ(list.Count(), c.Centres);
        for (int k = 0; k < c.Centres; ++k) {
            // Centre k lies on row (k + 1) × step and holds only that voxel; for count 4 these are
            // rows 598, 1196, 1794 and 2392.
            EXPECT_EQ(list[k].CenterVox().Num(), (k + 1) * c.Step);
            EXPECT_EQ(list[k].Count(), 1);
        }
    }
}

// Only 30, 39 and 55 are accepted as cluster counts, and a some-kind count must lie between 2 and
// 2394; the messages name the accepted values and, where checked, the rejected count.
TEST_F(BrainCentersTest, CountsThatGiveNoProperListAreRefused) {
    ExpectError([&] { (void)TBrainCentersList(map, ctCluster, 40); }, {"30, 39 or 55", "40"});
    ExpectError([&] { (void)TBrainCentersList(map, ctCluster, 0); }, {"30, 39 or 55"});
    for (const int count : {-3, 0, 1, 2395, 3000})
        ExpectError([&] { (void)TBrainCentersList(map, ctSome, count); },
                    {"between 2 and 2394", std::to_string(count)});
    // A kind value outside the enumeration is refused with its number in the message.
    ExpectError([&] { (void)TBrainCentersList(map, static_cast<TCenterType>(6), 14); }, {"6"});
}

// GetCenter answers with the left centre of a label, at odd index 2 × ordinal + 1, and raises when
// asked for a label of another kind than the list's.
TEST_F(BrainCentersTest, GetCenterFindsTheLeftCentreOfALabelOnAListOfItsKind) {
    const TBrainCentersList lobes(map, ctLobe, 0);
    // FrontalLobe's left centre at index 3 and NonLobes' at index 1 place them at lobe ordinals 1
    // and 0.
    EXPECT_EQ(lobes.GetCenter(TBrainLobes::FrontalLobe), &lobes[3]);
    EXPECT_EQ(lobes.GetCenter(TBrainLobes::NonLobes), &lobes[1]);
    ExpectError([&] { lobes.GetCenter(TBrainStructures::Insula); }, {msg::kNotStructures});
    ExpectError([&] { lobes.GetCenter(TBrodmanAreas::Amygdala); }, {msg::kNotBrodmanAreas});

    const TBrainCentersList structures(map, ctStructure, 0);
    EXPECT_EQ(structures.GetCenter(TBrainStructures::Insula),
              &structures[2 * Ord(TBrainStructures::Insula) + 1]);
    ExpectError([&] { structures.GetCenter(TBrainLobes::FrontalLobe); }, {msg::kNotLobes});

    const TBrainCentersList areas(map, ctBrArea, 0);
    EXPECT_EQ(areas.GetCenter(TBrodmanAreas::Brodmann_area_27),
              &areas[2 * Ord(TBrodmanAreas::Brodmann_area_27) + 1]);
    ExpectError([&] { areas.GetCenter(TBrainLobes::FrontalLobe); }, {msg::kNotLobes});
}

TEST_F(BrainCentersTest, DrawingNeedsAModel) {
    TBrainCentersList list(map, ctLobe, 0);
    // The list was built on a bare map with no model, so drawing a centre raises instead of
    // painting.
    ExpectError([&] { list[0].Draw(); }, {"no model"});
}

// Make takes the centre kind and count as its second and third arguments, as the list constructor
// does.
class CentreDrawingTest : public test::ModelTest {};

TEST_F(CentreDrawingTest, MembersShowTheActivationOfTheCentresT0CellInEitherVariant) {
    for (const bool linear : {test::kLinear, test::kPerceptron}) {
        SCOPED_TRACE(linear);
        auto model = Make(test::kFourSites, ctLobe, 0, linear);
        model->Activate(test::Input(4));
        const TBrainCentersList& centres = model->Centers();
        // The T0 layer sits at index 2 in the linear variant and at index 3 in the perceptron one,
        // with the T1 layer right after it.
        const TLayer& t0 = model->Layer(linear ? 2 : 3);
        for (const auto& c : centres.Centers())
            c->Draw();
        // Each member voxel must carry exactly the activation of the T0 neuron whose index is the
        // centre's Num.
        for (const auto& c : centres.Centers())
            for (const TVoxel* v : c->Voxels())
                ASSERT_EQ(v->Activation(), t0.Neuron(c->Num()).Activation());
        const TArray1D activations = centres.GetActivationsT0();
        // Fourteen values, one per centre of the lobe list, in centre order.
        ASSERT_EQ(activations.size(), 14u);
        for (int c = 0; c < 14; ++c)
            EXPECT_EQ(activations[std::size_t(c)], t0.Neuron(c).Activation());
        EXPECT_EQ(&centres[5].NeuronT1(), &model->Layer(linear ? 3 : 4).Neuron(5));

        // Switching one centre to the T1 drawing type makes its next Draw copy the T1 neuron
        // instead.
        centres[2].SetDrawingType(TDrawingType::dtActivationT1);
        centres[2].Draw();
        EXPECT_EQ(centres[2][0].Activation(), centres[2].NeuronT1().Activation());
    }
}

// A some-kind list with count 6 has 5 one-voxel centres, so of all voxels preset to -7, exactly 5
// change once the model sets the map.
TEST_F(CentreDrawingTest, SomeKindPaintsOnlyItsCentreVoxels) {
    auto model = Make(test::kFourSites, ctSome, 6, test::kLinear);
    for (TVoxel& v : model->BrainMap().Voxels())
        v.SetActivation(-7.0);
    model->Activate(test::Input(4));
    model->SetMap();
    int painted = 0;
    for (const TVoxel& v : model->BrainMap().Voxels())
        painted += v.Activation() != -7.0;
    EXPECT_EQ(painted, 5);
    // The first centre sits on row 399 and takes neuron 0 of the T0 centres layer.
    EXPECT_EQ(model->BrainMap()[399].Activation(), model->CentersT0().Neuron(0).Activation());
}

// A model frees its centres before its brain map, but a list that outlived its map would reach
// it through no freed address: the list and its centres raise instead of reading the map's
// voxels, and its end paints nothing.
TEST_F(BrainCentersTest, AListOutlivingItsMapReachesNoFreedMap) {
    // Map and list live on the heap, so the map can be destroyed while the list and a reference to
    // one of its centres remain.
    auto map = std::make_unique<TBrainMap>();
    auto list = std::make_unique<TBrainCentersList>(*map, ctLobe, 0);
    const TBrainCenter& centre = (*list)[2];
    EXPECT_EQ(&list->BrainMap(), map.get());
    // Taken while the map exists, to show afterwards that the member count survives without it.
    const int members = centre.Count();
    EXPECT_EQ(&centre.CenterVox(), &(*map)[centre.CenterVox().Num()]);
    // From here on, every call that would reach the map's voxels, its owner or drawing must raise
    // the same message.
    map.reset();
    const std::string gone = "The brain map of the centres no longer exists";
    ExpectError([&] { list->BrainMap(); }, {gone});
    ExpectError([&] { list->Owner(); }, {gone});
    ExpectError([&] { list->Draw(); }, {gone});
    ExpectError([&] { centre.CenterVox(); }, {gone});
    ExpectError([&] { centre[0]; }, {gone});
    ExpectError([&] { centre.Voxels(); }, {gone});
    ExpectError([&] { centre.NeuronT0(); }, {gone});
    ExpectError([&] { (*list)[3].Draw(0.5); }, {gone});
    // The counts are kept inside the list and its centres, so they still answer: 14 centres for
    // the lobe list.
    EXPECT_EQ(list->Count(), 14);
    EXPECT_EQ(centre.Count(), members);
    // Destroying the list last must not touch the freed map.
    list.reset();
}

}  // namespace
}  // namespace vexa
