#pragma once
// The offer of a rewarded video on the upgrade screen. No video is ever ready on this build
// (GameManager::isCachedVideo stays false), so yes shows the "not ready" notice; OK closes notice
// and offer, no closes the offer.
#include "engine/core/Core.h"
#include "engine/ui/Text.h"

class PanelWatchVideo : public eng::Component {
public:
    eng::Ref<eng::Text> title;
    eng::Ref<eng::Text> notCachedTitle;
    eng::Ref<eng::Text> btnYes;
    eng::Ref<eng::Text> btnNo;
    eng::Ref<eng::Text> btnOK;
    eng::Ref<eng::GameObject> notCached;

    static void describe(eng::TypeBuilder<PanelWatchVideo>& t) {
        t.field("title", &PanelWatchVideo::title)
            .field("notCachedTitle", &PanelWatchVideo::notCachedTitle)
            .field("btnYes", &PanelWatchVideo::btnYes)
            .field("btnNo", &PanelWatchVideo::btnNo)
            .field("btnOK", &PanelWatchVideo::btnOK)
            .field("notCached", &PanelWatchVideo::notCached);
        t.handler("OnClick", &PanelWatchVideo::OnClick);
    }

    void start() override;
    void OnClick(eng::GameObject* g);
};
