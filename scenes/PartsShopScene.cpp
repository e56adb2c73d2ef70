// The parts shop ("ruzoza"): the parts master's parts of a kind that are for sale, in four
// columns, each described by its own script; "はい" pays the price and a copy of the master
// part (level 1, free) joins the player's parts of that kind.
#include <memory>
#include <string>

#include "app/GameApp.h"
#include "scenes/PartBench.h"
#include "data/PartsMaster.h"
#include "platform/Encoding.h"
#include "scenes/ShopScene.h"
#include "script/MsgBox.h"

namespace {

int Price(const PartRecord& part) { return part.price; }

// A new record, a copy of the master part, owned by the live record under the kind shown;
// false, with nothing delivered, when no kind button of a part kind is selected.
bool Deliver(CGameApp& app, PartRecord& master) {
  const ButtonRecord* kindButton = Selected(app.partBench->leftButtons, app.partBench->selectedLeftButton);
  const int kind = kindButton ? KindOfWord(kindButton->caption) : -1;
  if (kind < 0) {
    plat::PrintCp932(stderr, "parts shop: " + master.name + " not sold: the selected button (" +
                                 (kindButton ? kindButton->caption : std::string("none")) + ") names no part kind\n");
    return false;
  }
  auto part = std::make_shared<PartRecord>();
  *part = master;
  app.liveRecord.partsByName[kind].emplace(part->name, part);
  app.liveRecord.partsByPrice[kind].emplace(part->price, part);
  return true;
}

const ShopSetup kPartsShop = {
    "PartsShop.mid",
    "PartsShop\\PartsShopStart1.Dat",
    "PartsShop\\NaniwoOsagashi1.Dat",
    "ショップ妹・普：",
    &CGameApp::PartsShopChooseKind,
    &CGameApp::PartsShopFade,
    &CGameApp::PartsShopDescribePart,
    "",
    "トブリになるけど、ええかぁ？",
    Price,
    Deliver,
    "おおきに！ほな、いつもの通りガレージに納品しとくでぇ！",
    "お金が、足らんでぇ。",
    "なんや、やめるんか・・・。",
};

}  // namespace

int CGameApp::PartsShopInitDeviceObjects() { return ShopInitDeviceObjects(); }
int CGameApp::PartsShopRestoreDeviceObjects() { return ShopRestoreDeviceObjects(); }
int CGameApp::PartsShopStartScene() { return ShopStartScene(kPartsShop); }
int CGameApp::PartsShopUpdateFrame() { return ShopUpdateFrame(kPartsShop); }
int CGameApp::PartsShopRenderScene() { return ShopRenderScene(); }
int CGameApp::PartsShopInvalidateDeviceObjects() { return ShopInvalidateDeviceObjects(); }
int CGameApp::PartsShopDeleteDeviceObjects() { return ShopDeleteDeviceObjects(); }

// The master's parts of the kind, without those not for sale. A part at its level limit is
// listed too; it is described but not sold.
int CGameApp::PartsShopChooseKind() { return ShopChooseKind(masterByName, true, kFourColumnGrid); }

int CGameApp::PartsShopFade(int target, FadeDirection direction, int step) { return ShopFade(target, direction, step); }

// The part's own description script, "PartsShop\" + its data file + ".Dat".
void CGameApp::PartsShopDescribePart() {
  const ViewEntry* view = Selected(partBench->partViews, partBench->selectedPartView);
  const PartRecord* part = view ? view->Part() : nullptr;
  if (part && g_msgBox) g_msgBox->StartScriptFile("PartsShop\\" + part->dataFile + ".Dat");
}
