// The model and recording commands of the main window, apart from its widgets: opening and
// closing recordings, loading and saving the current model, setting up its centre and input
// layers, stepping it, drawing a random activation, and pushing grid edits into it.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "brain/Canvas.h"

namespace vexa {

class TAppState;
class TChartModel;
class TLogSink;
class TParamGrid;
class TVEXAMap;
struct TRunGlobals;

namespace msg {
inline constexpr const char* kExtentionNotDetected = "Extention not detected";
}  // namespace msg

// The number of channels the recordings are opened with when their ".eeg" files do not give it.
inline constexpr int kRecordingChannels = 29;

// ---- Recordings

// Opens the exports (with their ".eeg" files) as the state's recordings, in place of those open
// before, and returns the names of the new leads in list order. A failure keeps what was open.
std::vector<std::string> OpenRecordings(TAppState& state, const std::vector<std::string>& files);
// Releases the recordings; nothing when none are open.
void CloseRecordings(TAppState& state);

// ---- The model

enum class TModelFileKind { Net, Xml };
// By the extension, from the name's last point on (the point included), exactly: ".net" or
// ".xml". Throws kExtentionNotDetected for any other, capitals included.
TModelFileKind ModelFileKindOf(std::string_view fileName);

// A ".net" file replaces the network of the current model (leads, centres and brain map stay,
// so a network of another variant or other numbers of leads or centres is refused);
// a ".xml" file is loaded into the current model, or, when there is none, becomes the current
// model with its picture bound to the canvas as a new model's is. A ".net" file without a
// current model throws kVEXANotCreated: it holds no leads or centres to build a model from. A
// failed load changes nothing.
void OpenModelFile(TAppState& state, const std::string& fileName, TCanvas* canvas,
                   int colorGainPosition, void* owner);
// ".net": the network only; ".xml": the whole model.
void SaveModelFile(const TVEXAMap& model, const std::string& fileName);

// The T1 centre layer takes Mu and Noise from the grid and pushes them to its cells, then draws
// fresh weights at the grid's InitWeight.
void InitCenterLayer(TVEXAMap& model, const TParamGrid& params);

// Perceptron variant: fresh weights into Hidden IC, then Centers T0, each at its layer's
// InWeight; the linear variant keeps its weights. In both, a new untitled series becomes the
// run's current series and the point counter restarts at 0.
void InitInputWeights(TVEXAMap& model, TChartModel& chart, TRunGlobals& run);

// One time step, then the predicted electrode values as one log line.
void StepModel(TVEXAMap& model, TLogSink& log);

// Reseeds the generator, switches repainting on, draws the whole picture, then activates the
// model with one random value in [-1, 1) per lead (painting the centres) and paints them once
// more. Logs ";" and the name of each lead.
void DrawRandomActivation(TVEXAMap& model, TLogSink& log);

// The grid's learning settings into the model: CoefLearn, and Mu into the T1 centres; in the
// perceptron variant also Noise into the T1 centres and MuInp into Hidden IC and the T0 centres.
// Nothing without a model. A value that does not convert ends the push there.
void PushGridIntoModel(TVEXAMap* model, const TParamGrid& params);

}  // namespace vexa
