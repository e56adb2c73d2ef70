// The customize shop ("daz"): the player's own parts of a kind in three columns; "はい" pays
// the customize price of the part's level and raises the level by one. The part record
// itself changes, so every unit and map that holds it sees the new level, and the grid draws
// the new level's model at once.
#include <string>

#include "app/GameApp.h"
#include "scenes/PartBench.h"
#include "scenes/ShopScene.h"
#include "script/MsgBox.h"

namespace {

// The customize price of raising the part from its level to the next (0 when the part has
// none for its level).
int CustomizePrice(const PartRecord& part) { return PartLevelValue(part, &PartRecord::customizePrice); }

bool RaiseLevel(CGameApp&, PartRecord& part) {
  ++part.level;
  return true;
}

const ShopSetup kCustomizeShop = {
    "CustomizeShop.mid",
    "CustomizeShop\\CustomizeShopStart1.Dat",
    "CustomizeShop\\NaniwoCustomize1.Dat",
    "カスタマイズショップ店員・普：",
    &CGameApp::CustomizeShopChooseKind,
    &CGameApp::CustomizeShopFade,
    &CGameApp::CustomizeShopShowPartInfo,
    "カスタマイズには、",
    "トブリかかるが、いいかい？",
    CustomizePrice,
    RaiseLevel,
    "毎度！じゃあ、カスタマイズしておくぜ！",
    "金が、足りないようだな。",
    "やめとくか。他のパーツはどうだい？",
};

}  // namespace

int CGameApp::CustomizeShopInitDeviceObjects() { return ShopInitDeviceObjects(); }
int CGameApp::CustomizeShopRestoreDeviceObjects() { return ShopRestoreDeviceObjects(); }
int CGameApp::CustomizeShopStartScene() { return ShopStartScene(kCustomizeShop); }
int CGameApp::CustomizeShopUpdateFrame() { return ShopUpdateFrame(kCustomizeShop); }
int CGameApp::CustomizeShopRenderScene() { return ShopRenderScene(); }
int CGameApp::CustomizeShopInvalidateDeviceObjects() { return ShopInvalidateDeviceObjects(); }
int CGameApp::CustomizeShopDeleteDeviceObjects() { return ShopDeleteDeviceObjects(); }

// Every owned part of the kind, free and equipped.
int CGameApp::CustomizeShopChooseKind() { return ShopChooseKind(liveRecord.partsByName, false, kThreeColumnGrid); }

int CGameApp::CustomizeShopFade(int target, FadeDirection direction, int step) { return ShopFade(target, direction, step); }

// "それは、<name>だな。現在のカスタマイズポイントは、<level> だ。", the end of the customizing
// for a part at its limit, and the pilot who has it equipped.
void CGameApp::CustomizeShopShowPartInfo() {
  const ViewEntry* view = Selected(partBench->partViews, partBench->selectedPartView);
  const PartRecord* part = view ? view->Part() : nullptr;
  if (!part) return;
  std::string text = "それは、" + part->name + "だな。現在のカスタマイズポイントは、" + std::to_string(part->level);
  text += part->level >= part->levelLimit ? " だから、もうカスタマイズはできないな。" : " だ。";
  if (part->owner != "Nothing") text += part->owner + "のタンクが装備中だぜ。";
  ShopPage(kCustomizeShop, text);
}
