// Tables written to the log: smoothed EEG vectors, predicted potentials, voxel distances and
// the lead field.
//
// A listing lets window events run between its lines, so the pane shows it as it grows and the
// window stays usable: at most every 20 ms, as each pass costs the pane a relayout of its
// visible lines. The distance matrix (some 90 MB of text) lets them run after every batch of its
// rows instead, as the pane takes in its rows far slower than they are made. Meanwhile the
// listing counts as a run, so nothing can replace or free what it reads, no run starts and
// StopLearn ends it. Clicked while a run is paused in its yield, a listing writes at once
// instead, as the run it interrupts stays put. Nothing of this file writes into a listing that
// is under way.
#include <QCoreApplication>
#include <QElapsedTimer>

#include "app/window/MainWindow.h"
#include "brain/VEXAMap.h"
#include "runs/RunPreconditions.h"
#include "runs/TextOutputs.h"

namespace vexa {

namespace {

constexpr qint64 kEventsIntervalMs = 20;
constexpr qint64 kEveryBatch = 0;

constexpr std::string_view kGetEEG = "GetEEG";
constexpr std::string_view kDists = "Матрица расстояний";
constexpr std::string_view kResist = "Матрица сопротивлений";

// A table being listed takes no lines of another in its midst.
void CheckNoListing(const TAppState& state, std::string_view command) {
    const std::string& active = state.ActiveRun();
    if (active == kGetEEG || active == kDists || active == kResist) state.CheckNoRunActive(command);
}

void WriteListing(TAppState& state, std::string_view name,
                  const std::function<void(const TBetweenLines&)>& write,
                  qint64 eventsIntervalMs = kEventsIntervalMs) {
    CheckNoListing(state, name);
    if (state.RunActive()) {
        write({});
        return;
    }
    const TRunLock listing = state.BeginRun(name);
    state.flStop = false;
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    write([&] {
        if (sinceEvents.elapsed() >= eventsIntervalMs) {
            QCoreApplication::processEvents();
            sinceEvents.restart();
        }
        return state.flStop;
    });
}

}  // namespace

void TVEXAForm::btGetEEGClick() {
    TEEGBinArray& eeg = RequireRecordings(state_, kGetEEG);
    WriteListing(state_, kGetEEG, [&](const TBetweenLines& between) {
        WriteEEGVectors(eeg, params_, *log_, between);
    });
}

void TVEXAForm::btGetVectorEEGClick() {
    CheckNoListing(state_, "Получить потенциалы");
    log_->Add(PotentialsLine(RequireModel(state_)->Leads()));
}

void TVEXAForm::btDistsClick() {
    const std::shared_ptr<TVEXAMap> model = RequireModel(state_);
    WriteListing(
        state_, kDists,
        [&](const TBetweenLines& between) {
            WriteDistanceMatrix(model->BrainMap(), *log_, between);
        },
        kEveryBatch);
}

void TVEXAForm::btGetResistClick() {
    const std::shared_ptr<TVEXAMap> model = RequireModel(state_);
    WriteListing(state_, kResist,
                 [&](const TBetweenLines& between) { WriteLeadField(*model, *log_, between); });
}

}  // namespace vexa
