/*
 * Implements the leads of a model and their list. A lead reaches its list through a shared link
 * that the list clears when destroyed. It reaches the model's electrode layers through the list's
 * owner, indexing them by its number, so each cell access throws once the list or the owner is
 * gone. The list numbers leads by position as they are added, and lookups by site take the last
 * lead of that site.
 */
#include "brain/Leads.h"

#include "brain/VEXAMap.h"
#include "neural/NeuralTypes.h"
#include "numerics/Error.h"
#include "numerics/Types.h"

namespace vexa {

namespace {

// Used by all the cell accessors: a list built without an owner has no layers to reach.
TVEXAMap& Model(const TLeadsMap& list) {
    TVEXAMap* model = list.Owner();
    if (model == nullptr) throw Error("The leads belong to no model");
    return *model;
}

}  // namespace

// ---- one lead ----

TLeadsMap& TLead::Owner() const {
    if (fOwner->List == nullptr) throw Error("The lead's list of leads no longer exists");
    return *fOwner->List;
}

// Searched rather than read from fNum, so a lead made by NewLead and not yet put in answers -1.
int TLead::GetNum() const {
    if (fOwner->List == nullptr) return -1;
    const auto leads = fOwner->List->Leads();
    for (std::size_t i = 0; i < leads.size(); ++i)
        if (leads[i].get() == this) return static_cast<int>(i);
    return -1;
}

double TLead::Resist(float X, float Y, float Z) const {
    const TVoxelCoord site = Coord();
    const long double dx = static_cast<long double>(site.X) - X;
    const long double dy = static_cast<long double>(site.Y) - Y;
    const long double dz = static_cast<long double>(site.Z) - Z;
    // Example: a point 10 mm from the site along one axis gives r2 = 100 and a value of 0.01.
    const long double r2 = dx * dx + dy * dy + dz * dz;
    if (r2 == 0.0L)
        throw MathError("Lead-field value undefined: the point lies at the electrode " +
                        std::string(Name()));
    return CheckFinite(static_cast<double>(1.0L / r2), "Lead-field value out of range");
}

TNeuron& TLead::GetInput() const {
    // fNum, not the lead's current position, picks the cell: it names the lead's row in both
    // layers.
    return Model(Owner()).ElectrodesT0().Neuron(fNum);
}

TNeuron& TLead::GetOutput() const {
    return Model(Owner()).ElectrodesT1().Neuron(fNum);
}

void TLead::SetInput(TNeuron& Value) {
    // Only an input cell may stand in the T0 layer; SetOutput makes no such check here.
    if (Value.CellType() != TCellType::clInput) throw Error("The cell is not an input cell");
    Model(Owner()).ElectrodesT0().SetNeuron(fNum, Value);
}

void TLead::SetOutput(TNeuron& Value) {
    Model(Owner()).SetPredicted(fNum, Value);
}

float TLead::InputValue() const {
    return static_cast<float>(GetInput().RawValue());
}

void TLead::SetInputValue(float Value) {
    GetInput().SetInput(static_cast<double>(Value));
}

float TLead::OutputValue() const {
    return static_cast<float>(GetOutput().Activation());
}

float TLead::TargetValue() const {
    return static_cast<float>(GetOutput().D());
}

void TLead::SetTargetValue(float Value) {
    GetOutput().SetD(static_cast<double>(Value));
}

// ---- the list ----

TLeadsMap::TLeadsMap(TVEXAMap* Owner, std::span<const TLeads> LeadList) : fOwner(Owner) {
    LoadList(LeadList);
}

TLead& TLeadsMap::operator[](int Index) const {
    if (Index < 0 || Index >= Count()) throw ListIndexError(Index);
    return *fLeads[static_cast<std::size_t>(Index)];
}

TArrayLeads TLeadsMap::Sites() const {
    TArrayLeads sites;
    sites.reserve(fLeads.size());
    for (const auto& lead : fLeads)
        sites.push_back(lead->Lead());
    return sites;
}

std::unique_ptr<TLead> TLeadsMap::NewLead(TLeads Lead) {
    // Coord and Name index tables of kLeadCount entries, so an ordinal outside them is refused
    // here.
    if (Ord(Lead) < 0 || Ord(Lead) >= kLeadCount)
        throw Error("No electrode site has the ordinal " + std::to_string(Ord(Lead)));
    // Num stays -1 until AddLead or SetLead puts the lead in a slot.
    return std::make_unique<TLead>(TLead::CreateKey(), fLink, Lead, -1);
}

TLead& TLeadsMap::AddLead(TLeads Lead) {
    std::unique_ptr<TLead> lead = NewLead(Lead);
    // Numbered before the push, so Count() is the index the lead is about to take.
    lead->fNum = Count();
    fLeads.push_back(std::move(lead));
    return *fLeads.back();
}

void TLeadsMap::SetLead(TLeads Index, std::unique_ptr<TLead> Lead) {
    if (Lead == nullptr) throw Error("No lead to set");
    // A lead from another list carries that list's link, so its Owner and its cells would point
    // elsewhere.
    if (Lead->fOwner != fLink) throw Error("The lead was made for the leads of another model");
    const TLeads site = Lead->Lead();
    // Walks backwards so the last matching slot receives Lead itself; once moved, Lead is null and
    // earlier slots get fresh leads of Lead's site. Example: slots 2 and 5 on the site give Lead
    // to slot 5 and a new lead to slot 2.
    for (std::size_t i = fLeads.size(); i-- > 0;) {
        if (fLeads[i]->Lead() != Index) continue;
        std::unique_ptr<TLead> taking = Lead != nullptr ? std::move(Lead) : NewLead(site);
        taking->fNum = static_cast<int>(i);
        fLeads[i] = std::move(taking);
    }
}

void TLeadsMap::LoadList(std::span<const TLeads> LeadList) {
    fLeads.reserve(fLeads.size() + LeadList.size());
    for (const TLeads site : LeadList)
        AddLead(site);
}

TLead* TLeadsMap::GetLead(TLeads Lead) const {
    // Keeps scanning to the end, so when a site appears more than once the last lead wins.
    TLead* found = nullptr;
    for (const auto& lead : fLeads)
        if (lead->Lead() == Lead) found = lead.get();
    return found;
}

TLeadSet TLeadsMap::LeadList() const {
    TLeadSet sites;
    for (const auto& lead : fLeads)
        sites.set(static_cast<std::size_t>(Ord(lead->Lead())));
    return sites;
}

float TLeadsMap::Input(TLeads Lead) const {
    const TLead* lead = GetLead(Lead);
    return lead == nullptr ? NaNSingle : lead->InputValue();
}

float TLeadsMap::Output(TLeads Lead) const {
    const TLead* lead = GetLead(Lead);
    return lead == nullptr ? NaNSingle : lead->OutputValue();
}

float TLeadsMap::Sigma(TLeads Lead) const {
    const TLead* lead = GetLead(Lead);
    return lead == nullptr ? NaNSingle : static_cast<float>(lead->GetOutput().GetSigma(0));
}

void TLeadsMap::SetInput(TLeads Lead, float Value) {
    // Unlike Input, which reads only the last lead, this writes to every lead of the site.
    for (const auto& lead : fLeads)
        if (lead->Lead() == Lead) lead->SetInputValue(Value);
}

}  // namespace vexa
