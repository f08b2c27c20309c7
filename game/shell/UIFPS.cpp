/*
 * Averages the frame rate over an interval and writes it to the object's text label through a
 * prebuilt table of number strings. Start finds the label and arms the timer; update then feeds
 * step the engine's time scale and frame time, and step publishes a result when the timer runs
 * out.
 */
#include "game/shell/UIFPS.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"

const std::array<std::string, 301>& UIFPS::_stringsFrom00To300() {
    static const std::array<std::string, 301> table = [] {
        std::array<std::string, 301> t;
        // Values below 10 get a leading zero: 7 becomes "07", while 58 stays "58".
        for (int i = 0; i <= 300; ++i) t[static_cast<std::size_t>(i)] = (i < 10 ? "0" : "") + std::to_string(i);
        return t;
    }();
    return table;
}

void UIFPS::start() {
    eng::Text* label = gameObject().getComponent<eng::Text>();
    if (!label) {
        eng::Log::warning("FPSCounter requires a GUIText component.");
        return;
    }
    _text = label;
    _timeLeft = UpdateInterval;
    _stringsFrom00To300();
    combined_.reserve(16);
}

void UIFPS::update() { step(eng::Time::timeScale(), eng::Time::deltaTime()); }

void UIFPS::step(float timeScale, float frameTime) {
    _framesDrawnInTheInterval += 1;
    _framesAccumulated += timeScale / frameTime;  // 0 / 0 at a pause: not a number, read as 0 below
    _timeLeft -= frameTime;
    if (_timeLeft > 0) return;
    float rate = _framesAccumulated / _framesDrawnInTheInterval;
    std::int32_t fps = 0;  // not a number, or negative
    // Limiting the rate before the cast keeps the table index within 0 to 300; a not-a-number rate
    // fails both tests and leaves 0.
    if (rate >= 300)
        fps = 300;
    else if (rate > 0)
        fps = static_cast<std::int32_t>(rate);
    _timeLeft = UpdateInterval;
    _framesAccumulated = 0;
    _framesDrawnInTheInterval = 0;
    _currentFPS = fps;
    _totalFrames += 1;
    // Running mean in whole numbers, cut toward zero: an average of 50 with a third reading of 58
    // becomes 50 + 8 / 3 = 52.
    _average += (fps - _average) / _totalFrames;
    if (!_text) return;
    const auto& table = _stringsFrom00To300();
    switch (Mode) {
        case Modes::Instant:
            _text->text = table[static_cast<std::size_t>(fps)];
            break;
        case Modes::MovingAverage:
            _text->text = table[static_cast<std::size_t>(std::clamp(_average, 0, 300))];
            break;
        case Modes::InstantAndMovingAverage:
            combined_.assign(table[static_cast<std::size_t>(fps)]);
            combined_.append(" / ");
            combined_.append(table[static_cast<std::size_t>(std::clamp(_average, 0, 300))]);
            _text->text.assign(combined_);
            break;
    }
}
