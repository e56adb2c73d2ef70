// The model views of the garage and the shops: plain records kept by value in maps keyed by
// the shown record's first word, each placing one tank or part model in the scene, all drawn
// through one shared model object per kind, and the operations the scenes perform on them.
#pragma once
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "data/GameRecord.h"
#include "platform/Math.h"
#include "scenes/Placement.h"
#include "scenes/Selection.h"

class CCamera;
class CModel;
class CTexturedObject;

struct ViewEntry {
  // World position, rotation in degrees and the local box of the view's model.
  Placement placement;
  // The shown record, owned by the game records, which outlive every view: the unit of a
  // tank view or the part of a part view.
  std::variant<UnitRecord*, PartRecord*> record{static_cast<UnitRecord*>(nullptr)};

  // The shown record of the view's kind; null for a view of the other kind.
  UnitRecord* Unit() const;
  PartRecord* Part() const;
};

// Tank views and the sortie view by character ID; the part grid by part serial, equal
// serials side by side in the order they were inserted.
using TankViewMap = std::map<int, ViewEntry>;
using PartViewMap = std::multimap<int, ViewEntry>;
using TankViewSelection = SelectionOf<TankViewMap>;
using PartViewSelection = SelectionOf<PartViewMap>;

// The part grid: entry i stands at (left + pitchX (i mod columns), top - pitchY (i div columns), 0).
struct GridLayout {
  int columns;
  float left, top, pitchX, pitchY;
};
// The garage and the customize shop.
constexpr GridLayout kThreeColumnGrid{3, 0.9f, 1.0f, 0.6f, 0.4f};
// The parts shop.
constexpr GridLayout kFourColumnGrid{4, 0.55f, 1.0f, 0.6f, 0.6f};

plat::Vec3 GridPosition(const GridLayout& layout, int index);
// The allied tank view i of the garage, and the sortie pilot's tank.
plat::Vec3 TankViewPosition(int index);
constexpr plat::Vec3 kSortieViewPosition{0.5f, 0.25f, 0};

// "Parts\" + data file + current level + ".x": a part looks as its customize level.
std::string PartModelFile(const PartRecord& part);
// The same name written into `file`, reusing its storage.
void SetPartModelFile(std::string& file, const PartRecord& part);

// A view of the part under its serial, not yet placed.
ViewEntry& AddPartView(PartViewMap& grid, PartRecord& part);
// Numbers the grid in key order and gives each view its layout position, no rotation and
// the box of its part's model (loaded into the part model).
void LayOutPartGrid(PartViewMap& grid, const GridLayout& layout, CModel& partModel);
// The whole grid: emptied, one view per part (null entries left out), laid out, the first view selected (the end of
// an empty grid, so nothing is selected).
void BuildPartGrid(PartViewMap& grid, PartViewSelection& selection, const std::vector<PartRecord*>& parts,
                   const GridLayout& layout, CModel& partModel);

// The garage's views of the allied units in character-ID order, each with the box of its
// tank model, placed down the left side.
void BuildTankViews(TankViewMap& views, const std::map<int, UnitPtr>& unitsById, CModel& tankModel);
// The view of the sortie unit (none without one), and the shown entry set to it.
void BuildSortieView(TankViewMap& views, TankViewSelection& shown, UnitRecord* sortieUnit, CModel& tankModel);

// The window point of the view's box minimum: projected through the viewport, the camera's
// projection and view and a translation to the view's position (its rotation is not applied).
plat::Vec3 ViewCursorPoint(const ViewEntry& view, const plat::Viewport& viewport, const CCamera& camera);
void PlaceCursorOnView(CTexturedObject& cursor, const ViewEntry& view, const plat::Viewport& viewport,
                       const CCamera& camera);
template <class Map>
void PlaceCursorOnView(CTexturedObject& cursor, const Map& views, const SelectionOf<Map>& selection,
                       const plat::Viewport& viewport, const CCamera& camera) {
  if (HasSelection(views, selection)) PlaceCursorOnView(cursor, (*selection)->second, viewport, camera);
}

// The tank model at the view's position with the unit's model file, drawn.
void DrawTankView(CModel& tankModel, const ViewEntry& view);
void DrawTankView(CModel& tankModel, const TankViewMap& views, const TankViewSelection& selection);
void DrawTankViews(CModel& tankModel, const TankViewMap& views);
// The part model at the view's position and rotation with the part's model file for its
// current level, drawn.
void DrawPartView(CModel& partModel, const ViewEntry& view);
void DrawPartViews(CModel& partModel, const PartViewMap& views);
