#pragma once
// Appends a short report of the device to `thongBao` at each press of `button`: the platform,
// the processor count and memory, and the screen's dots per inch, each labelled as typical of an
// emulator ("Giả lập": under 4 processors or 2048 MB, under 200 dpi) or of a device ("Android").
// Reals print as C-locale %.7g, integers in ASCII decimal. `panelInfo` (optional) is the panel
// that holds the text: a press shows it, `Hide` hides it again.
#include <string>

#include "engine/core/Core.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

class DeviceInfo : public eng::Component {
public:
    eng::Ref<eng::Text> thongBao;
    eng::Ref<eng::Button> button;
    eng::Ref<eng::GameObject> panelInfo;

    static void describe(eng::TypeBuilder<DeviceInfo>& t) {
        t.field("thongBao", &DeviceInfo::thongBao).field("button", &DeviceInfo::button).field("panelInfo", &DeviceInfo::panelInfo);
        t.handler("Check", &DeviceInfo::Check).handler("Hide", &DeviceInfo::Hide);
    }

    void start() override;
    void Check();
    void Hide();
    // The report for given readings (the platform name as eng::DeviceInfo gives it).
    static std::string report(const std::string& platform, bool editor, int cores, int memoryMB, float dpi);
};
