/*
 * Connects the button to Check, which shows the panel and appends the text built by report from
 * the current readings. report is static and works only from its arguments.
 */
#include "game/online/device/DeviceInfo.h"

#include "engine/platform/DeviceInfo.h"
#include "engine/render/Screen.h"
#include "game/online/device/StudioSystemInfo.h"

void DeviceInfo::start() {
    if (!button) return;
    eng::Ref<DeviceInfo> self = this;
    button->onClick.addListener([self] {
        if (self) self->Check();
    });
}

// For "Android", 8 cores, 4096 MB and 420 dpi the result is " platform:Android
// processorCount:Android 8 4096 dpi:Android 420". Platforms matching neither test add no platform
// part.
std::string DeviceInfo::report(const std::string& platform, bool editor, int cores, int memoryMB, float dpi) {
    std::string out;
    if (platform == "Android") out += " platform:Android";
    else if (editor && platform == "Windows") out += " platform: Giả lập";
    out += (cores < 4 || memoryMB < 2048) ? " processorCount:Giả lập " : " processorCount:Android ";
    out += std::to_string(cores) + " " + std::to_string(memoryMB);
    out += dpi < 200 ? " dpi:Giả lập " : " dpi:Android ";
    out += StudioSystemInfo::real(dpi);
    return out;
}

void DeviceInfo::Hide() {
    if (panelInfo) panelInfo->setActive(false);
}

void DeviceInfo::Check() {
    if (panelInfo) panelInfo->setActive(true);
    // The panel is shown even when there is no text to fill.
    if (!thongBao) return;
    thongBao->text += report(eng::DeviceInfo::platform(), eng::DeviceInfo::isEditor(), eng::DeviceInfo::processorCount(),
                             eng::DeviceInfo::systemMemoryMB(), eng::Screen::dpi());
}
