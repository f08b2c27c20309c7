#pragma once
// The hero upgrade screen: each of the five hero kinds has three stats (health, damage, speed),
// each at a level from 0 to 6, one crystal a step. One page per hero ("blademanUI" … "sawmanUI"),
// arrows between them (no wrap-around); the rows "sel0".."sel2" show the current hero's levels as
// lit marks "crystal<n>" under each row's "lights". A plus press raises a stat (stored at once as
// "hero<k>state" = "h_d_s" and "cystalnum"); the store is written to disk by the close, next and
// title buttons. It is the "LevelMenu" scene's content and a panel of the battle scene (after a
// result), where its next button goes on through the fader (code 3) and title opens the start
// overlay (code -1).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/ui/Text.h"

class LevelGenerator;

class PanelUpgrade : public eng::Component {
public:
    std::vector<eng::Ref<eng::GameObject>> profiles;
    eng::Ref<eng::GameObject> coinTab;
    eng::Ref<eng::Text> txtCoin;
    eng::Ref<eng::Text> btnOK;
    eng::Ref<eng::Text> btnTitle;
    eng::Ref<eng::Text> btnFreeExp;
    eng::Ref<LevelGenerator> _LevelGenerator;
    std::array<eng::Ref<eng::GameObject>, 3> clights;
    std::int32_t npages = 5;
    std::array<std::string, 3> upTextEN{"Health", "Damage", "Speed"};
    std::int32_t cpage = 0;
    eng::Ref<eng::GameObject> panelWatchVideo;

    static constexpr std::array<const char*, 5> kPageNames{"blademanUI", "pistolmanUI", "bombmanUI", "gunmanUI",
                                                           "sawmanUI"};

    static void describe(eng::TypeBuilder<PanelUpgrade>& t);

    void onEnable() override;

    void initView();
    void refreshView() { initView(); }
    void setLights();
    void setLight(const std::vector<std::int32_t>& lightsstate);
    void hideAll();
    void pageLeft();
    void pageRight();
    void OnPlusClick(eng::GameObject* g);
    void plusLights(std::int32_t no);
    void processNum2String(const std::vector<std::int32_t>& nums, std::int32_t heroNum);
    void close();
    void OnOKClick(eng::GameObject* g);
    void OnNextClick();
    void OnTitle();
    void OnExpClick();

private:
    void showPage(std::int32_t page, bool visible);
    void sendFader(std::int32_t code);
};
