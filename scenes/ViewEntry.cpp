/*
 * Builds the maps of tank and part views and draws them through a model object that the caller
 * lends. Building loads each record's model file once to copy its bounding box into the view, then
 * sets positions by the entry's place in key order. Drawing loads the file again for each view,
 * because the one model object is shared and holds whatever was loaded last. The views point at
 * records they do not own, and a selection refers into its map, so it is set again after each
 * rebuild.
 */
#include "scenes/ViewEntry.h"

#include <charconv>

#include "engine/Camera.h"
#include "engine/Model.h"
#include "engine/TexturedObject.h"

UnitRecord* ViewEntry::Unit() const {
  // get_if yields null when the variant holds the other kind; otherwise it points at the stored
  // pointer, which may itself be null. Callers therefore test the result once for both cases.
  UnitRecord* const* unit = std::get_if<UnitRecord*>(&record);
  return unit ? *unit : nullptr;
}

PartRecord* ViewEntry::Part() const {
  PartRecord* const* part = std::get_if<PartRecord*>(&record);
  return part ? *part : nullptr;
}

// Fills row by row, downwards from the top. In the three-column grid index 4 is column 1, row 1,
// so x = 0.9 + 0.6 = 1.5 and y = 1.0 - 0.4 = 0.6.
plat::Vec3 GridPosition(const GridLayout& layout, int index) {
  const int column = index % layout.columns, row = index / layout.columns;
  return {layout.left + layout.pitchX * static_cast<float>(column),
          layout.top - layout.pitchY * static_cast<float>(row), 0};
}

// Index 0 stands at y = 1 and each next tank 0.75 lower, so index 2 is at -0.5.
plat::Vec3 TankViewPosition(int index) { return {-1.9f, 1 - 0.75f * static_cast<float>(index), 0}; }

void SetPartModelFile(std::string& file, const PartRecord& part) {
  char level[16];
  // to_chars writes no terminating zero, so the end pointer is kept and the digits are appended as
  // a range. A data file "Gun" at level 2 gives "Parts\Gun2.x".
  const auto end = std::to_chars(level, level + sizeof level, part.level).ptr;
  file.assign("Parts\\");
  file += part.dataFile;
  file.append(level, end);
  file += ".x";
}

std::string PartModelFile(const PartRecord& part) {
  std::string file;
  SetPartModelFile(file, part);
  return file;
}

ViewEntry& AddPartView(PartViewMap& grid, PartRecord& part) {
  ViewEntry view;
  view.record = &part;
  // A multimap always inserts, so parts with equal serials each get a view. The returned reference
  // stays good while further views are added.
  return grid.emplace(part.serial, view)->second;
}

void LayOutPartGrid(PartViewMap& grid, const GridLayout& layout, CModel& partModel) {
  int index = 0;
  for (auto& [serial, view] : grid) {
    view.placement.position = GridPosition(layout, index++);
    view.placement.rotation = plat::Vec3(0, 0, 0);
    if (const PartRecord* part = view.Part()) {
      // The bounds are read from the model just loaded, so Load must come first. The last part's
      // model stays loaded afterwards.
      partModel.Load(PartModelFile(*part));
      view.placement.boxMin = partModel.GetBoundsMin();
      view.placement.boxMax = partModel.GetBoundsMax();
    }
  }
}

void BuildPartGrid(PartViewMap& grid, PartViewSelection& selection, const std::vector<PartRecord*>& parts,
                   const GridLayout& layout, CModel& partModel) {
  // Clearing ends the entry the selection may refer to, which is why SelectFirst runs last, on the
  // finished grid.
  grid.clear();
  for (PartRecord* part : parts)
    if (part) AddPartView(grid, *part);
  LayOutPartGrid(grid, layout, partModel);
  SelectFirst(grid, selection);
}

namespace {

// A view of the unit with the box of its tank model, stored under its character ID.
void AddTankView(TankViewMap& views, UnitRecord* unit, CModel& tankModel) {
  tankModel.Load(unit->modelFile);
  ViewEntry view;
  view.record = unit;
  view.placement.boxMin = tankModel.GetBoundsMin();
  view.placement.boxMax = tankModel.GetBoundsMax();
  // A second unit with the same character ID replaces the earlier view instead of adding one.
  views.insert_or_assign(unit->characterId, view);
}

}  // namespace

void BuildTankViews(TankViewMap& views, const std::map<int, UnitPtr>& unitsById, CModel& tankModel) {
  views.clear();
  for (const auto& [id, unit] : unitsById)
    if (unit) AddTankView(views, unit.get(), tankModel);
  // Positions wait for a second pass because the views are ordered by character ID, not by the key
  // of unitsById. Numbering the finished map also leaves no gaps for null units or replaced views.
  int index = 0;
  for (auto& [id, view] : views) {
    view.placement.position = TankViewPosition(index++);
    view.placement.rotation = plat::Vec3(0, 0, 0);
  }
}

void BuildSortieView(TankViewMap& views, TankViewSelection& shown, UnitRecord* sortieUnit, CModel& tankModel) {
  views.clear();
  if (sortieUnit) {
    AddTankView(views, sortieUnit, tankModel);
    // The map was emptied above, so its first entry is the view just added.
    views.begin()->second.placement.position = kSortieViewPosition;
  }
  SelectFirst(views, shown);
}

plat::Vec3 ViewCursorPoint(const ViewEntry& view, const plat::Viewport& viewport, const CCamera& camera) {
  const plat::Vec3& p = view.placement.position;
  return plat::Vec3Project(view.placement.boxMin, viewport, *camera.GetProjectionMatrix(), *camera.GetViewMatrix(),
                           plat::MatrixTranslation(p.x, p.y, p.z));
}

void PlaceCursorOnView(CTexturedObject& cursor, const ViewEntry& view, const plat::Viewport& viewport,
                       const CCamera& camera) {
  const plat::Vec3 point = ViewCursorPoint(view, viewport, camera);
  // The projected depth is passed on as the cursor's z along with the window position.
  cursor.SetPosition(point.x, point.y, point.z);
}

// Unlike DrawPartView, this hands only the position to the model; the view's rotation is not used.
void DrawTankView(CModel& tankModel, const ViewEntry& view) {
  const UnitRecord* unit = view.Unit();
  if (!unit) return;
  tankModel.SetPosition(view.placement.position);
  tankModel.Load(unit->modelFile);
  tankModel.Render();
}

void DrawTankView(CModel& tankModel, const TankViewMap& views, const TankViewSelection& selection) {
  // The selection is dereferenced only once HasSelection has confirmed it, so an empty map draws
  // nothing.
  if (HasSelection(views, selection)) DrawTankView(tankModel, (*selection)->second);
}

void DrawTankViews(CModel& tankModel, const TankViewMap& views) {
  for (const auto& [id, view] : views) DrawTankView(tankModel, view);
}

void DrawPartView(CModel& partModel, const ViewEntry& view) {
  const PartRecord* part = view.Part();
  if (!part) return;
  partModel.SetPosition(view.placement.position);
  partModel.SetRotation(view.placement.rotation);
  // The name is built anew every frame (the level may have changed) into storage kept from
  // frame to frame.
  static std::string file;
  // One string serves every call, so part views must not be drawn from two threads at once.
  SetPartModelFile(file, *part);
  partModel.Load(file);
  partModel.Render();
}

void DrawPartViews(CModel& partModel, const PartViewMap& views) {
  for (const auto& [serial, view] : views) DrawPartView(partModel, view);
}
