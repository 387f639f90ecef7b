// The electrodes of a model in channel order. A lead's number is its position in the list and at
// the same time the index of its cell in Electrodes T0 and Electrodes T1, its row in the lead
// field and the index of its value in every input, target and prediction vector.
#pragma once

#include <bitset>
#include <memory>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "brain/Electrodes.h"

namespace vexa {

class TLeadsMap;
class TNeuron;
class TVEXAMap;

// The list as its leads see it: the list while it lives, nullptr once it is gone. A lead made by
// NewLead may outlive its list (a new montage or a loaded model file replaces the list), so no
// lead holds the list's address itself.
struct TLeadsMapLink {
    TLeadsMap* List;
};

// A set of electrode sites, bit n standing for the site of ordinal n.
using TLeadSet = std::bitset<kLeadCount>;

class TLead {
  public:
    // Only a lead list makes leads (TLeadsMap::AddLead).
    class CreateKey {
        CreateKey() = default;
        friend class TLeadsMap;
    };
    TLead(CreateKey, std::shared_ptr<const TLeadsMapLink> Owner, TLeads Lead, int Num)
        : fLead(Lead), fOwner(std::move(Owner)), fNum(Num) {}
    TLead(const TLead&) = delete;
    TLead& operator=(const TLead&) = delete;

    TLeads Lead() const { return fLead; }
    // The list that made the lead; Error once that list is gone.
    TLeadsMap& Owner() const;
    // The position the lead was added at (-1 before it has one).
    int Num() const { return fNum; }
    // The lead's current position in its list; -1 while it is in none, or its list is gone.
    int GetNum() const;

    // The site's position (mm) and name ("Unqnown" for Unq).
    TVoxelCoord Coord() const { return ElectrodesCoord[static_cast<std::size_t>(Ord(fLead))]; }
    float X() const { return Coord().X; }
    float Y() const { return Coord().Y; }
    float Z() const { return Coord().Z; }
    std::string_view Name() const { return ElectrodeNames[static_cast<std::size_t>(Ord(fLead))]; }

    // 1 / squared distance in mm between the site and a point; MathError at the site itself.
    double Resist(float X, float Y, float Z) const;
    double Resist(const TVoxelCoord& Coord) const { return Resist(Coord.X, Coord.Y, Coord.Z); }

    // The lead's cells: number Num of Electrodes T0 (input) and of Electrodes T1 (output); Error
    // once the lead's list is gone. A cell is replaced by an input, respectively output, cell
    // that its layer's NewNeuron made (TLayer::SetNeuron).
    TNeuron& GetInput() const;
    TNeuron& GetOutput() const;
    void SetInput(TNeuron& Value);
    void SetOutput(TNeuron& Value);

    // The input cell's raw value: widened on the way in, the cell takes it as its input.
    float InputValue() const;
    void SetInputValue(float Value);
    // The output cell's activation.
    float OutputValue() const;
    // The output cell's target.
    float TargetValue() const;
    void SetTargetValue(float Value);

  private:
    friend class TLeadsMap;

    TLeads fLead;
    std::shared_ptr<const TLeadsMapLink> fOwner;
    int fNum;
};

class TLeadsMap {
  public:
    // Lead i is the site LeadList[i] with number i.
    TLeadsMap(TVEXAMap* Owner, std::span<const TLeads> LeadList);
    TLeadsMap(const TLeadsMap&) = delete;
    TLeadsMap& operator=(const TLeadsMap&) = delete;
    // Leads made here that outlive the list learn that it is gone.
    ~TLeadsMap() { fLink->List = nullptr; }

    // The model whose electrode layers the leads use; nullptr for a list of none.
    TVEXAMap* Owner() const { return fOwner; }

    int Count() const { return static_cast<int>(fLeads.size()); }
    TLead& operator[](int Index) const;  // ListIndexError outside the list
    std::span<const std::unique_ptr<TLead>> Leads() const { return fLeads; }
    // The sites in list order.
    TArrayLeads Sites() const;

    // A lead of the site for this list, not yet in it (Num -1).
    std::unique_ptr<TLead> NewLead(TLeads Lead);
    // Appends a lead numbered by its position.
    TLead& AddLead(TLeads Lead);
    // Every slot whose lead stands on the site Index takes a lead like Lead, a lead NewLead of
    // this list made: the last such slot Lead itself, the others leads of its site. Each takes
    // the number of its slot, which names its cells; the released leads are freed. Nothing
    // changes for a site without a lead. The lead field stays as it was (SetMontage computes
    // it again).
    void SetLead(TLeads Index, std::unique_ptr<TLead> Lead);
    // AddLead for each site, after the leads already there.
    void LoadList(std::span<const TLeads> LeadList);
    void Clear() { fLeads.clear(); }

    // The last lead of the site, or nullptr.
    TLead* GetLead(TLeads Lead) const;
    // The sites the leads stand on.
    TLeadSet LeadList() const;

    // By site, from the last lead of the site; NaN when the model has no lead there.
    float Input(TLeads Lead) const;
    float Output(TLeads Lead) const;
    // Error channel 0 of the lead's output cell.
    float Sigma(TLeads Lead) const;
    // Every lead of the site takes the input; nothing when there is none.
    void SetInput(TLeads Lead, float Value);

  private:
    TVEXAMap* fOwner;
    std::shared_ptr<TLeadsMapLink> fLink = std::make_shared<TLeadsMapLink>(TLeadsMapLink{this});
    std::vector<std::unique_ptr<TLead>> fLeads;
};

}  // namespace vexa
