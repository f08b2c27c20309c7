#pragma once
// One HUD icon, told apart by its object name: the hire icons "h1".."h5" (hero kinds 1..5), the
// rage skills "s1" (a free squad), "s2" (the tank) and "s3" (the plane), and "superBox" (the
// support-box dialog). Its child "iconmask" is the cool-down cover: its fill shrinks by `cooltime`
// every physics step, and the icon works only while the cover is empty. Every physics step the icon
// dims itself while its price (coins for heroes, rage for skills) is not met.
//
// A tap (`touchme`, bound to the icon's button): a kind still locked at the current level shows
// the notice "notUnlocked" with the level (counted from 1) that unlocks it; otherwise the icon must
// be ready (cover empty), judged affordable in the last physics step, still affordable now (so two
// taps in one frame never spend the same coins or rage twice) and, for a hire, within the
// population cap (else the notice "PeopleReachLimit"). A use fills the cover, charges the price,
// adds to the score and redraws the top bar.
#include <cstdint>
#include <string_view>

#include "engine/core/Core.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIImage.h"

class TestGenerator;

class IconHero : public eng::Component {
public:
    // What an icon of a given name is.
    struct Kind {
        std::string_view name;
        std::int32_t unlockLevel = 0;  // lowest cLevel at which it works
        enum class Price { None, Coin, Rage } priceKind = Price::None;
        std::int32_t price = 0;
        float cooltime = 1;
        std::int32_t hero = 0;   // createHero kind of a hire icon, 0 otherwise
        std::int32_t score = 0;  // added to unitScore (hires) or otherScore (skills, superBox)
    };
    // The kind of an object name; names outside the table get the default kind (no price, no use).
    static const Kind& kindOf(std::string_view name);

    eng::Ref<eng::GameObject> mask;
    eng::Ref<eng::UIImage> maskImage;
    bool clearMask = false;
    float cooltime = 1;
    eng::Ref<eng::UIImage> img;
    eng::Ref<eng::GameObject> panelTip;
    eng::Ref<eng::GameObject> PanelTopBar;
    eng::Ref<TestGenerator> generator;
    eng::Ref<eng::CanvasGroup> canvasGroup;
    eng::Color oldColor;
    eng::Ref<eng::GameObject> PanelConfirmSupport;

    static void describe(eng::TypeBuilder<IconHero>& t);

    void start() override;
    void fixedUpdate() override;

    void touchme();
    bool isHirable();

private:
    const Kind& kind();
    bool priceMetNow(const Kind& k) const;
    void useSquad();
    const Kind* kind_ = nullptr;  // by the object name, taken at start
};
